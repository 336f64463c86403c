// Frames of more than 2^31 bytes without the memory to match.
//
// Host images whose rows lie more than 2^31 bytes apart render through the module exactly as
// packed images do: the row offsets of the engine, the shading's pixel lookups and the host's
// iteration are all formed in 64 bits. Only the pages of the rows are mapped; the rest of the
// address range is inaccessible, so a wrapped offset faults instead of writing elsewhere.
//
// And a frame so large that every working image passes 2^31 bytes, on a host that serves no
// block that large: the engine asks for each block at its exact size and fails with
// PF_Err_OUT_OF_MEMORY (512 at the module's entry), leaving nothing allocated and never touching
// the frame's pixels, which are not even mapped.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "gradation.h"
#include "handle_provider.h"
#include "host_error.h"
#include "host_image.h"
#include "param_table.h"
#include "plugin_test.h"
#include "render_oracle.h"
#include "test_layers.h"

namespace solvane {
namespace test {
namespace {

using minihost::Image;

// An address range of height rows, rowbytes apart, of which only the pages holding the rows'
// pixels are readable and writable, or none at all.
class SparseWorld {
 public:
  enum class Access { rows, none };

  SparseWorld(A_long depth, A_long width, A_long height, A_long rowbytes,
              Access access = Access::rows)
      : pixel_bytes_(width * pixel_size(depth)),
        bytes_(static_cast<std::size_t>(rowbytes) * (height - 1) + pixel_bytes_) {
    void* base =
        mmap(nullptr, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    base_ = base == MAP_FAILED ? nullptr : static_cast<char*>(base);
    world_ = {};
    world_.world_flags = PF_WorldFlag_WRITEABLE | (depth == 16 ? PF_WorldFlag_DEEP : 0);
    world_.data = base_;
    world_.rowbytes = rowbytes;
    world_.width = width;
    world_.height = height;
    world_.extent_hint = {0, 0, width, height};
    if (access == Access::none) return;
    for (A_long y = 0; base_ && y < height; ++y) open_row(y);
  }
  ~SparseWorld() {
    if (base_) munmap(base_, bytes_);
  }
  SparseWorld(const SparseWorld&) = delete;
  SparseWorld& operator=(const SparseWorld&) = delete;

  bool mapped() const { return base_ != nullptr; }
  PF_EffectWorld* world() { return &world_; }
  char* row(A_long y) const { return base_ + static_cast<std::size_t>(y) * world_.rowbytes; }

  void copy_pixels_from(const Image& image) {
    for (A_long y = 0; y < world_.height; ++y) std::memcpy(row(y), image.row(y), pixel_bytes_);
  }
  bool same_pixels(const Image& image) const {
    for (A_long y = 0; y < world_.height; ++y) {
      if (std::memcmp(row(y), image.row(y), pixel_bytes_) != 0) return false;
    }
    return true;
  }

 private:
  static std::size_t pixel_size(A_long depth) { return depth == 8 ? 4 : depth == 16 ? 8 : 16; }

  void open_row(A_long y) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(row(y)) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(row(y)) + pixel_bytes_;
    mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ | PROT_WRITE);
  }

  std::size_t pixel_bytes_;
  std::size_t bytes_;
  char* base_;
  PF_EffectWorld world_;
};

// Row 3 starts 2.4 GB in: 3 × rowbytes wraps negative in 32 bits.
constexpr A_long kSparseRowbytes = 3 << 28;
constexpr A_long kSparseWidth = 12;
constexpr A_long kSparseHeight = 4;

class SparseFrame : public PluginTest, public ::testing::WithParamInterface<A_long> {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    set_up_effect();
    // Both sides and a blur, in the layer's own colours: every stage reads or writes the rows.
    host().set_int(PARAM_IN_OUT, IN_OUT_BOTH);
    host().set_int(PARAM_INSIDE_THRESHOLD, 2);
    host().set_int(PARAM_OUTSIDE_THRESHOLD, 3);
    host().set_int(PARAM_RENDER_MODE, RENDER_MODE_LAYER);
    host().set_int(PARAM_BLUR_MODE, BLUR_BLUR);
    host().set_int(PARAM_BLUR_SIZE, 1);
  }

