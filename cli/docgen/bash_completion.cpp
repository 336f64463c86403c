#include "bash_completion.h"

#include <stdexcept>
#include <vector>

#include "image_format.h"

namespace solvane::docgen {
namespace {

// Every word goes into the script as it stands, inside single quotes or a case pattern: one
// with a quote, a space, a glob or an expansion in it would change what the script does.
const std::string& safe(const std::string& word) {
  const std::string allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.";
  if (word.empty() || word.find_first_not_of(allowed) != std::string::npos)
    throw std::runtime_error("'" + word + "' cannot go into the completion script");
  return word;
}

std::string joined(const std::vector<std::string>& words, const std::string& separator) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : separator) + safe(word);
  return text;
}

std::string word_reply(const std::vector<std::string>& words) {
  return "mapfile -t COMPREPLY < <(compgen -W '" + joined(words, " ") + "' -- \"$cur\")";
}

// One arm of a case: its patterns, its lines at the given indent, and ";;".
std::string arm(const std::vector<std::string>& patterns, const std::vector<std::string>& lines,
                const std::string& indent) {
  std::string text = indent + joined(patterns, " | ") + ")\n";
  for (const std::string& line : lines) text += indent + "    " + line + "\n";
  return text + indent + "    ;;\n";
}

// The options whose value follows them: their fixed words, a file, or nothing to offer.
std::string value_arms(const CommandReference& reference) {
  std::vector<std::string> free_values;
  std::string arms;
  std::vector<OptionDoc> options = reference.options;
  options.insert(options.end(), reference.params.begin(), reference.params.end());
  for (const OptionDoc& option : options) {
    if (option.value.empty()) continue;
    const std::vector<std::string> words = value_words(option.value);
    if (!words.empty())
      arms += arm({option.name}, {word_reply(words), "return"}, "        ");
    else if (option.value == "PATH")
      arms += arm({option.name}, {"_filedir", "return"}, "        ");
    else
      free_values.push_back(option.name);
  }
  if (!free_values.empty()) arms += arm(free_values, {"return"}, "        ");
  return arms;
}

std::vector<std::string> options_of(const CommandReference& reference, const CommandDoc& command) {
  std::vector<std::string> names = command.options;
  if (command.with_params)
    for (const OptionDoc& param : reference.params) names.push_back(param.name);
  names.push_back("--help");
  return names;
}

std::string image_extensions() {
  std::vector<std::string> extensions;
  for (const imageio::ImageFormatInfo& format : imageio::image_formats())
    for (const std::string& extension : format.extensions)
      extensions.push_back(extension.substr(1));
  return joined(extensions, "|");
}

// Commands that take files complete them after anything that is not an option; the others
// offer their options at once.
std::string command_arms(const CommandReference& reference) {
  std::string arms;
  for (const CommandDoc& command : reference.commands) {
    const std::string options = word_reply(options_of(reference, command));
    if (command.help.usage.find("INPUT") != std::string::npos)
      arms += arm({command.name},
                  {"if [[ $cur == -* ]]; then", "    " + options, "else",
                   "    _filedir '" + image_extensions() + "'", "fi"},
                  "        ");
    else
      arms += arm({command.name}, {options}, "        ");
  }
  return arms;
}

std::vector<std::string> top_level_words(const CommandReference& reference) {
  std::vector<std::string> words;
  for (const CommandDoc& command : reference.commands) words.push_back(command.name);
  for (const OptionDoc& option : reference.common) words.push_back(option.name);
  return words;
}

}  // namespace

std::string bash_completion(const CommandReference& reference) {
  return "# bash completion for solvane(1). Made by solvane_docgen from the command's option,\n"
         "# parameter and format tables; edit those, not this file.\n"
         "\n"
         "_solvane()\n"
         "{\n"
         "    local cur prev words cword split\n"
         "    _init_completion -s || return\n"
         "\n"
         "    case $prev in\n" +
         value_arms(reference) +
         "    esac\n"
         "    $split && return\n"
         "\n"
         "    if ((cword == 1)); then\n"
         "        " +
         word_reply(top_level_words(reference)) +
         "\n"
         "        return\n"
         "    fi\n"
         "    case ${words[1]} in\n" +
         command_arms(reference) +
         "    esac\n"
         "} &&\n"
         "    complete -F _solvane solvane\n";
}

}  // namespace solvane::docgen
