// solvane_docgen: the manual page and the bash completion of the solvane command, made when it
// is built from the tables and help texts the command itself uses.
//
//   solvane_docgen man DATE OUT        solvane.1 for the release of DATE (YYYY-MM-DD)
//   solvane_docgen bash-completion OUT
#include <cstdio>
#include <exception>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>

#include "atomic_file.h"
#include "bash_completion.h"
#include "command_reference.h"
#include "man_page.h"
#include "solvane_version.h"

namespace {

int usage() {
  std::fputs(
      "usage: solvane_docgen man DATE OUT\n"
      "       solvane_docgen bash-completion OUT\n",
      stderr);
  return 2;
}

// Written whole or not at all, so that a failed run leaves no page the build would take as made.
void write(const std::string& path, const std::string& text) {
  solvane::sys::write_file_atomically(path, [&](const std::string& temp_path) {
    std::ofstream out(temp_path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temp_path);
  });
}

bool is_date(const std::string& text) {
  return std::regex_match(text, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}"));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    const solvane::docgen::CommandReference reference = solvane::docgen::command_reference();
    if (mode == "man" && argc == 4 && is_date(argv[2]))
      write(argv[3], solvane::docgen::man_page(reference, SOLVANE_VERSION, argv[2]));
    else if (mode == "bash-completion" && argc == 3)
      write(argv[2], solvane::docgen::bash_completion(reference));
    else
      return usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "solvane_docgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
