// Frame header, frame-level commands, the WINDOW and COLORS sections, and the elements and
// window record they end up in.
#include "compiler_fixture.h"

namespace compiler_test {
namespace {

using namespace compiler;
using namespace frames;

// Compiles small frames that differ in header, commands or sections, and checks where each setting
// ends up. Names, links, data and help are read as elements of the result list, while position,
// boxes, caption, kind and colours are read at fixed offsets in the window record. Colours persist
// from one frame to the next, so the colour test resets the compiler before each case; the window
// cases rely on every frame starting from the default window settings.
class FrameSettingsTest : public CompilerTest {};

const std::string kSep(20, '=');
const std::string kEnd(20, '-');

// The name may come before or after the separator, and without a separator the text begins on the
// next line. Unlike a field name, the frame name keeps its case.
TEST_F(FrameSettingsTest, HeaderForms) {
  struct Case {
    std::vector<std::string> source;
    std::string name;
    std::vector<std::string> text;  // segment texts
  } cases[] = {
      {{":MENU", "Hello", "world"}, "MENU", {"Hello", "world"}},
      {{":Menu", kSep, kEnd, "Hi"}, "Menu", {"Hi"}},
      {{kSep, ":INNER", kEnd, "Hi"}, "INNER", {"Hi"}},
      {{std::string(80, '='), ":NEW", std::string(80, '-')}, "NEW", {}},
      {{":ABCDEFGHIJKLMNOPQRSTUVWXY", "x"}, "ABCDEFGHIJKLMNOPQRST", {"x"}},  // cut to 20
  };
  for (const Case& c : cases) {
    Compiled got = Compile(c.source);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.name, c.name);
    std::vector<std::string> texts;
    for (const auto& s : got.Segments()) texts.emplace_back(s.text);
    EXPECT_EQ(texts, c.text) << c.name;
  }
}

// Keywords may contain a blank (PARENT FRAME) and several commands may share a line.
TEST_F(FrameSettingsTest, LinksKindAndLists) {
  Compiled got = CompileFrame({"PARENT FRAME: MAIN  NORMALNEXT: Next1", "FRAMEBELOW: DOWN HITANYKEY",
                               "DATA:{ ignored", "  first", "", "last }", "HELP:{", "INDEX }"});
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(got.String(kParentFrameElement), "MAIN");
  EXPECT_EQ(got.String(kNextFrameElement), "Next1");
  // A single line in HELP names a help frame, so INDEX goes here and the help text stays empty.
  // With three lines, as in the last frame below, it is the other way round.
  EXPECT_EQ(got.String(kHelpFrameElement), "INDEX");
  EXPECT_EQ(Strings(got.Child(kHelpTextElement)), std::vector<std::string>{});
  // The order is above, below, left, right. One link is enough to fill the list, with empty
  // strings for the rest.
  EXPECT_EQ(Strings(got.Child(kLinkElement)), (std::vector<std::string>{"", "DOWN", "", ""}));
  // Text on the line of the opening brace is dropped. Later lines keep leading blanks and empty
  // lines, and the last one is kept up to its brace, hence "last " with the blank.
  EXPECT_EQ(Strings(got.Child(kDataElement)), (std::vector<std::string>{"  first", "", "last "}));
  EXPECT_EQ(got.Window()[window::kKind], 'W');

  Compiled all = CompileFrame({"FRAMEABOVE: ABCDEFGHIJKLMNOPQR FRAMEBELOW: B", "FRAME LEFT: L",
                               "FRAMERIGHT: R  DISPLAYONLY", "INPUTSCREEN"});
  ASSERT_EQ(all.error, "");
  EXPECT_EQ(Strings(all.Child(kLinkElement)),
            (std::vector<std::string>{"ABCDEFGHIJKLMNOPQR", "B", "L", "R"}));
  // DISPLAYONLY comes first and INPUTSCREEN after it: the later command decides the kind.
  EXPECT_EQ(all.Window()[window::kKind], 'I');

  Compiled plain = CompileFrame({"DISPLAY ONLY", "HELP:{", "Press a key", "to go on", "or not", "}"});
  ASSERT_EQ(plain.error, "");
  EXPECT_EQ(plain.Child(kLinkElement), 0u);  // still present, holding no list
  EXPECT_EQ(lists::ListLength(plain.result), kFrameElementCount);
  EXPECT_EQ(plain.String(kHelpFrameElement), "");
  EXPECT_EQ(Strings(plain.Child(kHelpTextElement)).size(), 3u);
  EXPECT_EQ(plain.Window()[window::kKind], 'D');
}

// POSITION gives left, top, right, bottom counted from 1; the record holds left, right, top,
// bottom counted from 0, low byte first. So (5, 2, 70, 20) becomes 4, 69, 1, 19.
TEST_F(FrameSettingsTest, WindowSection) {
  struct Case {
    std::vector<std::string> commands;
    // Offset in the window record where the comparison starts.
    std::size_t at;
    // Only these bytes are compared. The exit box follows the nine bytes of the entry box, which
    // is why NOBOX is checked with 18 zeros from the entry box on.
    std::vector<unsigned char> bytes;
  } cases[] = {
      {{}, window::kLeft, {0, 0, 255, 0, 0, 0, 255, 0}},
      {{"WINDOW:{ POSITION: (1, 1, 80, 25) }"}, window::kLeft, {0, 0, 79, 0, 0, 0, 24, 0}},
      {{"WINDOW:{ POSITION: (1, 1, 256, 256) }"}, window::kRight, {255, 0}},
      {{"WINDOW:{", "POSITION: (5, 2,", "70, 20)", "}"}, window::kLeft, {4, 0, 69, 0, 1, 0, 19, 0}},
      {{}, window::kEntryBox, {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC, 0, 0xDA}},
      {{"WINDOW:{ DOUBLE BOX }"}, window::kExitBox, {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9}},
      {{"WINDOW:{ SINGLEBOX }"}, window::kEntryBox, {0xDA, 0xC4, 0xBF}},
      {{"WINDOW:{ NOBOX }"}, window::kEntryBox, std::vector<unsigned char>(18, 0)},
      {{"WINDOW:{ ENTRYBOX: abcdefghijk }"}, window::kEntryBox, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}},
      // Nothing of the longer keyword read before stays behind a short box or caption.
      {{"WINDOW:{ EXITBOX: ab }"}, window::kExitBox, {'A', 'B', 0, 0, 0, 0, 0, 0, 0}},
      {{"WINDOW:{", "EXITBOX", "}"}, window::kExitBox, std::vector<unsigned char>(9, 0)},
      {{"WINDOW:{ CAPTION: Hi }"}, window::kCaption, {'H', 'i', 0, 0, 0, 0, 0, 0, 0}},
      {{"WINDOW:{ CAPTION: 'Main: menu' }"}, window::kCaption, {'M', 'a', 'i', 'n', ':', ' ', 'm', 'e', 'n', 'u', 0}},
      {{"WINDOW:{ HEADING LINE: 2 }"}, window::kHeading, {2, 0}},
      {{"WINDOW:{ HEADING: 3 }"}, window::kHeading, {3, 0}},
      {{}, window::kKind, {'I', 1}},
      {{"WINDOW:{ OVERLAY }"}, window::kClearFirst, {0}},
      {{"WINDOW:{ OVERLAY", "CLEAR FIRST }"}, window::kClearFirst, {1}},
  };
  for (const Case& c : cases) {
    Compiled got = CompileFrame(c.commands);
    ASSERT_EQ(got.error, "") << (c.commands.empty() ? "" : c.commands[0]);
    std::vector<unsigned char> w = got.Window();
    // Must hold before the slice below, whose iterators would otherwise run past the end of the
    // record.
    ASSERT_EQ(w.size(), window::kSize);
    EXPECT_EQ(std::vector<unsigned char>(w.begin() + c.at, w.begin() + c.at + c.bytes.size()), c.bytes)
        << (c.commands.empty() ? "defaults" : c.commands[0]);
  }
}

