// The render reads the layer's alpha and writes the map straight through the host images' rows:
// whatever their layout (packed, padded or stored bottom first), the map is the one a packed
// layout gives, and no byte beside the pixels is touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "counting_provider.h"
#include "gradation.h"
#include "ramp_oracle.h"
#include "render_oracle.h"

namespace solvane::testing {
namespace {

constexpr std::uint8_t kOutsideByte = 0x5C;

// A host image whose rows lie rowbytes apart; a negative rowbytes stores the top row last.
class StridedWorld {
 public:
  StridedWorld(A_long depth, A_long width, A_long height, A_long rowbytes)
      : pixel_bytes_(depth / 2),
        bytes_(static_cast<std::size_t>(std::abs(rowbytes)) * height, kOutsideByte) {
    world_.world_flags = depth == 16 ? PF_WorldFlag_DEEP : 0;
    world_.width = width;
    world_.height = height;
    world_.rowbytes = rowbytes;
    world_.extent_hint = PF_LRect{0, 0, width, height};
    const std::size_t top = rowbytes < 0 ? std::size_t(-rowbytes) * (height - 1) : 0;
    world_.data = bytes_.data() + top;
    for (A_long y = 0; y < height; ++y) std::memset(row(y), 0, row_bytes());
  }

  PF_EffectWorld& world() { return world_; }
  std::size_t row_bytes() const { return std::size_t(world_.width) * pixel_bytes_; }
  std::uint8_t* row(A_long y) {
    return static_cast<std::uint8_t*>(world_.data) + std::ptrdiff_t(y) * world_.rowbytes;
  }

  // The pixel bytes of every row, top row first, packed.
  std::vector<std::uint8_t> pixels() {
    std::vector<std::uint8_t> packed;
    for (A_long y = 0; y < world_.height; ++y)
      packed.insert(packed.end(), row(y), row(y) + row_bytes());
    return packed;
  }

  // Bytes outside the pixels, which nothing may write.
  int touched_outside() {
    int touched = 0;
    for (std::uint8_t byte : bytes_) touched += byte != kOutsideByte;
    for (A_long y = 0; y < world_.height; ++y) {
      for (std::size_t i = 0; i < row_bytes(); ++i) touched -= row(y)[i] != kOutsideByte;
    }
    return touched;
  }

 private:
  std::size_t pixel_bytes_;
  std::vector<std::uint8_t> bytes_;
  PF_EffectWorld world_{};
};

// Full alpha where the mask is set, and colours that must not matter.
void paint(StridedWorld& layer, A_long depth, const cv::Mat& mask) {
  for (A_long y = 0; y < mask.rows; ++y) {
    for (A_long x = 0; x < mask.cols; ++x) {
      const bool set = mask.at<std::uint8_t>(y, x) != 0;
      std::uint8_t* pixel = layer.row(y) + x * (depth / 2);
      if (depth == 8) {
        const PF_Pixel p = {A_u_char(set ? 255 : 0), A_u_char(x * 9), A_u_char(y * 5), 77};
        std::memcpy(pixel, &p, sizeof p);
      } else if (depth == 16) {
        const PF_Pixel16 p = {A_u_short(set ? 32768 : 0), A_u_short(x * 900), 500, 7};
        std::memcpy(pixel, &p, sizeof p);
      } else {
        const PF_PixelFloat p = {set ? 1.0f : 0.0f, x * 0.01f, 0.5f, -1.0f};
        std::memcpy(pixel, &p, sizeof p);
      }
    }
  }
}

enum class Layout { packed, padded, bottom_first };

A_long rowbytes_for(Layout layout, A_long depth, A_long width) {
  const A_long row = width * (depth / 2);
  switch (layout) {
    case Layout::packed:
      return row;
    case Layout::padded:
      return row + 12;
    default:
      return -(row + 16);
  }
}

struct StrideCase {
  const char* name;
  A_long depth;
  Layout layout;
  A_long blur_mode;
};

void PrintTo(const StrideCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderStridesTest : public LedgerTest, public ::testing::WithParamInterface<StrideCase> {
 protected:
  // The map of the disc rendered with input and output in layout.
  std::vector<std::uint8_t> map_in(Layout layout, int* touched) {
    const StrideCase& c = GetParam();
    // The disc without its top rows: a layout read upside down would not give the same map.
    cv::Mat mask = make_mask("wide_disc");
    mask.rowRange(0, 8).setTo(0);
    const A_long rowbytes = rowbytes_for(layout, c.depth, mask.cols);
    StridedWorld input(c.depth, mask.cols, mask.rows, rowbytes);
    StridedWorld output(c.depth, mask.cols, mask.rows, rowbytes);
    paint(input, c.depth, mask);
    PF_InData in_data{};
    in_data.downsample_x = in_data.downsample_y = PF_RationalScale{1, 1};
    GradationInfo settings;
    settings.in_out = IN_OUT_INSIDE;
    settings.inside_threshold = 6;
    settings.interpolation = INTERP_LINEAR;
    settings.blur_mode = c.blur_mode;
    settings.blur_size = 2;
    test::oracle_render(c.depth, settings, {&input.world(), &output.world(), &in_data}, false);
    *touched = input.touched_outside() + output.touched_outside();
    return output.pixels();
  }
};

TEST_P(RenderStridesTest, MapEqualsThePackedOneAndOnlyPixelsAreWritten) {
  int touched = 0;
  const std::vector<std::uint8_t> packed = map_in(Layout::packed, &touched);
  const std::vector<std::uint8_t> map = map_in(GetParam().layout, &touched);
  EXPECT_EQ(map, packed);
  EXPECT_EQ(touched, 0);
  EXPECT_EQ(ledger().live_blocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RenderStridesTest,
    ::testing::Values(StrideCase{"Padded8", 8, Layout::padded, BLUR_NONE},
                      StrideCase{"BottomFirst8Blur", 8, Layout::bottom_first, BLUR_BLUR},
                      StrideCase{"Padded16Blur", 16, Layout::padded, BLUR_BLUR},
                      StrideCase{"BottomFirst16", 16, Layout::bottom_first, BLUR_NONE},
                      StrideCase{"Padded32", 32, Layout::padded, BLUR_NONE},
                      StrideCase{"BottomFirst32Blur", 32, Layout::bottom_first, BLUR_BLUR}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace solvane::testing
