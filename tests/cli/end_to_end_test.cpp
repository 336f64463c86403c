// The solvane binary run as a process on small files, against the engine's own result for the
// same settings; sequences with a failing frame; and every way a command line is refused.
//
// The expected image is made here from the same host frame: the engine (linked directly, with
// heap memory) renders it, and this file's own small conversions turn host values into file
// values. The 16-bit input is written from host values, so the command's file-to-host
// conversion must bring back exactly those values for the results to match.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <regex>

#include "gradation.h"
#include "image_file.h"
#include "image_fixtures.h"
#include "param_records.h"
#include "render_oracle.h"
#include "run_process.h"
#include "solvane_version.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;

// Every parameter as the command line sets it (the effect's defaults unless a case changes
// them), and the preview factor.
struct Settings {
  // Starts from the effect's defaults, so each case below states only the fields it changes;
  // cli_args spells out every field, so the binary and the engine get the same record.
  GradationInfo record = test::effect_defaults();
  // Sent as --downsample and used as the denominator of the engine's downsample ratio; 2 renders
  // at 1/2 in both axes.
  int downsample = 1;
};

// Every parameter spelled out, popups by their words.
std::vector<std::string> cli_args(const Settings& s) {
  // The parameter flags come first and --downsample is appended, so the command line always
  // carries the preview factor, even when it is 1.
  std::vector<std::string> args = test::command_line_args(s.record);
  args.insert(args.end(), {"--downsample", std::to_string(s.downsample)});
  return args;
}

// Wraps the Mat's own buffer without copying, so the engine writes straight into the Mat and the
// Mat must outlive the returned world; rowbytes comes from step, so padded rows still address
// correctly.
PF_EffectWorld world_over(cv::Mat& frame) {
  PF_EffectWorld world = {};
  // Only 16-bit frames are flagged deep; 8-bit and float both get 0, so float is told apart by the
  // depth passed to oracle_render, not by this flag.
  world.world_flags = frame.depth() == CV_16U ? PF_WorldFlag_DEEP : 0;
  world.data = frame.data;
  world.rowbytes = static_cast<A_long>(frame.step);
  world.width = frame.cols;
  world.height = frame.rows;
  world.extent_hint = {0, 0, frame.cols, frame.rows};
  return world;
}

// The engine's result for a host frame (alpha, red, green, blue) at its own depth.
cv::Mat engine_render(cv::Mat input, const Settings& s) {
  // Zeroed first, so any pixel the engine leaves unwritten compares as 0 and not as leftover
  // memory.
  cv::Mat output(input.size(), input.type(), cv::Scalar::all(0));
  PF_EffectWorld in_world = world_over(input);
  PF_EffectWorld out_world = world_over(output);
  PF_InData in_data = {};
  // The ratio is 1/downsample, the same for both axes.
  in_data.downsample_x = {1, static_cast<A_u_long>(s.downsample)};
  in_data.downsample_y = in_data.downsample_x;
  // Maps the Mat depth to the bit depth the oracle expects: CV_8U gives 8, CV_16U gives 16, and
  // anything else (here only CV_32F) gives 32.
  const A_long depth = input.depth() == CV_8U ? 8 : input.depth() == CV_16U ? 16 : 32;
  test::oracle_render(depth, s.record, {&in_world, &out_world, &in_data});
  return output;
}

// Host values to file values (blue, green, red, alpha): 16-bit h becomes
// min(65535, round(h * 65535 / 32768)); 8-bit and float stay as they are.
cv::Mat to_file(const cv::Mat& host) {
  // A clone, so the caller's host frame, which engine_render may still use, is not rescaled in
  // place.
  cv::Mat values = host.clone();
  if (host.depth() == CV_16U)
    values.forEach<cv::Vec4w>([](cv::Vec4w& p, const int*) {
      for (int c = 0; c < 4; ++c)
        p[c] = static_cast<ushort>(std::min(65535.0, std::round(p[c] * 65535.0 / 32768.0)));
    });
  cv::Mat bgra(host.size(), host.type());
  // mixChannels pairs are (source, destination): alpha 0 goes to 3, red 1 to 2, green 2 to 1, blue
  // 3 to 0.
  const int reverse[] = {0, 3, 1, 2, 2, 1, 3, 0};  // alpha,red,green,blue -> blue,green,red,alpha
  cv::mixChannels(&values, 1, &bgra, 1, reverse, 4);
  return bgra;
}

