// Reading the help texts back as structure, and gathering the options from their tables.
#include "help_structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "command_reference.h"
#include "subcommands.h"

namespace solvane::docgen {
namespace {

// The layout of every help text: a usage line, prose, list headings, entries with wrapped
// descriptions, entries without one.
const char* const kHelp =
    "Usage: solvane render INPUT OUTPUT [options]\n"
    "\n"
    "Renders INPUT and writes\n"
    "OUTPUT.\n"
    "\n"
    "Files: read by content.\n"
    "  PNG (.png)\n"
    "    reads grey\n"
    "\n"
    "Options:\n"
    "  --depth 8|16|32       host depth (default: 8, 16 or 32 after the\n"
    "                        input file)\n"
    "  --stats               print stats\n"
    "\n"
    "Parameter options (default: the plug-in's; see solvane params):\n"
    "  --in-out inside|outside|both|N\n"
    "  --invert\n";

TEST(HelpStructure, ReadsUsageProseAndEntries) {
  const HelpText help = parse_help(kHelp);
  EXPECT_EQ(help.usage, "solvane render INPUT OUTPUT [options]");
  EXPECT_EQ(help.paragraphs, (std::vector<std::string>{"Renders INPUT and writes OUTPUT.",
                                                       "Files: read by content."}));
  ASSERT_EQ(help.entries.size(), 5u);
  const std::vector<std::pair<std::string, std::string>> kEntries = {
      {"PNG (.png)", "reads grey"},
      {"--depth 8|16|32", "host depth (default: 8, 16 or 32 after the input file)"},
      {"--stats", "print stats"},
      {"--in-out inside|outside|both|N", ""},
      {"--invert", ""},
  };
  for (size_t i = 0; i < kEntries.size(); ++i) {
    EXPECT_EQ(help.entries[i].term, kEntries[i].first);
    EXPECT_EQ(help.entries[i].description, kEntries[i].second);
  }
  EXPECT_EQ(term_name(help.entries[3]), "--in-out");
  ASSERT_NE(find_paragraph(help, "Files: "), nullptr);
  EXPECT_EQ(find_paragraph(help, "Options"), nullptr);  // a heading, not prose
}

TEST(HelpStructure, ValueWordsAreTheLiteralOnes) {
  EXPECT_EQ(value_words("8|16|32"), (std::vector<std::string>{"8", "16", "32"}));
  EXPECT_EQ(value_words("inside|outside|both|N"),
            (std::vector<std::string>{"inside", "outside", "both"}));
  for (const char* placeholder : {"N", "PATH", "A-B", "RRGGBB", ""})
    EXPECT_TRUE(value_words(placeholder).empty()) << placeholder;
}

// Each option is described once with every command that takes it, its help in one line, and
// every parameter has its option with the value form help shows.
TEST(CommandReference, GathersEachOptionOnceWithItsCommands) {
  const CommandReference reference = command_reference();
  auto find = [&](const std::string& name) {
    return std::find_if(reference.options.begin(), reference.options.end(),
                        [&](const OptionDoc& option) { return option.name == name; });
  };
  for (const cli::Subcommand& command : cli::subcommands())
    for (const cli::OptionSpec& option : command.options)
      ASSERT_NE(find(option.name), reference.options.end()) << option.name;
  const auto plugin = find("--plugin");
  EXPECT_EQ(plugin->commands, (std::vector<std::string>{"render", "params", "about"}));
  EXPECT_EQ(plugin->value, "PATH");
  const auto frames = find("--frames");
  EXPECT_EQ(frames->description.find('\n'), std::string::npos);
  EXPECT_NE(frames->description.find("that stands for"), std::string::npos);
  EXPECT_TRUE(find("--stats")->value.empty());
  ASSERT_EQ(reference.params.size(), static_cast<size_t>(kParamRowCount));
  EXPECT_EQ(reference.params[1].value, "inside|outside|both|N");
}

}  // namespace
}  // namespace solvane::docgen
