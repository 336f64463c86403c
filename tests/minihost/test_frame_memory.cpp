// The huge-page advice for frame-sized blocks reaches exactly the whole huge pages inside the
// block, never the memory around it, which may belong to someone else.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "frame_memory.h"

namespace solvane {
namespace test {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Whether the mapping that holds address carries the huge-page advice, from /proc/self/smaps.
bool advised(std::uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t begin = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> begin >> dash >> end && dash == '-') {
      inside = begin <= address && address < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.find(" hg") != std::string::npos;
    }
  }
  return false;
}

// Fresh memory of six huge pages, none advised; first is the first huge-page boundary inside.
class FrameMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(base_, MAP_FAILED);
    if (madvise(base_, kMapped, MADV_NOHUGEPAGE) != 0)
      GTEST_SKIP() << "the system has no transparent huge pages";
    first_ = (reinterpret_cast<std::uintptr_t>(base_) + kHugePage) & ~(kHugePage - 1);
  }
  void TearDown() override {
    if (base_ != MAP_FAILED) munmap(base_, kMapped);
  }

  static constexpr std::size_t kMapped = 6 * kHugePage;
  void* base_ = MAP_FAILED;
  std::uintptr_t first_ = 0;
};

TEST_F(FrameMemory, AdvisesOnlyTheWholeHugePagesInsideTheBlock) {
  // A block starting and ending half a huge page off the boundaries, holding two whole pages.
  const std::uintptr_t block = first_ - kHugePage / 2;
  const std::size_t size = 3 * kHugePage;
  minihost::advise_frame_memory(reinterpret_cast<void*>(block), size);
  EXPECT_FALSE(advised(block));
  EXPECT_TRUE(advised(first_));
  EXPECT_TRUE(advised(first_ + 2 * kHugePage - 1));
  EXPECT_FALSE(advised(first_ + 2 * kHugePage));
  EXPECT_FALSE(advised(block + size - 1));
}

TEST_F(FrameMemory, LeavesBlocksWithoutAWholeHugePageAlone) {
  // Almost two huge pages, straddling a boundary: no whole page inside.
  minihost::advise_frame_memory(reinterpret_cast<void*>(first_ - kHugePage + 1), 2 * kHugePage - 2);
  EXPECT_FALSE(advised(first_ - 1));
  EXPECT_FALSE(advised(first_));
}

}  // namespace
}  // namespace test
}  // namespace solvane