// A host frame with a hard-edged shape, a soft-edged one, clear corners and varied colour.
cv::Mat host_frame(int depth, cv::Size size = {48, 36}) {
  // Starts as unit-range colour in every channel; channel 0 is then replaced by the shaped alpha.
  cv::Mat unit(size, CV_32FC4, cv::Scalar::all(0));
  // A fixed seed, so every call at a given depth yields the same frame, which the depth-override
  // and sequence tests rely on when they compare separate renders.
  cv::RNG rng(7);
  rng.fill(unit, cv::RNG::UNIFORM, 0.0, 1.0);
  cv::Mat alpha(size, CV_32F, cv::Scalar(0));
  // The hard-edged shape: a filled rectangle at x 6, y 5, 16 wide and 20 high, alpha exactly 1
  // inside and 0 outside.
  cv::rectangle(alpha, {6, 5, 16, 20}, cv::Scalar(1), cv::FILLED);
  cv::Mat soft(size, CV_32F, cv::Scalar(0));
  cv::circle(soft, {34, 20}, 9, cv::Scalar(1), cv::FILLED);
  // Blurring the filled circle (centre 34,20, radius 9) with sigma 2 gives the soft-edged shape
  // its ramp of partial alpha; the corners stay clear because both shapes lie away from them.
  cv::GaussianBlur(soft, soft, {0, 0}, 2.0);
  // The per-pixel max merges both shapes into one alpha.
  alpha = cv::max(alpha, soft);
  cv::Mat channels[4];
  cv::split(unit, channels);
  channels[0] = alpha;
  cv::merge(channels, 4, unit);
  // Full scale per host depth: 255 for 8-bit, 32768 for 16-bit (the host's 16-bit white), 1 for
  // float; convertTo multiplies by it, so a unit value of 0.5 becomes 128 in 8-bit and 16384 in
  // 16-bit.
  const double full = depth == CV_8U ? 255.0 : depth == CV_16U ? 32768.0 : 1.0;
  cv::Mat frame;
  unit.convertTo(frame, depth, full);
  return frame;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id and test name, so concurrent test processes and successive tests never
    // share a directory; any leftover from an earlier run is removed before use.
    dir_ = fs::temp_directory_path() /
           ("solvane_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // The binary runs with the scratch directory as its working directory, so anything it writes by
  // a relative name lands where entries() looks.
  testing::ProcessResult solvane(const std::vector<std::string>& args) const {
    return testing::run_process(SOLVANE_CLI, args, dir_.string());
  }

  void write(const std::string& name, const cv::Mat& file_image) const {
    testing::write_test_image(path(name), file_image);
  }

  // Top-level names only; comparing two snapshots proves a run created or removed no file.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
    return names;
  }

  fs::path dir_;
};

struct RenderCase {
  const char* name;
  int file_depth;
  const char* input;
  const char* output;
  Settings settings;
};

