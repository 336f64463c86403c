/*
 * Keeps the format table and answers questions over it: an entry by its enum, by a file's first
 * bytes or by an output name's extension, the names joined into one phrase for error messages, and
 * a help paragraph per entry. Each lookup walks the table in order and returns the first entry
 * that matches, so the order of entries decides any tie.
 */
#include "image_format.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "image_codecs.h"
#include "system.h"

namespace solvane::imageio {
namespace {

std::string lower(std::string text) {
  // Each char goes through unsigned char, since std::tolower of a negative value other than EOF is
  // undefined.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool ends_with(const std::string& text, const std::string& end) {
  // The size test comes first so that the subtraction cannot wrap for a name shorter than the
  // extension.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "a, b or c".
std::string listing(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    // Three words give "a, b or c": the last joins with " or " and the others with ", ". One word
    // stands alone, and no words give an empty string.
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

std::string depth_list(const std::vector<int>& depths) {
  std::vector<std::string> words;
  for (int depth : depths) words.push_back(std::to_string(depth));
  return listing(words) + "-bit";
}

// Words of text on lines of at most kHelpWidth characters, each after `indent`.
std::string wrapped(const std::string& text, const std::string& indent) {
  constexpr size_t kHelpWidth = 96;
  std::string lines;
  std::string line = indent;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // A line that holds only the indent takes the next word whatever its length, so a word longer
    // than the width stands alone on its line rather than being split.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > kHelpWidth) {
      lines += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + word;
    start = end + 1;
  }
  // The last line is always added, so empty text still gives the indent and a newline.
  return lines + line + "\n";
}

}  // namespace

const std::vector<ImageFormatInfo>& image_formats() {
  // The TIFF signatures hold a zero byte, so each is built with its length, since a plain literal
  // would end at that byte. The PNG writer is wrapped in a lambda because a function pointer
  // cannot carry write_png's default encoding, so PNGs are written FAST.
  static const std::vector<ImageFormatInfo> kFormats = {
      {ImageFormat::PNG,
       "PNG",
       {std::string("\x89PNG\r\n\x1a\n", 8)},
       {".png"},
       "grey (1, 2, 4, 8, 16-bit), grey and alpha, RGB, RGBA or palette, interlaced or not; a "
       "tRNS chunk is alpha; gamma and colour chunks are ignored; 16-bit files give a 16-bit "
       "host, others 8-bit",
       {8, 16},
       png_write_settings,
       read_png,
       [](const std::string& path, const cv::Mat& bgra) { write_png(path, bgra); }},
      {ImageFormat::TIFF,
       "TIFF",
       {std::string("II*\0", 4), std::string("MM\0*", 4)},
       {".tif", ".tiff"},
       "8 or 16-bit integer or 32-bit float grey, grey and alpha, RGB or RGBA; strips or "
       "tiles, contiguous or separate planes, any compression libtiff decodes; associated or "
       "unassociated alpha, both kept as stored",
       {8, 16, 32},
       tiff_write_settings,
       read_tiff,
       write_tiff},
      {ImageFormat::EXR,
       "OpenEXR",
       {std::string("\x76\x2f\x31\x01", 4)},
       {".exr"},
       "half or float channels R, G, B, A or Y (grey), scanline or tiled, any compression; the "
       "display window is the frame and the data window is placed in it, transparent black "
       "around it",
       {32},
       exr_write_settings,
       read_exr,
       write_exr},
  };
  return kFormats;
}

const ImageFormatInfo& format_info(ImageFormat format) {
  for (const auto& info : image_formats())
    if (info.format == format) return info;
  throw std::invalid_argument("an image format missing from the table");
}

const ImageFormatInfo* format_by_signature(const std::string& head) {
  for (const auto& info : image_formats())
    for (const auto& signature : info.signatures)
      if (head.compare(0, signature.size(), signature) == 0) return &info;
  return nullptr;
}

const ImageFormatInfo* format_by_extension(const std::string& path) {
  // Only the name from sys::name_start on is lowered and tested, so "OUT.TIFF" gives "out.tiff",
  // which ends with ".tiff".
  const std::string name = lower(path.substr(sys::name_start(path)));
  for (const auto& info : image_formats())
    for (const auto& extension : info.extensions)
      if (ends_with(name, extension)) return &info;
  return nullptr;
}

std::string format_names() {
  std::vector<std::string> names;
  for (const auto& info : image_formats()) names.push_back(info.name);
  return listing(names);
}

std::string extension_names() {
  std::vector<std::string> names;
  for (const auto& info : image_formats())
    names.insert(names.end(), info.extensions.begin(), info.extensions.end());
  return listing(names);
}

std::string format_help() {
  std::string text;
  for (const auto& info : image_formats()) {
    std::vector<std::string> extensions(info.extensions.begin(), info.extensions.end());
    text +=
        std::string("  ") + info.name + " (" + listing(extensions) + ")\n" +
        wrapped(std::string("reads ") + info.reads, "    ") +
        wrapped("writes " + info.writes() + "; holds " + depth_list(info.write_depths) + " output",
                "    ");
  }
  return text;
}

}  // namespace solvane::imageio