// The words for an attribute may be synonyms: UNDERLINED and UNDERSCORED both give 2.
TEST_F(FrameSettingsTest, ColourStatements) {
  struct Case {
    std::string statement;
    Role role;
    unsigned char fg, bg, attr;
  } cases[] = {
      {"BORDER = (YELLOW, 1) BOLD", kBorder, 14, 1, 1},
      {"POINTER BAR = (7, BLACK) UNDERLINED", kPointerBar, 7, 0, 2},
      {"PROMPTS = (0, 2) UNDERSCORED", kPrompts, 0, 2, 2},
      {"MESSAGES = (BRIGHTWHITE, RED) REVERSE VIDEO", kMessages, 15, 4, 4},
      {"SELECTEDTEXT = (1, 2) BLINKING", kSelectedText, 1, 2, 3},
      {"SELECTEDTEXT = (1, 2)", kSelectedText, 1, 2, 1},  // no attribute word: keeps BOLD
      {"NORMALTEXT = (1, 2) PLAIN", kNormalText, 1, 2, 0},
  };
  for (const Case& c : cases) {
    // Without this, SELECTEDTEXT with no attribute word would keep 3 from the BLINKING case before
    // it instead of the default 1.
    InitCompiler();
    Compiled got = CompileFrame({"COLORS:{", c.statement, "}"});
    ASSERT_EQ(got.error, "") << c.statement;
    std::vector<unsigned char> w = got.Window();
    // Colours are stored as pairs, foreground then background, so a role takes two bytes here but
    // only one among the attributes.
    EXPECT_EQ(w[window::kColours + 2 * c.role], c.fg) << c.statement;
    EXPECT_EQ(w[window::kColours + 2 * c.role + 1], c.bg) << c.statement;
    EXPECT_EQ(w[window::kAttributes + c.role], c.attr) << c.statement;
  }
}

}  // namespace
}  // namespace compiler_test