// Each case writes a host frame as a file, renders it through the binary, and demands a bit-exact
// match with the engine's own render of that same host frame converted to file values.
TEST_F(EndToEnd, MatchesTheEngineAtEveryDepth) {
  Settings inside_linear;
  inside_linear.record.inside_threshold = 6;
  Settings outside_sphere_layer;
  outside_sphere_layer.record.in_out = IN_OUT_OUTSIDE;
  outside_sphere_layer.record.outside_threshold = 9;
  outside_sphere_layer.record.interpolation = INTERP_SPHERE;
  outside_sphere_layer.record.render_mode = RENDER_MODE_LAYER;
  Settings both_power_bg_gaussian;
  GradationInfo& bpbg = both_power_bg_gaussian.record;
  bpbg.in_out = IN_OUT_BOTH;
  bpbg.inside_threshold = 5;
  bpbg.outside_threshold = 7;
  bpbg.interpolation = INTERP_POWER;
  bpbg.power = 2.5f;
  bpbg.use_bg_color = true;
  bpbg.bg_color = test::to_float({255, 16, 32, 200});
  bpbg.gradation_color = test::to_float({255, 250, 200, 0});
  bpbg.blur_mode = BLUR_BLUR;
  bpbg.blur_size = 5;
  Settings constant_inverted;
  constant_inverted.record.interpolation = INTERP_CONSTANT;
  constant_inverted.record.inside_threshold = 4;
  constant_inverted.record.invert = true;
  Settings both_box_layer;
  both_box_layer.record.in_out = IN_OUT_BOTH;
  both_box_layer.record.inside_threshold = 8;
  both_box_layer.record.outside_threshold = 8;
  both_box_layer.record.blur_mode = BLUR_NO_SCALE;
  both_box_layer.record.blur_size = 4;
  both_box_layer.record.render_mode = RENDER_MODE_LAYER;
  // A copy of the Gaussian-blur case with only the preview factor changed, so any difference comes
  // from downsampling.
  Settings preview_half = both_power_bg_gaussian;
  preview_half.downsample = 2;

  // Covers every host depth, a format change on output at each kind (PNG to TIFF, TIFF to
  // OpenEXR), and a preview factor.
  const RenderCase cases[] = {
      {"8-bit PNG", CV_8U, "in.png", "out.png", inside_linear},
      {"8-bit PNG to TIFF", CV_8U, "in.png", "out.tif", outside_sphere_layer},
      {"16-bit PNG", CV_16U, "in.png", "out.png", both_power_bg_gaussian},
      {"16-bit TIFF", CV_16U, "in.tiff", "out.tiff", constant_inverted},
      {"float OpenEXR", CV_32F, "in.exr", "out.exr", both_box_layer},
      {"float TIFF", CV_32F, "in.tif", "out.exr", both_power_bg_gaussian},
      {"16-bit preview at 1/2", CV_16U, "in.png", "out.png", preview_half},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const cv::Mat input = host_frame(c.file_depth);
    // The input file holds file values, so the command must convert it back to exactly this host
    // frame for the comparison to hold.
    write(c.input, to_file(input));
    std::vector<std::string> args = {"render", path(c.input), path(c.output)};
    for (const auto& arg : cli_args(c.settings)) args.push_back(arg);
    const auto run = solvane(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const cv::Mat written = imageio::read_image(path(c.output));
    const cv::Mat expected = to_file(engine_render(input, c.settings));
    ASSERT_EQ(written.type(), expected.type());
    // An infinity norm of 0 means no channel of any pixel differs.
    EXPECT_EQ(cv::norm(written, expected, cv::NORM_INF), 0.0);
    // Removed, so a later case writing the same name cannot pass by reading this case's output.
    fs::remove(path(c.output));
  }
}

TEST_F(EndToEnd, DepthOverrideRescalesTheInput) {
  struct Case {
    const char* depth;
    const char* output;
    int host_depth;
    double scale;  // 8-bit file value to host value
  };
  // Scale from an 8-bit file value to a host value: 255 becomes 32768 at 16 bits, 128 becomes
  // 16447.06 and rounds to 16447; for float, 255 becomes 1.0.
  const Case cases[] = {{"16", "out16.png", CV_16U, 32768.0 / 255.0},
                        {"32", "out32.exr", CV_32F, 1.0 / 255.0}};
  const cv::Mat input8 = host_frame(CV_8U);
  write("in.png", to_file(input8));
  Settings settings;
  settings.record.in_out = IN_OUT_BOTH;
  settings.record.inside_threshold = settings.record.outside_threshold = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    std::vector<std::string> args = {"render", path("in.png"), path(c.output), "--depth", c.depth};
    for (const auto& arg : cli_args(settings)) args.push_back(arg);
    const auto run = solvane(args);
    ASSERT_EQ(run.status, 0) << run.err;
    cv::Mat host_input;
    // The expected host input is built by this rescaling, so the test holds only if the command
    // converts the 8-bit file with the same scale and rounding.
    input8.convertTo(host_input, c.host_depth, c.scale);  // rounds to nearest
    const cv::Mat expected = to_file(engine_render(host_input, settings));
    const cv::Mat written = imageio::read_image(path(c.output));
    ASSERT_EQ(written.type(), expected.type());
    EXPECT_EQ(cv::norm(written, expected, cv::NORM_INF), 0.0);
  }
}

TEST_F(EndToEnd, RgbAndGreyInputsGetFullAlpha) {
  // A grey file is an opaque layer: a uniform mask, the same as its RGBA form with full alpha.
  cv::Mat grey(20, 24, CV_8UC1, cv::Scalar(90));
  // The same grey value with alpha 255, whose output serves as the reference for the grey and RGB
  // inputs.
  cv::Mat bgra(20, 24, CV_8UC4, cv::Scalar(90, 90, 90, 255));
  write("grey.png", grey);
  write("rgb.png", cv::Mat(20, 24, CV_8UC3, cv::Scalar(90, 90, 90)));
  write("rgba.png", bgra);
  for (const char* name : {"grey.png", "rgb.png", "rgba.png"})
    ASSERT_EQ(solvane({"render", path(name), path(std::string("out_") + name)}).status, 0) << name;
  const cv::Mat reference = imageio::read_image(path("out_rgba.png"));
  for (const char* name : {"out_grey.png", "out_rgb.png"})
    EXPECT_EQ(cv::norm(imageio::read_image(path(name)), reference, cv::NORM_INF), 0.0) << name;
}

