// The subcommands. Each takes the words after its name and returns the exit status; failures
// are raised and turned into a status by main (exit_status, cli_error.h).
#pragma once

#include <string>
#include <vector>

namespace solvane::cli {

int run_render(const std::vector<std::string>& args);
int run_params(const std::vector<std::string>& args);
int run_about(const std::vector<std::string>& args);

// The help texts, printed on stdout for --help; render's and params' end before the parameter
// options.
std::string main_help();
std::string render_help();
std::string params_help();
std::string about_help();

// The parameter options and their value forms, one per line, for the help texts.
std::string param_option_help();

// What `solvane COMMAND --help` prints for each subcommand.
std::string subcommand_help(const std::string& command);

}  // namespace solvane::cli
