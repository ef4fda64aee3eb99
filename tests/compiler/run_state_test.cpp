// What one frame leaves to the next: field mark, colours, colour codes and open nesting.
#include "compiler_fixture.h"

namespace compiler_test {
namespace {

using namespace compiler;
using namespace frames;

class RunStateTest : public CompilerTest {};

TEST_F(RunStateTest, SettingsCarryToLaterFrames) {
  Compiled first = CompileFrame(
      {"FIELDMARK: @", "COLORS:{", "BORDER = (YELLOW, 1) BOLD", "NORMALTEXT = (2, 0)", "} WINDOW:{ NOBOX }"});
  ASSERT_EQ(first.error, "");
  // A FIELDMARK cut off by the end of the source fails and leaves the mark as it was.
  Compiled cut = Compile({":G", std::string(20, '='), "FIELDMARK:"});
  EXPECT_EQ(cut.error, "FIELDMARK: : Bad FieldMark");
  Compiled second = CompileFrame({"FIELDS:{ () 'A' STRING }"}, {"x @y@"});
  ASSERT_EQ(second.error, "");
  std::vector<unsigned char> w = second.Window();
  EXPECT_EQ(w[window::kColours + 2 * kBorder], 14);
  EXPECT_EQ(w[window::kAttributes + kBorder], 1);
  EXPECT_EQ(w[window::kEntryBox], 0xC9);  // window settings do not carry
  std::vector<frames::TextSegment> s = second.Segments();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].field, 1);
  EXPECT_EQ(s[0].foreground, 2);  // the base text colour follows NORMALTEXT
  EXPECT_EQ(s[0].background, 0);

  InitCompiler();
  Compiled fresh = CompileFrame({}, {"x"});
  EXPECT_EQ(fresh.Window()[window::kColours + 2 * kBorder], 11);
  EXPECT_EQ(fresh.Segments()[0].foreground, 7);
}

TEST_F(RunStateTest, ColourCodeLeftOpenColoursTheNextFrame) {
  Compiled first = CompileFrame({}, {"start \xE1" "bold to the end"});
  ASSERT_EQ(first.error, "");
  Compiled second = CompileFrame({}, {"still bold\xE1 plain"});
  ASSERT_EQ(second.error, "");
  std::vector<frames::TextSegment> s = second.Segments();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].foreground, 15);
  EXPECT_EQ(s[0].attribute, 1);
  EXPECT_EQ(s[1].foreground, 7);
}

TEST_F(RunStateTest, NoMemoryForNestingIsReportedAndCompilingGoesOn) {
  lists::InitListStack(64);
  std::string codes;
  for (int i = 0; i < 95; ++i) codes += "\xE1\xEA";
  Compiled got = CompileFrame({}, std::vector<std::string>(40, codes + "x"));
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), "Too little memory");
  EXPECT_EQ(got.error, "");
}

}  // namespace
}  // namespace compiler_test
