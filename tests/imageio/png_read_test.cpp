// PNG reading: every colour type and bit depth, with and without a tRNS chunk, interlaced and
// not, comes back with its samples as stored (sub-byte grey widened to 8 bits, palette looked
// up, tRNS as alpha), from files written by libpng here and by ImageMagick.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "image_file.h"
#include "image_file_error.h"
#include "image_fixtures.h"
#include "image_limits.h"
#include "scratch_dir.h"

namespace solvane::imageio {
namespace {

using testing::PngFixture;

constexpr int kWidth = 11;  // odd sizes: partial bytes and short interlace passes
constexpr int kHeight = 9;

using PngRead = testing::ScratchDirTest;

// A sample of pixel (x, y), channel c at `bits` bits: varied, and covering 0 and the maximum.
int sample(int x, int y, int c, int bits) {
  const int top = (1 << bits) - 1;
  if (x == 0) return y % 2 == 0 ? 0 : top;
  return (x * 37 + y * 101 + c * 53) * (bits == 16 ? 331 : 1) % (top + 1);
}

struct Case {
  const char* name;
  int colour_type;
  int bit_depth;
  bool trns;
};

// The file's samples for a case: grey, grey+alpha, RGB, RGBA values or palette indices.
std::vector<int> file_samples(const Case& c, int channels) {
  std::vector<int> samples;
  const int bits = c.colour_type == PNG_COLOR_TYPE_PALETTE ? 2 : c.bit_depth;  // 4 entries
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int ch = 0; ch < channels; ++ch) samples.push_back(sample(x, y, ch, bits));
  return samples;
}

const std::vector<int> kPalette = {10, 20, 30, 200, 100, 0, 0, 255, 7, 255, 255, 255};
const std::vector<int> kPaletteAlpha = {0, 128, 255};  // the 4th entry stays opaque

// What the reader must give for pixel (x, y): blue, green, red, alpha order, 8 or 16 bits.
std::vector<int> expected_pixel(const Case& c, const std::vector<int>& file, int x, int y,
                                int channels, const std::vector<int>& trans) {
  const int* p = &file[(static_cast<size_t>(y) * kWidth + x) * channels];
  const int top = c.bit_depth == 16 ? 65535 : 255;
  const int widen = c.bit_depth < 8 && c.colour_type != PNG_COLOR_TYPE_PALETTE
                        ? 255 / ((1 << c.bit_depth) - 1)
                        : 1;
  switch (c.colour_type) {
    case PNG_COLOR_TYPE_GRAY: {
      if (!c.trns) return {p[0] * widen};
      return {p[0] * widen, p[0] == trans[0] ? 0 : top};
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return {p[0], p[1]};
    case PNG_COLOR_TYPE_RGB: {
      if (!c.trns) return {p[2], p[1], p[0]};
      const bool clear = p[0] == trans[0] && p[1] == trans[1] && p[2] == trans[2];
      return {p[2], p[1], p[0], clear ? 0 : top};
    }
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return {p[2], p[1], p[0], p[3]};
    default: {
      const int* e = &kPalette[3 * p[0]];
      if (!c.trns) return {e[2], e[1], e[0]};
      return {e[2], e[1], e[0], p[0] < 3 ? kPaletteAlpha[p[0]] : 255};
    }
  }
}

int value_at(const cv::Mat& image, int x, int y, int c) {
  if (image.depth() == CV_16U) return image.ptr<std::uint16_t>(y)[x * image.channels() + c];
  return image.ptr<std::uint8_t>(y)[x * image.channels() + c];
}

TEST_F(PngRead, EveryColourTypeAndDepthAsStored) {
  std::vector<Case> cases;
  for (int bits : {1, 2, 4, 8, 16})
    for (bool trns : {false, true}) cases.push_back({"grey", PNG_COLOR_TYPE_GRAY, bits, trns});
  for (int bits : {8, 16}) {
    cases.push_back({"grey+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, bits, false});
    cases.push_back({"RGB", PNG_COLOR_TYPE_RGB, bits, false});
    cases.push_back({"RGB", PNG_COLOR_TYPE_RGB, bits, true});
    cases.push_back({"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, bits, false});
  }
  for (int bits : {2, 4, 8})
    for (bool trns : {false, true})
      cases.push_back({"palette", PNG_COLOR_TYPE_PALETTE, bits, trns});

  for (const Case& c : cases) {
    for (bool interlaced : {false, true}) {
      const std::string name = std::string(c.name) + " " + std::to_string(c.bit_depth) + "-bit" +
                               (c.trns ? " tRNS" : "") + (interlaced ? " interlaced" : "");
      SCOPED_TRACE(name);
      PngFixture png;
      png.colour_type = c.colour_type;
      png.bit_depth = c.bit_depth;
      png.interlaced = interlaced;
      const int file_channels = c.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA  ? 2
                                : c.colour_type == PNG_COLOR_TYPE_RGB       ? 3
                                : c.colour_type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                                                            : 1;
      const std::vector<int> file = file_samples(c, file_channels);
      std::vector<int> trans;
      if (c.colour_type == PNG_COLOR_TYPE_PALETTE) {
        png.palette = kPalette;
        if (c.trns) png.palette_alpha = kPaletteAlpha;
      } else if (c.trns) {
        // The colour of pixel (1, 0), which also occurs elsewhere at the shallow depths.
        trans.assign(file.begin() + file_channels, file.begin() + 2 * file_channels);
        png.trans_colour = trans;
      }
      write_png_fixture(path("in.png"), kWidth, kHeight, png, file);
      const cv::Mat image = read_image(path("in.png"));
      const int channels =
          static_cast<int>(expected_pixel(c, file, 0, 0, file_channels, trans).size());
      ASSERT_EQ(image.channels(), channels);
      ASSERT_EQ(image.depth(), c.bit_depth == 16 ? CV_16U : CV_8U);
      ASSERT_EQ(image.size(), cv::Size(kWidth, kHeight));
      int clear = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const std::vector<int> want = expected_pixel(c, file, x, y, file_channels, trans);
          if (c.trns && want.back() == 0) ++clear;
          for (int ch = 0; ch < channels; ++ch)
            ASSERT_EQ(value_at(image, x, y, ch), want[ch])
                << "at " << x << "," << y << " channel " << ch;
        }
      if (c.trns) {
        EXPECT_GT(clear, 0) << "the case makes no pixel transparent";
      }
    }
  }
}

// libpng's own side limit (10^6 unless told) gives way to the readers': a row as long as they
// take reads, one pixel more is refused.
TEST_F(PngRead, SidesUpToTheReadersLimit) {
  const auto side = static_cast<int>(kMaxImageSide);
  PngFixture grey;
  std::vector<int> row(static_cast<size_t>(side) + 1);
  for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<int>(x % 251);
  write_png_fixture(path("widest.png"), side, 1, grey, {row.begin(), row.end() - 1});
  const cv::Mat image = read_image(path("widest.png"));
  ASSERT_EQ(image.size(), cv::Size(side, 1));
  EXPECT_EQ(image.at<std::uint8_t>(0, side - 1), row[side - 1]);
  write_png_fixture(path("wider.png"), side + 1, 1, grey, row);
  EXPECT_THROW(read_image(path("wider.png")), ImageFileError);
}

// The bytes of this process's data segment (heap and private writable mappings: what an
// allocation takes), from the kernel's account.
std::uint64_t data_bytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  std::uint64_t kb = 0;
  while (status >> key && key != "VmData:") status.ignore(1 << 10, '\n');
  status >> kb;
  return kb << 10;
}

// Whether the file reads in a child process that may allocate only `extra` bytes more than
// this one holds. AddressSanitizer's shadow is counted as data, so under it there is no limit.
bool reads_within(const std::string& file, std::uint64_t extra) {
  const pid_t pid = fork();
  if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit limit = {data_bytes() + extra, data_bytes() + extra};
    setrlimit(RLIMIT_DATA, &limit);
#endif
    try {
      read_image(file);
      _exit(0);
    } catch (...) {
      _exit(1);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Text, colour and unknown chunks are skipped unread: a comment of 64 MB costs its bytes only,
// read under a limit of half that on what the reader may allocate. (Read, libpng allocates a
// text chunk whole, and on failing to loses its place in the file.)
TEST_F(PngRead, SkippedChunksCostTheirBytesOnly) {
  PngFixture grey;
  write_png_fixture(path("plain.png"), kWidth, kHeight, grey,
                    file_samples({"grey", PNG_COLOR_TYPE_GRAY, 8, false}, 1));
  {
    std::ifstream in(path("plain.png"), std::ios::binary);
    const std::string plain((std::istreambuf_iterator<char>(in)), {});
    const size_t after_header = 8 + 25;  // the signature and IHDR
    std::ofstream(path("comment.png"), std::ios::binary)
        << plain.substr(0, after_header)
        << testing::png_chunk("tEXt", std::string("Comment\0", 8) + std::string(64 << 20, 'x'))
        << plain.substr(after_header);
  }
  EXPECT_TRUE(reads_within(path("comment.png"), 32 << 20));
  EXPECT_EQ(cv::norm(read_image(path("comment.png")), read_image(path("plain.png")), cv::NORM_INF),
            0.0);
}

// ImageMagick's PNG writer, from a 16-bit RGBA PAM file whose values every variant can hold.
TEST_F(PngRead, FilesWrittenByImageMagick) {
  // Grey levels that 2-bit PNGs hold exactly, in both halves of 16 bits.
  const int levels[] = {0, 0x5555, 0xaaaa, 0xffff};
  std::string pam = "P7\nWIDTH 4\nHEIGHT 2\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      // One clear pixel, of a grey no other pixel has: a tRNS colour then clears it alone.
      const bool clear = y == 1 && x == 2;
      const int grey = clear ? 0x3333 : levels[x];
      const int alpha = clear ? 0 : 0xffff;
      for (int v : {grey, grey, grey, alpha})
        pam += {static_cast<char>(v >> 8), static_cast<char>(v & 0xff)};
    }
  std::ofstream(path("in.pam"), std::ios::binary) << pam;
  struct ToolCase {
    const char* name;
    std::vector<std::string> options;
    int channels;
    int depth;
    bool alpha;
  };
  const ToolCase cases[] = {
      {"grey 8-bit, tRNS", {"-define", "png:color-type=0", "-depth", "8"}, 2, CV_8U, true},
      {"grey 16-bit, tRNS",
       {"-define", "png:color-type=0", "-define", "png:bit-depth=16"},
       2,
       CV_16U,
       true},
      {"grey 2-bit",
       {"-alpha", "off", "-define", "png:color-type=0", "-define", "png:bit-depth=2"},
       1,
       CV_8U,
       false},
      {"RGB 8-bit, tRNS", {"-define", "png:color-type=2", "-depth", "8"}, 4, CV_8U, true},
      {"palette, tRNS", {"-define", "png:format=png8"}, 4, CV_8U, true},
      {"grey+alpha 8-bit", {"-define", "png:color-type=4", "-depth", "8"}, 2, CV_8U, true},
      {"RGBA 16-bit interlaced",
       {"-interlace", "PNG", "-define", "png:format=png64"},
       4,
       CV_16U,
       true},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"convert", path("in.pam")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("png:" + path("out.png"));
    ASSERT_EQ(testing::run_tool(args), 0) << "ImageMagick's convert is needed (make deps)";
    const cv::Mat image = read_image(path("out.png"));
    ASSERT_EQ(image.channels(), c.channels);
    ASSERT_EQ(image.depth(), c.depth);
    const int scale = c.depth == CV_16U ? 1 : 257;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool clear = y == 1 && x == 2;
        if (c.alpha) {
          EXPECT_EQ(value_at(image, x, y, c.channels - 1), clear ? 0 : 65535 / scale)
              << x << "," << y;
        }
        // A clear pixel's colour is the writer's choice; without alpha, 2 bits cannot hold it.
        if (clear) continue;
        for (int ch = 0; ch < c.channels - (c.alpha ? 1 : 0); ++ch)
          EXPECT_EQ(value_at(image, x, y, ch), levels[x] / scale) << x << "," << y << " " << ch;
      }
  }
}

}  // namespace
}  // namespace solvane::imageio
