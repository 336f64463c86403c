// Rows of a host image as OpenCV views (world_rows.h), the way the render reads the layer and
// writes the map: a copy in and out through the views is byte exact at every depth, touches no
// byte past a row's pixels, and serves rows at any stride, bottom first included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>

#include "test_world.h"
#include "world_rows.h"

namespace solvane::testing {
namespace {

struct RowCase {
  A_long depth;
  A_long padding;     // bytes past each host row's pixels
  bool bottom_first;  // rows stored last row first: rowbytes negative
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << "depth " << c.depth << ", padding " << c.padding
      << (c.bottom_first ? ", bottom first" : "");
}

// The views' element type at a depth: four channels of the depth's sample.
int view_type(A_long depth) {
  return CV_MAKETYPE(depth == 8 ? CV_8U : depth == 16 ? CV_16U : CV_32F, 4);
}

class WorldRows : public ::testing::TestWithParam<RowCase> {
 protected:
  static constexpr A_long kWidth = 3;
  static constexpr A_long kHeight = 4;

  // The world's rows in the case's order: bottom first, data is the last row and rowbytes is
  // negative.
  static void order_rows(TestWorld& layer, bool bottom_first) {
    if (!bottom_first) return;
    PF_EffectWorld& world = layer.world();
    world.data = static_cast<char*>(world.data) + std::int64_t{kHeight - 1} * world.rowbytes;
    world.rowbytes = -world.rowbytes;
  }
  // Row y of the world as its pixels lie in memory.
  static const std::uint8_t* row(const PF_EffectWorld& world, A_long y) {
    return static_cast<const std::uint8_t*>(world.data) + std::int64_t{y} * world.rowbytes;
  }
};

TEST_P(WorldRows, CopiesThroughTheViewsAreByteExactAndLeaveRowPaddingAlone) {
  const RowCase& c = GetParam();
  TestWorld source(c.depth, kWidth, kHeight, c.padding);
  TestWorld target(c.depth, kWidth, kHeight, c.padding, 0x11);
  const A_long row_bytes = kWidth * source.pixel_bytes();
  // Distinct bytes in every pixel position; the source's padding holds a second pattern that
  // must not travel.
  auto* bytes = static_cast<std::uint8_t*>(source.world().data);
  const A_long stride = source.world().rowbytes;
  for (A_long y = 0; y < kHeight; ++y) {
    for (A_long i = 0; i < stride; ++i)
      bytes[y * stride + i] = static_cast<std::uint8_t>(i < row_bytes ? 1 + y * 31 + i : 0xC3);
  }
  order_rows(source, c.bottom_first);
  order_rows(target, c.bottom_first);

  cv::Mat packed(kHeight, kWidth, view_type(c.depth));
  for_world_views(source.world(), packed.type(), [&](int first, int end, const cv::Mat& rows) {
    rows.copyTo(packed.rowRange(first, end));
  });
  for (A_long y = 0; y < kHeight; ++y) {
    EXPECT_EQ(std::memcmp(packed.ptr(y), row(source.world(), y), row_bytes), 0) << "row " << y;
  }

  for_world_views(target.world(), packed.type(), [&](int first, int end, cv::Mat rows) {
    packed.rowRange(first, end).copyTo(rows);
  });
  EXPECT_TRUE(target.padding_intact());
  for (A_long y = 0; y < kHeight; ++y) {
    EXPECT_EQ(std::memcmp(row(target.world(), y), packed.ptr(y), row_bytes), 0) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(DepthsAndPadding, WorldRows,
                         ::testing::Values(RowCase{8, 0, false}, RowCase{8, 12, false},
                                           RowCase{16, 0, false}, RowCase{16, 5, false},
                                           RowCase{32, 0, false}, RowCase{32, 16, false},
                                           RowCase{8, 12, true}, RowCase{16, 5, true},
                                           RowCase{32, 0, true}),
                         [](const auto& info) {
                           return "depth" + std::to_string(info.param.depth) + "_padding" +
                                  std::to_string(info.param.padding) +
                                  (info.param.bottom_first ? "_bottom_first" : "");
                         });

// A run of rows stored top first, a whole number of channels apart, is one view at the world's
// stride: its row y is the world's row y, whatever lies between them.
TEST(WorldRowsView, ARunOfRowsIsOneViewAtTheWorldsStride) {
  for (const RowCase& c : {RowCase{8, 0, false}, RowCase{8, 12, false}, RowCase{16, 6, false},
                           RowCase{32, 16, false}}) {
    SCOPED_TRACE(::testing::PrintToString(c));
    constexpr A_long kWidth = 3;
    constexpr A_long kHeight = 5;
    TestWorld layer(c.depth, kWidth, kHeight, c.padding);
    auto* bytes = static_cast<std::uint8_t*>(layer.world().data);
    for (A_long i = 0; i < kHeight * layer.world().rowbytes; ++i)
      bytes[i] = static_cast<std::uint8_t>(7 * i + 1);

    const cv::Mat rows = world_rows(layer.world(), view_type(c.depth), 1, kHeight);
    ASSERT_EQ(rows.rows, kHeight - 1);
    for (int y = 0; y < rows.rows; ++y) {
      EXPECT_EQ(std::memcmp(rows.ptr(y), bytes + (y + 1) * layer.world().rowbytes,
                            kWidth * layer.pixel_bytes()),
                0)
          << "row " << y;
    }
  }
}

}  // namespace
}  // namespace solvane::testing
