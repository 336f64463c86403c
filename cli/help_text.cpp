// The help texts. The options and their help come from their tables (command_options.h, the
// parameter table), the formats from theirs; parameter names, ranges and defaults are not
// repeated here: they are the plug-in's own, shown by `solvane params`.
#include <strings.h>

#include <stdexcept>
#include <string>

#include "command_options.h"
#include "commands.h"
#include "image_format.h"
#include "param_options.h"

namespace solvane::cli {
namespace {

// " 8|16|32" after an option's name; nothing for a switch.
std::string spaced(const std::string& value) {
  return value.empty() ? value : " " + value;
}

// Whether a popup's words are its choice names in lower case, so that help need not pair them.
bool words_match_choices(const ParamRow& option) {
  return ::strcasecmp(option.words, get_string(option.choices)) == 0;
}

// The host's names of a popup's choices: "No Blur", "Blur No Scale", "Blur".
std::string quoted_choices(const ParamRow& option) {
  std::string text = "\"";
  for (const char* c = get_string(option.choices); *c != '\0'; ++c)
    text += *c == '|' ? std::string("\", \"") : std::string(1, *c);
  return text + "\"";
}

}  // namespace

std::string main_help() {
  return "Usage: solvane COMMAND [options]\n"
         "\n"
         "Runs the Solvane effect outside the compositing host: the plug-in module is loaded\n"
         "into an embedded host and driven through its entry function.\n"
         "\n"
         "Commands:\n"
         "  render INPUT OUTPUT   render one frame or a numbered sequence\n"
         "  params                list the parameters the plug-in registers\n"
         "  about                 print the plug-in's About text\n"
         "\n"
         "Options:\n" +
         option_help(main_options()) +
         "\n"
         "Exit status: 0 done, 1 the plug-in returned an error (or a frame of a sequence failed),\n"
         "2 a usage error or an unreadable, unsupported or unwritable file.\n";
}

std::string render_help() {
  return "Usage: solvane render INPUT OUTPUT [options]\n"
         "\n"
         "Renders INPUT through the plug-in (global setup, parameter setup, smart pre-render,\n"
         "smart render) and writes OUTPUT. Nothing is written when anything fails.\n"
         "\n"
         "Files: INPUT's format is told by its content, OUTPUT's by its extension. Every sample\n"
         "reaches the layer as the file stores it, whatever the file says about its alpha:\n"
         "nothing is premultiplied or unpremultiplied. RGB and grey inputs get full alpha.\n" +
         imageio::format_help() + "\nOptions:\n" + option_help(render_options()) +
         "\nParameter options (default: the plug-in's registered defaults; see solvane params):\n";
}

std::string params_help() {
  return "Usage: solvane params [parameter options] [--json] [--plugin PATH]\n"
         "\n"
         "Lists the parameters as the plug-in registered them (index, id, name, type, ranges,\n"
         "default, choices, flags) with the values given here, and whether each is enabled or\n"
         "disabled after the plug-in's user-interface update for those values.\n"
         "\n" +
         option_help(params_options()) + "\nParameter options:\n";
}

std::string about_help() {
  return "Usage: solvane about [--plugin PATH]\n"
         "\n"
         "Prints the plug-in's About text; its line break is shown as a newline.\n"
         "\n"
         "Options:\n" +
         option_help(about_options());
}

std::string param_option_help() {
  std::string text;
  for (const ParamRow& option : kParamRows)
    text += "  " + std::string(option.option) + spaced(param_value_form(option)) + "\n";
  text += "  Popups take a choice word or the choice number; colours are 8-bit hex;\n";
  for (const ParamRow& option : kParamRows)
    if (option.type == PF_Param_POPUP && !words_match_choices(option))
      text += "  " + std::string(option.option) + " " + option.words + " are the choices " +
              quoted_choices(option) + ".\n";
  return text;
}

std::string subcommand_help(const std::string& command) {
  if (command == "render") return render_help() + param_option_help();
  if (command == "params") return params_help() + param_option_help();
  if (command == "about") return about_help();
  throw std::invalid_argument("no help for a command '" + command + "'");
}

}  // namespace solvane::cli
