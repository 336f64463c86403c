// Files written whole or not at all: a write replaces the file in one step, and a failed one
// leaves the folder as it was, with a message that names the file.
#include "atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "scratch_dir.h"
#include "system_error.h"

namespace solvane::sys {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public testing::ScratchDirTest {};

TEST_F(AtomicFileTest, WriteReplacesWholeOrNotAtAll) {
  const std::string target = path("out.bin");
  const auto bytes = [](const std::string& text) {
    return [text](const std::string& temp) { std::ofstream(temp, std::ios::binary) << text; };
  };
  write_file_atomically(target, bytes("\1\2\3"));
  write_file_atomically(target, bytes("\4\5"));
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("\4\5"));
  EXPECT_EQ(entries(), std::vector<std::string>{"out.bin"});
  // A folder in the way of the rename: the temporary file goes, the folder stays.
  fs::create_directory(path("taken.png"));
  fs::create_directory(path("taken.png/inside"));
  EXPECT_THROW(write_file_atomically(path("taken.png"), bytes("\1")), SystemError);
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_THROW(write_file_atomically(path("no/such/dir.png"), bytes("\1")), SystemError);
  // A writer that fails: its message names the output, and its half-written file goes.
  try {
    write_file_atomically(path("half.png"), [](const std::string& temp) {
      std::ofstream(temp) << "partial";
      throw std::runtime_error("the disk is full");
    });
    ADD_FAILURE() << "a failed write was reported as done";
  } catch (const SystemError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write '" + path("half.png") + "': the disk is full");
  }
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_THROW(check_output_folder(path("no/such/dir.png")), SystemError);
  EXPECT_NO_THROW(check_output_folder(path("fine.png")));
}

}  // namespace
}  // namespace solvane::sys
