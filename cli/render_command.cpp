// solvane render: one frame, or a numbered sequence rendered frames in parallel.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "atomic_file.h"
#include "cli_error.h"
#include "command_line.h"
#include "commands.h"
#include "frame_pattern.h"
#include "host_pixels.h"
#include "image_file.h"
#include "plugin_location.h"
#include "plugin_session.h"
#include "run_report.h"
#include "subcommands.h"
#include "system.h"

namespace solvane::cli {
namespace {

// The largest preview reduction and frame concurrency the command accepts.
constexpr long long kMaxDownsample = 1024;
constexpr long long kMaxJobs = 256;

struct RenderSettings {
  std::string input;
  std::string output;
  std::optional<int> depth;  // overrides the depth the input file implies
  int downsample = 1;
  bool stats = false;
  HashRun input_run;
  HashRun output_run;
  FrameRange frames;
  int jobs = 1;
  bool sequence() const { return input_run.present(); }
};

// The runs of '#' in INPUT and OUTPUT and the frame range: both runs or neither, and a range
// exactly when there are runs.
void read_sequence(const CommandLine& line, RenderSettings& settings) {
  settings.input_run = find_hash_run(settings.input);
  settings.output_run = find_hash_run(settings.output);
  if (settings.output_run.present() && !settings.input_run.present())
    throw UsageError("render: OUTPUT has a run of '#' but INPUT has none");
  if (settings.input_run.present() && !settings.output_run.present())
    throw UsageError(
        "render: INPUT has a run of '#' but OUTPUT has none, so every frame would "
        "overwrite one file");
  if (settings.sequence() && !line.has("--frames"))
    throw UsageError("render: a sequence needs --frames A-B");
  if (!settings.sequence() && line.has("--frames"))
    throw UsageError("render: --frames needs INPUT and OUTPUT with a run of '#'");
  if (settings.sequence()) settings.frames = parse_frame_range(line.value_or("--frames", ""));
}

RenderSettings read_settings(const CommandLine& line) {
  if (line.positionals.size() != 2)
    throw UsageError("render: needs INPUT and OUTPUT (see solvane render --help)");
  RenderSettings settings;
  settings.input = line.positionals[0];
  settings.output = line.positionals[1];
  if (line.has("--depth")) {
    const std::string depth = line.value_or("--depth", "");
    if (depth != "8" && depth != "16" && depth != "32")
      throw UsageError("--depth: '" + depth + "' is not 8, 16 or 32");
    settings.depth = std::stoi(depth);
  }
  settings.downsample = static_cast<int>(
      parse_count("--downsample", line.value_or("--downsample", "1"), 1, kMaxDownsample));
  settings.stats = line.has("--stats");
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  settings.jobs = static_cast<int>(
      parse_count("--jobs", line.value_or("--jobs", std::to_string(cores)), 1, kMaxJobs));
  read_sequence(line, settings);
  imageio::output_format(settings.output);  // refuse an unknown extension before anything runs
  return settings;
}

// The input file as the frame's layer. The decoded file goes back to the host's pool before the
// render, where the render's output finds it.
minihost::Image read_layer(const PluginSession& session, const RenderSettings& settings,
                           const std::string& input, const std::string& output) {
  const cv::Mat file = imageio::read_image(input);
  const int depth = settings.depth.value_or(imageio::natural_host_depth(file.depth()));
  imageio::check_format_holds(output, imageio::output_format(output), depth);
  minihost::Image layer(depth, file.cols, file.rows, 0, session.frame_pool());
  imageio::file_to_host(file, host_view(layer));
  return layer;
}

// Reads, renders and writes one frame; raises on any failure, leaving the output untouched.
void render_frame(PluginSession& session, const RenderSettings& settings, const std::string& input,
                  const std::string& output, RunReporter& reporter) {
  sys::check_output_folder(output);
  const minihost::Image layer = read_layer(session, settings, input, output);
  RenderedFrame rendered = session.render(layer, settings.downsample, input);
  imageio::write_image(output, imageio::host_to_file(host_view(rendered.output)));
  if (settings.stats)
    reporter.line(stats_line(output, rendered.render_ms, sys::peak_resident_mb()));
}

int render_one(PluginSession& session, const RenderSettings& settings) {
  RunReporter reporter(1, false);
  render_frame(session, settings, settings.input, settings.output, reporter);
  return EXIT_OK;
}

// Every frame runs through its own render command, as the host's multi-frame rendering does; a
// failing frame is reported and the others go on.
int render_sequence(PluginSession& session, const RenderSettings& settings) {
  const long long total = settings.frames.count();
  RunReporter reporter(total, sys::stderr_is_terminal());
  std::atomic<long long> next{0};
  std::atomic<long long> failed{0};
  auto worker = [&] {
    for (long long i = next++; i < total; i = next++) {
      const long long frame = settings.frames.first + i;
      const std::string input = frame_path(settings.input, settings.input_run, frame);
      const std::string output = frame_path(settings.output, settings.output_run, frame);
      try {
        render_frame(session, settings, input, output, reporter);
      } catch (const std::exception& e) {
        ++failed;
        reporter.line("solvane: frame " + std::to_string(frame) + " failed: " + e.what());
      }
      reporter.frame_done();
    }
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  const long long workers = std::min<long long>(settings.jobs, total);
  for (long long t = 0; t < workers; ++t) threads.emplace_back(worker);
  for (auto& thread : threads) thread.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  reporter.finish();
  std::fprintf(stderr, "%s\n", summary_line(total, failed, seconds).c_str());
  return failed > 0 ? EXIT_PLUGIN_ERROR : EXIT_OK;
}

}  // namespace

int run_render(const std::vector<std::string>& args) {
  const CommandLine line = parse_subcommand("render", args);
  if (line.help) {
    std::fputs(subcommand_help("render").c_str(), stdout);
    return EXIT_OK;
  }
  const RenderSettings settings = read_settings(line);
  // Before the plug-in's and the frames' threads start, which must leave stop requests alone.
  sys::remove_unfinished_files_when_stopped();
  PluginSession session(plugin_path(line));
  session.apply(line.params);
  return settings.sequence() ? render_sequence(session, settings) : render_one(session, settings);
}

}  // namespace solvane::cli
