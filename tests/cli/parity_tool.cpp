// The Linux side of the Windows command's tests (tests/windows/command_parity.sh): writes the
// float OpenEXR input straight through the OpenEXR library, and compares two image files
// sample by sample after decoding them (the GEGL operation's tests, tests/gegl/, too).
//   cli_parity_tool exr PATH          a 61 x 47 float RGBA file, alpha a disc with a hole
//   cli_parity_tool compare A B       exit 0 when A and B decode to the same samples; an 8-bit
//                                     A matches a 16-bit B that holds each sample times 257
//                                     (gegl saves 8-bit results as 16-bit PNG)
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "image_file.h"
#include "image_fixtures.h"

namespace {

int write_exr(const std::string& path) {
  solvane::testing::ExrFixture exr;
  exr.display[2] = exr.data[2] = 60;
  exr.display[3] = exr.data[3] = 46;
  // Colour varies everywhere; alpha is a ring, so the gradation has inside and outside edges,
  // with soft values between 0 and 1 and a few above 1.
  solvane::testing::write_exr_fixture(path, exr, [](int x, int y, int c) {
    const float r = std::hypot(x - 30.0f, y - 23.0f);
    if (c == 3) return std::fmin(1.25f, std::fmax(0.0f, std::fmin(r - 5.0f, 20.0f - r) / 4.0f));
    return 0.013f * static_cast<float>(x * (c + 1)) + 0.021f * static_cast<float>(y);
  });
  return 0;
}

// Counts differing samples and the largest difference; identical images print nothing.
int compare(const std::string& expected_path, const std::string& actual_path) {
  const cv::Mat expected = solvane::imageio::read_image(expected_path);
  const cv::Mat actual = solvane::imageio::read_image(actual_path);
  const bool widened = expected.depth() == CV_8U && actual.depth() == CV_16U;
  if (expected.size() != actual.size() || expected.channels() != actual.channels() ||
      (expected.depth() != actual.depth() && !widened)) {
    std::fprintf(stderr, "%s and %s differ in size or sample type\n", expected_path.c_str(),
                 actual_path.c_str());
    return 1;
  }
  cv::Mat a, b;
  expected.reshape(1).convertTo(a, CV_64F, widened ? 257.0 : 1.0);
  actual.reshape(1).convertTo(b, CV_64F);
  const cv::Mat differ = a != b;
  const int count = cv::countNonZero(differ);
  if (count == 0) return 0;
  std::fprintf(stderr, "%s and %s differ in %d samples, by up to %g\n", expected_path.c_str(),
               actual_path.c_str(), count, cv::norm(a, b, cv::NORM_INF));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "exr" && argc == 3) return write_exr(argv[2]);
    if (command == "compare" && argc == 4) return compare(argv[2], argv[3]);
    std::fputs("usage: cli_parity_tool exr PATH | compare A B\n", stderr);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cli_parity_tool: %s\n", e.what());
    return 2;
  }
}