  // The smart render alone, on images the test hands out.
  PF_Err smart_render(A_long depth, PF_EffectWorld* input, PF_EffectWorld* output,
                      minihost::CallReport& report) {
    minihost::CallSetup setup;
    setup.layer_pixels = input;
    setup.output = output;
    PF_SmartRenderInput render_input = {};
    render_input.output_request.rect = {0, 0, output->width, output->height};
    render_input.bitdepth = static_cast<A_short>(depth);
    PF_SmartRenderExtra extra = {&render_input, minihost::Host::smart_render_callbacks()};
    PF_OutData out_data = {};
    return host().send(PF_Cmd_SMART_RENDER, &out_data, nullptr, nullptr, &extra, setup, &report);
  }
};

TEST_P(SparseFrame, RowsMoreThan2GBApartRenderAsPackedRowsDo) {
  const A_long depth = GetParam();
  const Image layer = make_layer(depth, kSparseWidth, kSparseHeight);
  const minihost::RenderResult packed = host().render(layer);
  ASSERT_EQ(packed.err, PF_Err_NONE);

  SparseWorld input(depth, kSparseWidth, kSparseHeight, kSparseRowbytes);
  SparseWorld output(depth, kSparseWidth, kSparseHeight, kSparseRowbytes);
  ASSERT_TRUE(input.mapped() && output.mapped()) << "cannot reserve the address range";
  input.copy_pixels_from(layer);
  minihost::CallReport report;
  EXPECT_EQ(smart_render(depth, input.world(), output.world(), report), PF_Err_NONE);
  EXPECT_EQ(report.count(minihost::Callback::iterate), 1u);
  EXPECT_TRUE(output.same_pixels(packed.output));
  EXPECT_TRUE(input.same_pixels(layer)) << "the input was written";
}

INSTANTIATE_TEST_SUITE_P(Depths, SparseFrame, ::testing::Values(8, 16, 32));

// ---------------------------------------------------------------------------------------------
// A frame of 2^31 + 2^16 pixels: even its 8-bit mask passes 2^31 bytes. A size that wrapped in
// 32 bits would be one of the small blocks a host does serve.

constexpr A_long kHugeWidth = 65536;
constexpr A_long kHugeHeight = 32769;
constexpr std::uint64_t kLargestBlock = (std::uint64_t{1} << 31) - 1;

A_long huge_rowbytes(A_long depth) {
  return kHugeWidth * (depth == 8 ? 4 : depth == 16 ? 8 : 16);
}

TEST_P(SparseFrame, HugeFrameOnAHostWithout2GBBlocksFailsCleanly) {
  const A_long depth = GetParam();
  SparseWorld input(depth, kHugeWidth, kHugeHeight, huge_rowbytes(depth),
                    SparseWorld::Access::none);
  SparseWorld output(depth, kHugeWidth, kHugeHeight, huge_rowbytes(depth),
                     SparseWorld::Access::none);
  ASSERT_TRUE(input.mapped() && output.mapped()) << "cannot reserve the address range";
  host().faults.largest_handle = kLargestBlock;
  minihost::CallReport report;
  EXPECT_EQ(smart_render(depth, input.world(), output.world(), report),
            PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(report.count(minihost::Callback::iterate), 0u);
  EXPECT_TRUE(report.balance.balanced()) << report.balance.describe();
}

// The engine's own requests, through this executable's provider, which serves blocks up to
// kLargestBlock from lazily mapped memory that nobody touches and records every request.
struct ProviderLog {
  std::vector<std::uint64_t> requests;
  int live = 0;
};

ProviderLog& provider_log() {
  static ProviderLog log;
  return log;
}

class LimitedProvider : public HandleProvider {
 public:
  PF_Handle new_handle(std::uint64_t size) override {
    ProviderLog& log = provider_log();
    log.requests.push_back(size);
    if (size > kLargestBlock) return nullptr;
    void* memory = mmap(nullptr, size ? size : 1, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    ++log.live;
    return reinterpret_cast<PF_Handle>(new Block{size, memory});
  }
  void* lock_handle(PF_Handle handle) override { return as_block(handle)->memory; }
  void unlock_handle(PF_Handle) override {}
  void dispose_handle(PF_Handle handle) override {
    Block* block = as_block(handle);
    munmap(block->memory, block->size ? block->size : 1);
    delete block;
    --provider_log().live;
  }

 private:
  struct Block {
    std::uint64_t size;
    void* memory;
  };
  static Block* as_block(PF_Handle handle) { return reinterpret_cast<Block*>(handle); }
};

class HugeFrame : public ::testing::TestWithParam<A_long> {};

TEST_P(HugeFrame, EngineAsksForExactSizesAndRaisesOutOfMemory) {
  const A_long depth = GetParam();
  SparseWorld input(depth, kHugeWidth, kHugeHeight, huge_rowbytes(depth),
                    SparseWorld::Access::none);
  SparseWorld output(depth, kHugeWidth, kHugeHeight, huge_rowbytes(depth),
                     SparseWorld::Access::none);
  ASSERT_TRUE(input.mapped() && output.mapped()) << "cannot reserve the address range";
  provider_log() = ProviderLog{};
  PF_InData in_data = {};
  in_data.downsample_x = {1, 1};
  in_data.downsample_y = {1, 1};
  GradationInfo settings;
  settings.in_out = IN_OUT_BOTH;
  settings.inside_threshold = 10;
  settings.outside_threshold = 10;
  settings.interpolation = INTERP_LINEAR;
  settings.blur_mode = BLUR_BLUR;
  settings.blur_size = 3;

  try {
    test::oracle_render(depth, settings, {input.world(), output.world(), &in_data}, false);
    ADD_FAILURE() << "a block of more than 2^31 bytes was granted";
  } catch (const HostError& error) {
    EXPECT_EQ(error.code(), PF_Err_OUT_OF_MEMORY);
  }
  // Headers, and pixels of 1, 2, 4, 8 or 16 bytes: no other size is right for a working image.
  const std::uint64_t pixels = std::uint64_t{kHugeWidth} * kHugeHeight;
  const std::set<std::uint64_t> sizes = {sizeof(ImageHeader), pixels,     pixels * 2,
                                         pixels * 4,          pixels * 8, pixels * 16};
  const std::vector<std::uint64_t>& requests = provider_log().requests;
  ASSERT_FALSE(requests.empty());
  EXPECT_GT(requests.back(), kLargestBlock);
  for (std::uint64_t size : requests) EXPECT_EQ(sizes.count(size), 1u) << size;
  EXPECT_EQ(provider_log().live, 0) << "blocks left behind";
}

INSTANTIATE_TEST_SUITE_P(Depths, HugeFrame, ::testing::Values(8, 16, 32));

}  // namespace
}  // namespace test

std::unique_ptr<HandleProvider> open_handle_provider(PF_InData*) {
  return std::make_unique<test::LimitedProvider>();
}

}  // namespace solvane
