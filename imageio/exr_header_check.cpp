#include "exr_header_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "image_limits.h"
#include "system.h"

namespace solvane::imageio {
namespace {

// The version field, after the magic number, says whether a list of headers follows.
constexpr std::uint32_t kMultiPartFlag = 0x1000;
// The reader takes at most this many characters of a name before its zero byte.
constexpr std::size_t kLongestName = 255;
// A channel's description after its name: pixel type, linearity and padding, two samplings.
constexpr std::uint32_t kChannelBytes = 16;

// The types whose values the reader takes at a fixed size, whatever size the attribute
// declares. Every other type takes its declared size, but for a channel list and an ID
// manifest (see skip_channel_list and value_bytes).
struct FixedType {
  const char* name;
  std::uint32_t bytes;
};
constexpr FixedType kFixedTypes[] = {{"box2i", 16},
                                     {"box2f", 16},
                                     {"chromaticities", 32},
                                     {"compression", 1},
                                     {"deepImageState", 1},
                                     {"double", 8},
                                     {"envmap", 1},
                                     {"float", 4},
                                     {"int", 4},
                                     {"keycode", 28},
                                     {"lineOrder", 1},
                                     {"m33f", 36},
                                     {"m33d", 72},
                                     {"m44f", 64},
                                     {"m44d", 128},
                                     {"rational", 8},
                                     {"tiledesc", 9},
                                     {"timecode", 8},
                                     {"v2i", 8},
                                     {"v2f", 8},
                                     {"v2d", 16},
                                     {"v3i", 12},
                                     {"v3f", 12},
                                     {"v3d", 24}};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// What limits a part: its data window (inclusive corners) and its tiles, when it declares them.
struct PartSizes {
  bool has_window = false;
  std::int32_t window[4] = {0, 0, 0, 0};
  bool tiled = false;
  std::uint32_t tile[2] = {0, 0};
};

std::uint32_t little_endian(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

class HeaderReader {
 public:
  explicit HeaderReader(std::FILE* file) : file_(file) {}

  // The next zero-terminated name; false at the end of the file or past the longest name.
  bool name(std::string* text) {
    text->clear();
    for (int c = std::fgetc(file_); c != 0; c = std::fgetc(file_)) {
      if (c == EOF || text->size() == kLongestName) return false;
      text->push_back(static_cast<char>(c));
    }
    return true;
  }

  bool read(unsigned char* bytes, std::size_t count) {
    return std::fread(bytes, 1, count, file_) == count;
  }

  bool u32(std::uint32_t* value) {
    unsigned char bytes[4];
    if (!read(bytes, sizeof bytes)) return false;
    *value = little_endian(bytes);
    return true;
  }

  // Reads past `count` bytes; false when the file ends first. Reading rather than seeking
  // needs no file size and no 64-bit offsets, and headers are small.
  bool skip(std::uint64_t count) {
    unsigned char buffer[4096];
    while (count > 0) {
      const std::size_t part =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof buffer));
      if (!read(buffer, part)) return false;
      count -= part;
    }
    return true;
  }

 private:
  std::FILE* file_;
};

[[noreturn]] void past_the_end(const std::string& name) {
  throw std::runtime_error("the OpenEXR header's attribute '" + name +
                           "' runs past the end of the file");
}

// A channel list runs to an empty channel name, whatever size it declares.
bool skip_channel_list(HeaderReader& in, const std::string& name) {
  std::string channel;
  while (true) {
    if (!in.name(&channel)) return false;
    if (channel.empty()) return true;
    if (!in.skip(kChannelBytes)) past_the_end(name);
  }
}

// The bytes the reader takes for a value of this type and declared size.
std::uint64_t value_bytes(const std::string& type, std::uint32_t size) {
  for (const FixedType& fixed : kFixedTypes)
    if (type == fixed.name) return fixed.bytes;
  // An ID manifest's eight-byte length comes before the size - 4 bytes it declares.
  if (type == "idmanifest") return std::uint64_t{size} + 4;
  return size;
}

// One header's attributes up to its terminating zero byte. False when the header is empty (the
// end of a list of headers) or cannot be followed.
bool follow_header(HeaderReader& in, PartSizes* sizes) {
  std::string name;
  std::string type;
  bool any = false;
  while (in.name(&name) && !name.empty()) {
    std::uint32_t size = 0;
    if (!in.name(&type) || !in.u32(&size) || size > INT32_MAX) return false;
    any = true;
    if (type == "chlist") {
      if (!skip_channel_list(in, name)) return false;
      continue;
    }
    unsigned char value[16];
    if (name == "dataWindow" && type == "box2i") {
      if (!in.read(value, 16)) past_the_end(name);
      sizes->has_window = true;
      for (int i = 0; i < 4; ++i)
        sizes->window[i] = static_cast<std::int32_t>(little_endian(value + 4 * i));
    } else if (name == "tiles" && type == "tiledesc") {
      if (!in.read(value, 9)) past_the_end(name);
      sizes->tiled = true;
      sizes->tile[0] = little_endian(value);
      sizes->tile[1] = little_endian(value + 4);
    } else if (!in.skip(value_bytes(type, size))) {
      past_the_end(name);
    }
  }
  return any && name.empty();
}

void check_size(const char* what, std::int64_t width, std::int64_t height) {
  try {
    check_image_size(static_cast<std::uint64_t>(std::max<std::int64_t>(width, 0)),
                     static_cast<std::uint64_t>(std::max<std::int64_t>(height, 0)));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string(what) + ": " + e.what());
  }
}

void check_part(const PartSizes& part) {
  if (part.has_window)
    check_size("the data window", std::int64_t{part.window[2]} - part.window[0] + 1,
               std::int64_t{part.window[3]} - part.window[1] + 1);
  if (part.tiled) check_size("a tile", part.tile[0], part.tile[1]);
}

}  // namespace

void check_exr_headers(const std::string& path) {
  const File file(sys::open_file(path, "rb"));
  if (!file) throw std::runtime_error(std::strerror(errno));
  HeaderReader in(file.get());
  std::uint32_t magic = 0;
  std::uint32_t version = 0;
  if (!in.u32(&magic) || !in.u32(&version)) return;
  const bool multi_part = (version & kMultiPartFlag) != 0;
  std::vector<PartSizes> parts;
  do {
    parts.emplace_back();
  } while (follow_header(in, &parts.back()) && multi_part);
  for (const PartSizes& part : parts) check_part(part);
}

}  // namespace solvane::imageio
