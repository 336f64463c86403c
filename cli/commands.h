// The subcommands. Each takes the words after its name and returns the exit status; failures
// are raised as UsageError or PluginError and turned into a status by main.
#pragma once

#include <string>
#include <vector>

namespace solvane::cli {

int run_render(const std::vector<std::string>& args);
int run_params(const std::vector<std::string>& args);
int run_about(const std::vector<std::string>& args);

// The help texts, printed on stdout for --help.
extern const char* const kMainHelp;
extern const char* const kParamsHelp;
extern const char* const kAboutHelp;

// render --help, before the parameter options.
std::string render_help();

// The parameter options and their value forms, one per line, for the help texts.
std::string param_option_help();

// What `solvane COMMAND --help` prints for each subcommand.
std::string subcommand_help(const std::string& command);

}  // namespace solvane::cli
