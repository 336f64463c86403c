/*
 * Formats the stats and summary lines of a render run and writes lines to stderr with a progress
 * bar kept below them. Each public RunReporter method takes the mutex before touching the count or
 * the bar, so lines from concurrent frames never interleave. erase_bar and draw_bar expect that
 * lock to be held already. After finish, show_bar_ is false, so later lines print with no bar
 * around them.
 */
#include "run_report.h"

#include <cstdio>

namespace solvane::cli {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

std::string stats_line(const std::string& output, double render_ms, double peak_mb) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " render %.1f ms, peak %.1f MB", render_ms, peak_mb);
  return "stats: " + output + numbers;
}

std::string summary_line(long long frames, long long failed, double seconds) {
  // A zero elapsed time gives a rate of 0 instead of dividing by zero; 10 frames in 4 s give 2.50
  // frames/s.
  const double rate = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
  char text[128];
  std::snprintf(text, sizeof text, "%lld frames in %.2f s, %.2f frames/s", frames, seconds, rate);
  std::string line = text;
  if (failed > 0) line += ", " + std::to_string(failed) + " failed";
  return line;
}

RunReporter::RunReporter(long long total, bool show_bar) : total_(total), show_bar_(show_bar) {
  std::lock_guard<std::mutex> lock(mutex_);
  draw_bar();
}

void RunReporter::line(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  erase_bar();
  std::fprintf(stderr, "%s\n", text.c_str());
  draw_bar();
}

void RunReporter::frame_done() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++done_;
  draw_bar();
}

void RunReporter::finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  erase_bar();
  show_bar_ = false;
}

void RunReporter::erase_bar() {
  // A carriage return followed by the terminal's erase-to-end-of-line sequence clears the bar so
  // that a line can take its place.
  if (show_bar_) std::fprintf(stderr, "\r\033[K");
}

void RunReporter::draw_bar() {
  if (!show_bar_) return;
  // For example, 3 of 10 frames done fills 3 * 30 / 10 = 9 of the 30 cells; a total of 0 shows a
  // full bar.
  const int filled = total_ > 0 ? static_cast<int>(done_ * kBarWidth / total_) : kBarWidth;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kBarWidth, '.');
  // There is no newline, so the next carriage return redraws over the same terminal line.
  std::fprintf(stderr, "\r[%s] %lld/%lld", bar.c_str(), done_, total_);
  std::fflush(stderr);
}

}  // namespace solvane::cli
