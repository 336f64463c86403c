// Text set for roff: what must be escaped so that groff prints what the command reads.
#include "roff.h"

#include <gtest/gtest.h>

namespace solvane::docgen {
namespace {

TEST(Roff, TextEscapes) {
  struct Case {
    const char* text;
    const char* roff;
  };
  const Case cases[] = {
      {"--in-out both", "\\-\\-in\\-out both"},  // every dash of an option is a minus sign
      {"(--frames A-B)", "(\\-\\-frames A-B)"},  // inside brackets too; A-B is a hyphen
      {"zero-padded 16-bit", "zero-padded 16-bit"},
      {"-5 and --x=-1", "\\-5 and \\-\\-x=\\-1"},
      {".png files", "\\&.png files"},  // a leading dot would be a request
      {"'#' runs", "\\&'#' runs"},      // and so would a leading quote
      {"C:\\frames", "C:\\(rsframes"},  // a backslash is printed, not an escape
  };
  for (const Case& c : cases) EXPECT_EQ(roff_text(c.text), c.roff) << c.text;
}

TEST(Roff, SynopsisSetsLiteralsBoldAndPlaceholdersItalic) {
  struct Case {
    const char* line;
    const char* roff;
  };
  const Case cases[] = {
      {"solvane render INPUT OUTPUT [options]",
       "\\fBsolvane\\fR \\fBrender\\fR \\fIINPUT\\fR \\fIOUTPUT\\fR [\\fIoptions\\fR]"},
      {"--depth 8|16|32", "\\fB\\-\\-depth\\fR \\fB8\\fR|\\fB16\\fR|\\fB32\\fR"},
      {"--in-out inside|both|N", "\\fB\\-\\-in\\-out\\fR \\fBinside\\fR|\\fBboth\\fR|\\fIN\\fR"},
      {"[--plugin PATH]", "[\\fB\\-\\-plugin\\fR \\fIPATH\\fR]"},
  };
  for (const Case& c : cases) EXPECT_EQ(synopsis(c.line), c.roff) << c.line;
}

}  // namespace
}  // namespace solvane::docgen
