// solvane about: the plug-in's About text.
#include <algorithm>
#include <cstdio>

#include "cli_error.h"
#include "command_line.h"
#include "command_options.h"
#include "commands.h"
#include "plugin_location.h"
#include "plugin_session.h"

namespace solvane::cli {

int run_about(const std::vector<std::string>& args) {
  const CommandLine line = parse_command_line("about", args, about_options(), false);
  if (line.help) {
    std::printf("%s", about_help().c_str());
    return EXIT_OK;
  }
  if (!line.positionals.empty())
    throw UsageError("about: unexpected argument '" + line.positionals.front() + "'");
  PluginSession session(plugin_path(line));
  std::string text;
  if (const PF_Err err = session.host().about(&text)) throw PluginError("About", err);
  // The host breaks the About text at its carriage return; a terminal needs a newline there.
  std::replace(text.begin(), text.end(), '\r', '\n');
  std::printf("%s\n", text.c_str());
  return EXIT_OK;
}

}  // namespace solvane::cli