// A #### pattern over frames 1 to 3 with frame 2 absent: the run must go on to frame 3, report
// frame 2, end with status 1, and leave no output for the missing frame.
TEST_F(EndToEnd, SequenceGoesOnPastAFailingFrame) {
  const cv::Mat file = to_file(host_frame(CV_8U));
  write("seq_0001.png", file);
  write("seq_0003.png", file);  // frame 2 is missing
  const auto run = solvane({"render", path("seq_####.png"), path("out_####.png"), "--frames", "1-3",
                            "--jobs", "2", "--in-out", "both", "--stats"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("frame 2 failed: cannot read '" + path("seq_0002.png") + "'"),
            std::string::npos)
      << run.err;
  // The summary is the last line of stderr, counting all three frames and the one failure.
  EXPECT_TRUE(std::regex_search(
      run.err, std::regex("\n3 frames in [0-9.]+ s, [0-9.]+ frames/s, 1 failed\n$")))
      << run.err;
  for (const char* frame : {"out_0001.png", "out_0003.png"})
    EXPECT_NE(run.err.find("stats: " + path(frame) + " render "), std::string::npos) << run.err;
  // Exactly the two inputs and two outputs, so a failed frame leaves no partial file.
  EXPECT_EQ(entries(), (std::set<std::string>{"seq_0001.png", "seq_0003.png", "out_0001.png",
                                              "out_0003.png"}));
  // Each rendered frame is what a single render of that file gives.
  ASSERT_EQ(
      solvane({"render", path("seq_0001.png"), path("single.png"), "--in-out", "both"}).status, 0);
  const cv::Mat single = imageio::read_image(path("single.png"));
  for (const char* frame : {"out_0001.png", "out_0003.png"})
    EXPECT_EQ(cv::norm(imageio::read_image(path(frame)), single, cv::NORM_INF), 0.0);
}

TEST_F(EndToEnd, StatsLineForOneFrame) {
  write("in.png", to_file(host_frame(CV_8U)));
  const auto run = solvane({"render", path("in.png"), path("out.png"), "--stats"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole stderr must be one stats line: render time and peak memory, each with exactly one
  // decimal.
  EXPECT_TRUE(
      std::regex_match(run.err, std::regex("stats: " + path("out.png") +
                                           " render [0-9]+\\.[0-9] ms, peak [0-9]+\\.[0-9] MB\n")))
      << run.err;
}

TEST_F(EndToEnd, RefusedCommandLinesWriteNothing) {
  write("in.png", to_file(host_frame(CV_8U)));
  write("in.exr", to_file(host_frame(CV_32F)));
  // Its bytes are those of no accepted format, so the refusal comes from the file's contents, not
  // its extension.
  std::ofstream(path("in.bmp"), std::ios::binary)
      << std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18) << std::string(52, '\0');
  // Snapshot taken after all inputs exist; every refused run must leave the directory exactly like
  // this.
  const std::set<std::string> inputs = entries();
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  const Case cases[] = {
      {{"render", path("missing.png"), path("out.png")}, "No such file"},
      {{"render", path("in.bmp"), path("out.png")}, "not a PNG, TIFF or OpenEXR file"},
      {{"render", path("in.png"), path("out.jpg")}, "unsupported output format"},
      {{"render", path("in.png"), path("out.png"), "--inside-threshold", "1001"},
       "--inside-threshold: '1001' is outside the valid range of \"Inside Threshold\""},
      {{"render", path("in.png"), path("out.png"), "--power", "0"}, "--power: '0' is outside"},
      {{"render", path("in.png"), path("out.png"), "--in-out", "middle"},
       "--in-out: unknown choice 'middle'"},
      {{"render", path("in.png"), path("out.png"), "--blur-mode", "9"}, "unknown choice '9'"},
      {{"render", path("in.exr"), path("out.png")}, "PNG cannot hold 32-bit output"},
      {{"render", path("in.png"), path("out.exr")}, "OpenEXR cannot hold 8-bit output"},
      {{"render", path("in.png"), path("out.png"), "--depth", "12"}, "--depth"},
      {{"render", path("in.png"), path("out.png"), "--downsample", "0"}, "--downsample"},
      {{"render", path("in.png"), path("no/dir/out.png")}, "No such file"},
      {{"render", path("in.png")}, "needs INPUT and OUTPUT"},
      {{"render", path("in_#.png"), path("out.png"), "--frames", "1-2"}, "OUTPUT has none"},
      {{"render", path("in_#.png"), path("out_#.png")}, "needs --frames"},
      {{"render", path("in.png"), path("out.png"), "--frames", "1-2"}, "--frames needs"},
      {{"render", path("in.png"), path("out.png"), "--plugin", path("none.so")},
       "cannot load the plug-in"},
      {{"render", path("in.png"), path("out.png"), "--fast"}, "unknown option '--fast'"},
      {{"params", "--gradation-color", "red"}, "not a colour"},
      {{"about", "--invert"}, "unknown option '--invert'"},
      {{"paint"}, "unknown command 'paint'"},
      {{}, "no command given"},
  };
  // Each refusal gives status 2, exactly one stderr line starting with "solvane: " and containing
  // the case's text, nothing on stdout, and no new or removed file.
  for (const Case& c : cases) {
    const auto run = solvane(c.args);
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("solvane: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(entries(), inputs);
  }
}

// An error code returned by the plug-in gives status 1 rather than the 2 of a refused command
// line, with one fixed message and no output file.
TEST_F(EndToEnd, PluginErrorCodeGivesStatusOneAndNoFile) {
  write("in.png", to_file(host_frame(CV_8U)));
  const auto run = solvane({"render", path("in.png"), path("out.png"), "--plugin", FAILING_PLUGIN});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "solvane: rendering '" + path("in.png") + "' failed with plug-in error 4\n");
  EXPECT_FALSE(fs::exists(path("out.png")));
}

TEST_F(EndToEnd, AboutHelpAndVersion) {
  const auto about = solvane({"about"});
  EXPECT_EQ(about.status, 0);
  // The about text is built from the version numbers, so it stays valid when they change.
  EXPECT_EQ(about.out, "Solvane v" + std::to_string(SOLVANE_VERSION_MAJOR) + "." +
                           std::to_string(SOLVANE_VERSION_MINOR) +
                           "\nGenerate color gradation using distance transform.\n");
  struct Case {
    std::vector<std::string> args;
    const char* starts;
  };
  const Case cases[] = {{{"--help"}, "Usage: solvane COMMAND"},
                        {{"render", "--help"}, "Usage: solvane render INPUT OUTPUT"},
                        {{"params", "--help"}, "Usage: solvane params"},
                        {{"about", "--help"}, "Usage: solvane about"},
                        {{"--version"}, "solvane " SOLVANE_VERSION "\n"}};
  // Help and version print to stdout with status 0; only the start of each output is checked.
  for (const Case& c : cases) {
    const auto run = solvane(c.args);
    EXPECT_EQ(run.status, 0) << c.starts;
    EXPECT_EQ(run.out.rfind(c.starts, 0), 0u) << run.out;
  }
}

// Each case lists, in index order, the parameters the JSON marks disabled for those options; the
// options in the second case disable a different set from the defaults.
TEST_F(EndToEnd, ParamsShowRegistrationAndDisabledState) {
  struct Case {
    std::vector<std::string> options;
    std::vector<const char*> disabled;  // parameter names, in index order
  };
  const Case cases[] = {
      {{}, {"Outside Threshold", "BG Color ", "Power", "Blur Size"}},
      {{"--in-out", "outside", "--render-mode", "layer", "--use-bg-color", "--interpolation", "4",
        "--blur-mode", "box"},
       {"Inside Threshold", "Gradation Color"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"params", "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = solvane(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> disabled;
    // Relies on each parameter's object sitting on one line with its name before its disabled
    // field; a line without "disabled": true does not match.
    const std::regex object("\"name\": \"([^\"]*)\"[^\n]*\"disabled\": true");
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), object);
         it != std::sregex_iterator(); ++it)
      disabled.push_back((*it)[1]);
    EXPECT_EQ(disabled, std::vector<std::string>(c.disabled.begin(), c.disabled.end())) << run.out;
  }
  // The colour given as 10AB0f is expected back as 10AB0F, and the Power line must show the set
  // value 2.5 beside its default, ranges and flags.
  const auto run = solvane({"params", "--json", "--power", "2.5", "--bg-color", "10AB0f"});
  for (const char* part :
       {"{\"index\": 10, \"id\": 10, \"name\": \"Power\", \"type\": \"float_slider\", \"value\": "
        "2.5, \"default\": 1, \"valid_min\": 0.01, \"valid_max\": 5, \"slider_min\": 0.01, "
        "\"slider_max\": 5, \"flags\": 32,",
        "\"name\": \"BG Color \", \"type\": \"color\", \"value\": \"10AB0F\", \"default\": "
        "\"000000\""})
    EXPECT_NE(run.out.find(part), std::string::npos) << run.out;
}

}  // namespace
}  // namespace solvane
