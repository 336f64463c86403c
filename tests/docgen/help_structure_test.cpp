// Reading the help texts back as structure, and the checks that keep them and the option tables
// in agreement.
#include "help_structure.h"

#include <gtest/gtest.h>

#include <algorithm>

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
  EXPECT_EQ(help.entries[0].term, "PNG (.png)");
  EXPECT_EQ(help.entries[0].description, "reads grey");
  const HelpEntry* depth = find_entry(help, "--depth");
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(term_value(*depth), "8|16|32");
  EXPECT_EQ(depth->description, "host depth (default: 8, 16 or 32 after the input file)");
  const HelpEntry* in_out = find_entry(help, "--in-out");
  ASSERT_NE(in_out, nullptr);
  EXPECT_EQ(term_value(*in_out), "inside|outside|both|N");
  EXPECT_EQ(in_out->description, "");
  EXPECT_EQ(term_value(*find_entry(help, "--invert")), "");
  EXPECT_EQ(find_entry(help, "--in"), nullptr);  // a name, not a prefix
  ASSERT_NE(find_paragraph(help, "Files: "), nullptr);
}

TEST(HelpStructure, ValueWordsAreTheLiteralOnes) {
  EXPECT_EQ(value_words("8|16|32"), (std::vector<std::string>{"8", "16", "32"}));
  EXPECT_EQ(value_words("inside|outside|both|N"),
            (std::vector<std::string>{"inside", "outside", "both"}));
  for (const char* placeholder : {"N", "PATH", "A-B", "RRGGBB", ""})
    EXPECT_TRUE(value_words(placeholder).empty()) << placeholder;
}

// The command's own help texts agree with its option tables: every option the parser takes is
// described, with the value form it parses, and every parameter has its option.
TEST(CommandReference, CoversEveryOptionOfTheTables) {
  const CommandReference reference = command_reference();
  std::vector<std::string> names;
  for (const OptionDoc& option : reference.options) names.push_back(option.name);
  for (const cli::Subcommand& command : cli::subcommands())
    for (const cli::OptionSpec& option : command.options)
      EXPECT_NE(std::find(names.begin(), names.end(), option.name), names.end()) << option.name;
  for (const OptionDoc& option : reference.options) EXPECT_FALSE(option.description.empty());
  ASSERT_EQ(reference.params.size(), static_cast<size_t>(kParamRowCount));
  EXPECT_EQ(reference.params[1].value, "inside|outside|both|N");
}

}  // namespace
}  // namespace solvane::docgen
