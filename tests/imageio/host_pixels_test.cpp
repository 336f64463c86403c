// File <-> host pixel conversions: channel order, alpha fill, the 16-bit rescale and its round
// trip, and conversions across depths.
#include "host_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace solvane::imageio {
namespace {

// Example: 3 * 32768 / 65535 is about 1.50002 and rounds to 2, while 2 gives about 1.00002 and
// rounds to 1.
TEST(Host16Scale, KnownValues) {
  struct Case {
    std::uint16_t file;
    std::uint16_t host;
  };
  // round(v * 32768 / 65535)
  const Case cases[] = {{0, 0},         {1, 1},         {2, 1},        {3, 2},
                        {32767, 16384}, {65534, 32767}, {65535, 32768}};
  for (const Case& c : cases) EXPECT_EQ(file16_to_host(c.file), c.host) << c.file;
}

// Example: 1 * 65535 / 32768 is about 1.99997 and rounds to 2; 40000 lies above 32768 and
// saturates to 65535.
TEST(Host16Scale, BackToFileRoundsHalvesUpAndSaturates) {
  struct Case {
    std::uint16_t host;
    std::uint16_t file;
  };
  // min(65535, round(h * 65535 / 32768)); 16384 lies exactly on 32767.5.
  const Case cases[] = {{0, 0},         {1, 2},         {16384, 32768}, {32767, 65533},
                        {32768, 65535}, {40000, 65535}, {65535, 65535}};
  for (const Case& c : cases) EXPECT_EQ(host16_to_file(c.host), c.file) << c.host;
}

// Each of the 32769 host levels must come back exactly from the file scale.
TEST(Host16Scale, EveryHostValueSurvivesTheRoundTrip) {
  for (std::uint32_t h = 0; h <= 32768; ++h)
    ASSERT_EQ(file16_to_host(host16_to_file(static_cast<std::uint16_t>(h))), h) << h;
}

// The file scale has about twice as many levels, so two file values can share one host value: 1
// and 2 both map to 1, which maps back to 2, one step from 1.
TEST(Host16Scale, EveryFileValueComesBackWithinOneStep) {
  // A 32-bit counter lets the loop pass 65535 and end; a 16-bit one would wrap to 0.
  for (std::uint32_t v = 0; v <= 65535; ++v) {
    const int back = host16_to_file(file16_to_host(static_cast<std::uint16_t>(v)));
    ASSERT_LE(std::abs(back - static_cast<int>(v)), 1) << v;
  }
}

// A 1x1 file image of the given type with the given channel values (OpenCV order).
cv::Mat one_pixel(int type, cv::Scalar values) {
  return cv::Mat(1, 1, type, values);
}

// Reads the first pixel's four channels at the host's depth; any depth other than 8 or 16 bits is
// read as float.
cv::Scalar host_pixel(const cv::Mat& host) {
  cv::Scalar pixel;
  for (int c = 0; c < 4; ++c) {
    switch (host.depth()) {
      case CV_8U:
        pixel[c] = host.ptr<std::uint8_t>()[c];
        break;
      case CV_16U:
        pixel[c] = host.ptr<std::uint16_t>()[c];
        break;
      default:
        pixel[c] = host.ptr<float>()[c];
    }
  }
  return pixel;
}

TEST(FileToHost, ChannelOrderAndAlphaFill) {
  constexpr ChannelOrder bgr = ChannelOrder::bgr;
  constexpr ChannelOrder rgb = ChannelOrder::rgb;
  struct Case {
    const char* name;
    int type;
    ChannelOrder order;
    cv::Scalar file;  // in the file's order: colour channels, then alpha (or grey, alpha)
    int depth;
    cv::Scalar host;  // alpha, red, green, blue
  };
  // A missing alpha fills with the full value of the host depth: 255 at 8 bits, 32768 at 16 and
  // 1.0 for float. In "bgra 16" the file's blue 1, green 2 and red 3 scale to 1, 1 and 2 and land
  // as red 2, green 1, blue 1.
  const Case cases[] = {
      {"grey 8", CV_8UC1, bgr, {7}, 8, {255, 7, 7, 7}},
      {"grey+alpha 8", CV_8UC2, bgr, {7, 9}, 8, {9, 7, 7, 7}},
      {"bgr 8", CV_8UC3, bgr, {1, 2, 3}, 8, {255, 3, 2, 1}},
      {"bgra 8", CV_8UC4, bgr, {1, 2, 3, 4}, 8, {4, 3, 2, 1}},
      {"bgr 16 full alpha", CV_16UC3, bgr, {0, 65535, 32767}, 16, {32768, 16384, 32768, 0}},
      {"bgra 16", CV_16UC4, bgr, {1, 2, 3, 65535}, 16, {32768, 2, 1, 1}},
      {"grey float", CV_32FC1, bgr, {0.25}, 32, {1.0, 0.25, 0.25, 0.25}},
      {"bgra float kept beyond 1",
       CV_32FC4,
       bgr,
       {-0.5, 2.0, 0.5, 0.75},
       32,
       {0.75, 0.5, 2.0, -0.5}},
      {"grey+alpha 8, rgb order", CV_8UC2, rgb, {7, 9}, 8, {9, 7, 7, 7}},
      {"rgb 8", CV_8UC3, rgb, {1, 2, 3}, 8, {255, 1, 2, 3}},
      {"rgba 8", CV_8UC4, rgb, {1, 2, 3, 4}, 8, {4, 1, 2, 3}},
      {"rgba 16", CV_16UC4, rgb, {1, 2, 3, 65535}, 16, {32768, 1, 1, 2}},
      {"rgba float", CV_32FC4, rgb, {-0.5, 2.0, 0.5, 0.75}, 32, {0.75, -0.5, 2.0, 0.5}},
  };
  for (const Case& c : cases) {
    const cv::Mat host = file_to_host(one_pixel(c.type, c.file), c.depth, c.order);
    // The host image always has four channels, at the element depth that host_element_depth gives
    // for the requested bit depth.
    EXPECT_EQ(host.type(), CV_MAKETYPE(host_element_depth(c.depth), 4)) << c.name;
    EXPECT_EQ(host_pixel(host), c.host) << c.name;
  }
}

TEST(FileToHost, AcrossDepthsRescalesRoundsAndSaturates) {
  struct Case {
    const char* name;
    int type;
    double value;  // grey
    int depth;
    double host;
  };
  const Case cases[] = {
      {"8 to 16", CV_8UC1, 128, 16, 16448},  // round(128 * 32768 / 255) = 16448.25
      {"8 to 32", CV_8UC1, 51, 32, 0.2},
      {"16 to 8", CV_16UC1, 32896, 8, 128},  // round(32896 * 255 / 65535) = 128.0
      {"16 to 32", CV_16UC1, 65535, 32, 1.0},
      {"float to 8", CV_32FC1, 0.5, 8, 128},
      {"float to 8 saturates", CV_32FC1, 1.5, 8, 255},
      {"float to 16 saturates at full", CV_32FC1, 2.0, 16, 32768},
      {"negative float to 16", CV_32FC1, -1.0, 16, 0},
      {"NaN float to 8", CV_32FC1, std::nan(""), 8, 0},
  };
  for (const Case& c : cases) {
    const cv::Mat host = file_to_host(one_pixel(c.type, cv::Scalar(c.value)), c.depth);
    // Slot 1 is red, after alpha; a grey value fills every colour slot. Example "float to 8": 0.5
    // * 255 = 127.5 rounds to 128.
    EXPECT_NEAR(host_pixel(host)[1], c.host, 1e-6) << c.name;
  }
}

// Into a view of padded host rows (as the embedded host's images have), every path writes each
// row's pixels where the packed result has them and leaves the padding alone.
TEST(FileToHost, IntoPaddedRowsMatchesThePackedResult) {
  struct Case {
    const char* name;
    int type;
    int depth;
  };
  const Case cases[] = {
      {"grey 8 to 8 (alpha filled)", CV_8UC1, 8},
      {"bgra 8 to 8", CV_8UC4, 8},
      {"bgr 16 to 16", CV_16UC3, 16},
      {"bgra float to 8", CV_32FC4, 8},
      {"bgr 8 to float", CV_8UC3, 32},
  };
  const cv::Size size(5, 3);
  for (const Case& c : cases) {
    cv::Mat file(size, c.type);
    // The float bound of 1.5 includes values above 1, which must saturate when they become
    // integers.
    cv::randu(file, 0, CV_MAT_DEPTH(c.type) == CV_32F ? 1.5 : 60000);
    const cv::Mat packed = file_to_host(file, c.depth);
    const int host_type = CV_MAKETYPE(host_element_depth(c.depth), 4);
    // The two extra columns, all 7, serve as row padding: the column view written below keeps the
    // parent's row step.
    cv::Mat rows(size.height, size.width + 2, host_type, cv::Scalar::all(7));
    file_to_host(file, rows.colRange(0, size.width));
    const cv::Mat written = rows.colRange(0, size.width);
    EXPECT_EQ(cv::norm(written, packed, cv::NORM_INF), 0) << c.name;
    // The padding columns must still hold 7 in every channel.
    EXPECT_EQ(cv::norm(rows.colRange(size.width, size.width + 2),
                       cv::Mat(size.height, 2, host_type, cv::Scalar::all(7)), cv::NORM_INF),
              0)
        << c.name;
  }
}

TEST(HostToFile, ReordersAndRescales16Bit) {
  // The host pixel is alpha 4, red 3, green 2, blue 1, so the bgr file order is 1, 2, 3, 4 and the
  // rgb order is 3, 2, 1, 4.
  const cv::Mat host8(1, 1, CV_8UC4, cv::Scalar(4, 3, 2, 1));
  EXPECT_EQ(cv::Scalar(host_to_file(host8).at<cv::Vec4b>(0, 0)), cv::Scalar(1, 2, 3, 4));
  EXPECT_EQ(cv::Scalar(host_to_file(host8, ChannelOrder::rgb).at<cv::Vec4b>(0, 0)),
            cv::Scalar(3, 2, 1, 4));
  const cv::Mat host16(1, 1, CV_16UC4, cv::Scalar(32768, 16384, 1, 0));
  // The host's 32768, 16384, 1, 0 scale to 65535, 32768, 2, 0 before being reordered.
  EXPECT_EQ(cv::Scalar(host_to_file(host16).at<cv::Vec4w>(0, 0)), cv::Scalar(0, 2, 32768, 65535));
  EXPECT_EQ(cv::Scalar(host_to_file(host16, ChannelOrder::rgb).at<cv::Vec4w>(0, 0)),
            cv::Scalar(32768, 2, 0, 65535));
  const cv::Mat host32(1, 1, CV_32FC4, cv::Scalar(1.0, -0.25, 0.5, 3.0));
  EXPECT_EQ(cv::Scalar(host_to_file(host32).at<cv::Vec4f>(0, 0)), cv::Scalar(3.0, 0.5, -0.25, 1.0));
  EXPECT_EQ(cv::Scalar(host_to_file(host32, ChannelOrder::rgb).at<cv::Vec4f>(0, 0)),
            cv::Scalar(-0.25, 0.5, 3.0, 1.0));
}

TEST(HostToFile, SixteenBitImageRoundTripsThroughTheFileScale) {
  // An odd width of 257 and random values from 0 to 32768 (randu's upper bound is exclusive) must
  // all round-trip exactly.
  cv::Mat host(3, 257, CV_16UC4);
  cv::randu(host, 0, 32769);
  const cv::Mat back = file_to_host(host_to_file(host), 16);
  EXPECT_EQ(cv::norm(back, host, cv::NORM_INF), 0.0);
}

}  // namespace
}  // namespace solvane::imageio
