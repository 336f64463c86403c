#include "command_reference.h"

#include <algorithm>
#include <stdexcept>

#include "command_options.h"
#include "commands.h"
#include "param_options.h"
#include "subcommands.h"

namespace solvane::docgen {
namespace {

[[noreturn]] void disagree(const std::string& problem) {
  throw std::runtime_error("the command's help and its tables disagree: " + problem);
}

// The option as its table declares it; the help's line breaks become spaces. The parser goes by
// takes_value, help and the completion by the value form, so the two must agree.
OptionDoc option_doc(const cli::OptionSpec& option) {
  if (option.takes_value != (option.value != nullptr))
    disagree(std::string(option.name) +
             " takes a value but declares no value form, or the reverse");
  std::string description = option.help ? option.help : "";
  std::replace(description.begin(), description.end(), '\n', ' ');
  return {option.name, option.value ? option.value : "", description, {}, nullptr};
}

// Each command of the main help's list, which must be the parser's list in the same order.
std::vector<CommandDoc> commands_of(const HelpText& main) {
  std::vector<CommandDoc> commands;
  for (const HelpEntry& entry : main.entries)
    if (entry.term[0] != '-') commands.push_back({term_name(entry), {}, {}, {}});
  const auto& parsed = cli::subcommands();
  if (commands.size() != parsed.size()) disagree("solvane --help lists other commands");
  for (size_t i = 0; i < parsed.size(); ++i) {
    CommandDoc& command = commands[i];
    if (command.name != parsed[i].name)
      disagree("solvane --help lists '" + command.name + "' where the parser has '" +
               parsed[i].name + "'");
    command.help = parse_help(cli::subcommand_help(command.name));
    if (command.help.usage.rfind("solvane " + command.name, 0) != 0)
      disagree("the usage line of " + command.name + " --help");
    command.with_params = parsed[i].with_params;
    for (const cli::OptionSpec& taken : parsed[i].options) command.options.push_back(taken.name);
  }
  return commands;
}

// Each option once, with the commands that take it. An option two commands share must be
// declared alike, since the page and the completion describe it once.
std::vector<OptionDoc> own_options(const std::vector<CommandDoc>& commands) {
  std::vector<OptionDoc> options;
  for (const CommandDoc& command : commands) {
    for (const cli::OptionSpec& taken : cli::subcommand(command.name).options) {
      const OptionDoc declared = option_doc(taken);
      auto known = std::find_if(options.begin(), options.end(),
                                [&](const OptionDoc& option) { return option.name == taken.name; });
      if (known == options.end()) {
        options.push_back(declared);
        known = options.end() - 1;
      } else if (known->value != declared.value || known->description != declared.description) {
        disagree(std::string(taken.name) + " is declared differently for " + command.name);
      }
      known->commands.push_back(command.name);
    }
  }
  return options;
}

std::vector<OptionDoc> param_options(const std::vector<CommandDoc>& commands) {
  std::vector<std::string> takers;
  for (const CommandDoc& command : commands)
    if (command.with_params) takers.push_back(command.name);
  std::vector<OptionDoc> params;
  for (const ParamRow& row : kParamRows)
    params.push_back({row.option, cli::param_value_form(row), "", takers, &row});
  return params;
}

std::vector<OptionDoc> common_options() {
  std::vector<OptionDoc> common;
  for (const cli::OptionSpec& option : cli::main_options()) common.push_back(option_doc(option));
  return common;
}

}  // namespace

CommandReference command_reference() {
  CommandReference reference;
  reference.main = parse_help(cli::main_help());
  reference.common = common_options();
  reference.commands = commands_of(reference.main);
  reference.options = own_options(reference.commands);
  reference.params = param_options(reference.commands);
  return reference;
}

std::vector<std::string> value_words(const std::string& value) {
  std::vector<std::string> words;
  for (const std::string& word : split_words(value.c_str()))
    if (is_literal_word(word)) words.push_back(word);
  return words;
}

}  // namespace solvane::docgen
