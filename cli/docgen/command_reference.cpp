#include "command_reference.h"

#include <algorithm>
#include <stdexcept>

#include "commands.h"
#include "param_options.h"
#include "subcommands.h"

namespace solvane::docgen {
namespace {

[[noreturn]] void disagree(const std::string& problem) {
  throw std::runtime_error("the help texts and the option tables disagree: " + problem);
}

bool mentions(const HelpText& help, const std::string& option) {
  const std::string usage = " " + help.usage + " ";
  return find_entry(help, option) != nullptr ||
         usage.find(" " + option + " ") != std::string::npos ||
         usage.find("[" + option + " ") != std::string::npos ||
         usage.find("[" + option + "]") != std::string::npos;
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

// The first help entry for option among the commands' helps.
const HelpEntry* describe(const std::vector<CommandDoc>& commands, const std::string& option) {
  for (const CommandDoc& command : commands)
    if (const HelpEntry* entry = find_entry(command.help, option)) return entry;
  return nullptr;
}

std::vector<OptionDoc> own_options(const std::vector<CommandDoc>& commands) {
  std::vector<OptionDoc> options;
  for (const CommandDoc& command : commands) {
    const cli::Subcommand& parsed = cli::subcommand(command.name);
    for (const cli::OptionSpec& taken : parsed.options) {
      if (!mentions(command.help, taken.name))
        disagree(command.name + " --help does not mention " + taken.name);
      auto known = std::find_if(options.begin(), options.end(),
                                [&](const OptionDoc& option) { return option.name == taken.name; });
      if (known == options.end()) {
        const HelpEntry* entry = describe(commands, taken.name);
        if (!entry) disagree("no help describes " + std::string(taken.name));
        options.push_back({taken.name, term_value(*entry), entry->description, {}, nullptr});
        known = options.end() - 1;
      }
      if (known->value.empty() == taken.takes_value)
        disagree(std::string(taken.name) + "'s help and parser differ on whether it takes a value");
      known->commands.push_back(command.name);
    }
  }
  return options;
}

// Every option a command's help lists is one the command's parser takes.
void check_listed(const CommandDoc& command) {
  for (const HelpEntry& entry : command.help.entries) {
    const std::string name = term_name(entry);
    if (name.rfind("--", 0) != 0) continue;
    const bool own =
        std::find(command.options.begin(), command.options.end(), name) != command.options.end();
    const bool param = command.with_params && cli::find_param_option(name) != nullptr;
    if (!own && !param) disagree(command.name + " --help lists " + name + ", which it refuses");
  }
}

std::vector<OptionDoc> param_options(const std::vector<CommandDoc>& commands) {
  std::vector<std::string> takers;
  for (const CommandDoc& command : commands)
    if (command.with_params) takers.push_back(command.name);
  const HelpText help = parse_help(cli::param_option_help());
  std::vector<OptionDoc> params;
  for (const ParamRow& row : kParamRows) {
    const HelpEntry* entry = find_entry(help, row.option);
    if (!entry) disagree("the parameter options' help leaves out " + std::string(row.option));
    if (term_value(*entry).empty() != (row.type == PF_Param_CHECKBOX))
      disagree(std::string(row.option) + "'s help and row differ on whether it takes a value");
    params.push_back({row.option, term_value(*entry), "", takers, &row});
  }
  return params;
}

std::vector<OptionDoc> common_options(const HelpText& main) {
  std::vector<OptionDoc> common;
  for (const HelpEntry& entry : main.entries)
    if (entry.term[0] == '-')
      common.push_back({term_name(entry), term_value(entry), entry.description, {}, nullptr});
  for (const char* expected : {"--help", "--version"})
    if (std::none_of(common.begin(), common.end(),
                     [&](const OptionDoc& option) { return option.name == expected; }))
      disagree(std::string("solvane --help does not list ") + expected);
  return common;
}

}  // namespace

CommandReference command_reference() {
  CommandReference reference;
  reference.main = parse_help(cli::main_help());
  reference.common = common_options(reference.main);
  reference.commands = commands_of(reference.main);
  for (const CommandDoc& command : reference.commands) check_listed(command);
  reference.options = own_options(reference.commands);
  reference.params = param_options(reference.commands);
  return reference;
}

std::vector<std::string> value_words(const std::string& value) {
  std::vector<std::string> words;
  for (const std::string& word : cli::split_words(value.c_str()))
    if (is_literal_word(word)) words.push_back(word);
  return words;
}

}  // namespace solvane::docgen
