// The command's option tables, from which the parser and --help both read: every option is
// complete and distinct, none is taken by a parameter option, and --help lays each out in one
// column beside the options.
#include "command_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "param_options.h"

namespace solvane::cli {
namespace {

TEST(CommandOptions, EveryOptionIsCompleteDistinctAndNoParameterOption) {
  struct Table {
    const char* command;
    const std::vector<OptionSpec>& options;
  };
  for (const Table& table : {Table{"solvane", main_options()}, Table{"render", render_options()},
                             Table{"params", params_options()}, Table{"about", about_options()}}) {
    std::set<std::string> names;
    for (const OptionSpec& option : table.options) {
      SCOPED_TRACE(std::string(table.command) + " " + option.name);
      EXPECT_EQ(std::string(option.name).rfind("--", 0), 0u);
      EXPECT_TRUE(names.insert(option.name).second) << "listed twice";
      EXPECT_EQ(option.value != nullptr, option.takes_value) << "a value form exactly for a value";
      ASSERT_NE(option.help, nullptr);
      EXPECT_NE(std::string(option.help), "");
      EXPECT_EQ(find_param_option(option.name), nullptr) << "also a parameter option";
    }
  }
}

TEST(CommandOptions, HelpPutsEveryLineOfTheTextInOneColumn) {
  const std::vector<OptionSpec> options = {
      {"--depth", true, "8|16|32", "host depth"},
      {"--stats", false, nullptr, "a line\nand the next"},
      {"--a-very-long-option", true, "VALUE", "still one space after it"},
  };
  EXPECT_EQ(option_help(options),
            "  --depth 8|16|32       host depth\n"
            "  --stats               a line\n"
            "                        and the next\n"
            "  --a-very-long-option VALUE still one space after it\n");
}

}  // namespace
}  // namespace solvane::cli
