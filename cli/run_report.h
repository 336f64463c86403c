// What the command tells about a run on stderr: --stats lines, the progress bar, the summary.
#pragma once

#include <mutex>
#include <string>

namespace solvane::cli {

// "stats: <output file> render <ms> ms, peak <MB> MB"
std::string stats_line(const std::string& output, double render_ms, double peak_mb);

// The closing line of a sequence: frames, seconds, frames per second, and failures if any.
std::string summary_line(long long frames, long long failed, double seconds);

// Serialises the lines that concurrent frames write to stderr and, when stderr is a terminal,
// keeps a progress bar below them.
class RunReporter {
 public:
  RunReporter(long long total, bool show_bar);
  // Writes one line (without its newline) above the bar.
  void line(const std::string& text);
  // Counts one finished frame and redraws the bar.
  void frame_done();
  // Removes the bar.
  void finish();

 private:
  void erase_bar();
  void draw_bar();

  std::mutex mutex_;
  long long total_;
  long long done_ = 0;
  bool show_bar_;
};

}  // namespace solvane::cli
