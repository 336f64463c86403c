// The command's file handling with Windows paths, run under Wine: drive letters and backslashes
// in format and sequence names, the output folder check, and replacing an existing output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "atomic_file.h"
#include "frame_pattern.h"
#include "image_file.h"
#include "image_format.h"
#include "system_error.h"

namespace solvane::cli {
namespace {

namespace fs = std::filesystem;

// A '.', ':' or '\' must not be taken for part of the file name, nor a folder's extension for
// the file's.
TEST(WindowsPaths, FormatsAndFramesOfDrivePaths) {
  struct Case {
    const char* path;
    const char* format;   // nullptr: none
    const char* frame_7;  // nullptr: no run of '#'
  };
  const Case cases[] = {
      {"C:\\frames\\shot.####.png", "PNG", "C:\\frames\\shot.0007.png"},
      {"C:\\frames.tif\\shot_##.EXR", "OpenEXR", "C:\\frames.tif\\shot_07.EXR"},
      {"D:shot#.tiff", "TIFF", "D:shot7.tiff"},
      {"Z:\\out.png\\shot", nullptr, nullptr},
      {"C:.exr\\f", nullptr, nullptr},
      {"\\\\server\\share\\a.b\\c.tif", "TIFF", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const imageio::ImageFormatInfo* info = imageio::format_by_extension(c.path);
    EXPECT_STREQ(info ? info->name : nullptr, c.format);
    const HashRun run = find_hash_run(c.path);
    ASSERT_EQ(run.present(), c.frame_7 != nullptr);
    if (run.present()) {
      EXPECT_EQ(frame_path(c.path, run, 7), c.frame_7);
    }
  }
}

class WindowsOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("solvane-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A path with a drive letter and backslashes, as a Windows user writes it.
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void put(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  size_t files() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {}));
  }

  fs::path folder_;
};

TEST_F(WindowsOutput, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  const std::string target = path("frame.png");
  ASSERT_EQ(target.find('/'), std::string::npos) << target;
  ASSERT_EQ(target[1], ':') << target;
  put(target, "old");
  sys::write_file_atomically(target, [&](const std::string& temp) {
    EXPECT_EQ(fs::path(temp).parent_path(), folder_) << temp;
    put(temp, "new");
  });
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(files(), 1u);
}

TEST_F(WindowsOutput, AFailedWriteKeepsTheOldFile) {
  const std::string target = path("frame.tif");
  put(target, "old");
  EXPECT_THROW(sys::write_file_atomically(target,
                                          [](const std::string& temp) {
                                            put(temp, "half");
                                            throw std::runtime_error("disk full");
                                          }),
               sys::SystemError);
  EXPECT_EQ(contents(target), "old");
  EXPECT_EQ(files(), 1u);
}

TEST_F(WindowsOutput, OutputFolderMustExist) {
  put(path("plain"), "x");
  EXPECT_NO_THROW(sys::check_output_folder(path("out.png")));
  EXPECT_NO_THROW(sys::check_output_folder(folder_.root_name().string() + "\\out.png"));
  EXPECT_THROW(sys::check_output_folder(path("missing\\out.png")), sys::SystemError);
  EXPECT_THROW(sys::check_output_folder(path("plain\\out.png")), sys::SystemError);
}

// Paths are UTF-8 inside the command: each library must open a name outside the active code
// page (Wine's is 1252) by its wide form.
TEST_F(WindowsOutput, ImageFilesWithNamesOutsideTheCodePage) {
  struct Case {
    const char* name;
    int type;
  };
  for (const Case& c : {Case{"r\xc3\xa9gion \xe6\x97\xa5\xe6\x9c\xac.png", CV_8UC4},
                        Case{"\xce\xb1\xce\xb2.tif", CV_16UC4},
                        Case{"\xd0\xba\xd0\xb0\xd0\xb4\xd1\x80.exr", CV_32FC4}}) {
    SCOPED_TRACE(c.name);
    cv::Mat image(3, 5, c.type);
    cv::randu(image, 0, 200);
    const std::string file = path(c.name);
    imageio::write_image(file, image);
    EXPECT_TRUE(fs::exists(fs::u8path(file)));
    const cv::Mat back = imageio::read_image(file);
    ASSERT_EQ(back.type(), image.type());
    EXPECT_EQ(cv::norm(back, image, cv::NORM_INF), 0.0);
  }
  EXPECT_EQ(files(), 3u);
}

}  // namespace
}  // namespace solvane::cli
