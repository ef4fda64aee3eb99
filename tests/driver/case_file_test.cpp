// Case files read into steps: what each line becomes, and blanks, comments and quotes.
#include "driver/case_file.h"

#include <gtest/gtest.h>

namespace {

using driver::StepKind;

// A line may give several steps or none. The Tab line gives three (key, text, key), while set goes
// to the case's settings, so the lines of the first case make eight steps in all.
TEST(CaseFile, EachLineBecomesItsSteps) {
  std::vector<driver::TestCase> cases;
  std::string error;
  ASSERT_TRUE(driver::ParseCases(
      "# notes\n"
      "\n"
      "case first MAIN\r\n"
      "  set ORDER.CUSTOMER=Ann Smith\n"
      "  Tab \"a \\\"b\\\"\" F10\n"
      "  screen main-1\n"
      "  expect   Main menu  \n"
      "  expect \" padded \"\n"
      "  expect-field ORDER.NOTES=\"one\\ntwo\\n\"\n"
      "  ended cancelled\n"
      "case second LONG  NAME\n",
      "x.cases", cases, error))
      << error;
  ASSERT_EQ(cases.size(), 2u);
  const driver::TestCase& c = cases[0];
  EXPECT_EQ(c.name, "first");
  EXPECT_EQ(c.entry, "MAIN");
  EXPECT_EQ(c.line, 3);
  ASSERT_EQ(c.settings.size(), 1u);
  EXPECT_EQ(c.settings[0], "ORDER.CUSTOMER=Ann Smith");
  ASSERT_EQ(c.steps.size(), 8u);
  EXPECT_EQ(c.steps[0].kind, StepKind::kKey);
  EXPECT_EQ(c.steps[0].bytes, "\t");
  EXPECT_EQ(c.steps[1].kind, StepKind::kText);
  EXPECT_EQ(c.steps[1].bytes, "a \"b\"");
  // A function key is two bytes, a 0 and then its scan code, 0x44 or 'D' for F10. The length is
  // given because the 0 byte would otherwise end the string.
  EXPECT_EQ(c.steps[2].bytes, std::string("\0D", 2));
  EXPECT_EQ(c.steps[2].line, 5);
  EXPECT_EQ(c.steps[3].kind, StepKind::kScreen);
  EXPECT_EQ(c.steps[3].name, "main-1");
  // Unquoted text loses the blanks at both its ends; the quoted text of the next step keeps them.
  EXPECT_EQ(c.steps[4].text, "Main menu");
  EXPECT_EQ(c.steps[5].text, " padded ");
  EXPECT_EQ(c.steps[6].kind, StepKind::kExpectField);
  EXPECT_EQ(c.steps[6].frame, "ORDER");
  EXPECT_EQ(c.steps[6].field, "NOTES");
  EXPECT_EQ(c.steps[6].text, "one\ntwo\n");
  EXPECT_EQ(c.steps[7].kind, StepKind::kEnded);
  EXPECT_TRUE(c.steps[7].cancelled);
  // The entry is the rest of the line with its inner blanks untouched, so both blanks remain.
  EXPECT_EQ(cases[1].entry, "LONG  NAME");
}

// Case files are read as UTF-8, so the two bytes of the accented e become the single byte 0x82.
// The euro sign has no code page 437 form, and here that fails the parse instead of giving a "?".
TEST(CaseFile, TypedTextIsInTheScreensCodePage) {
  std::vector<driver::TestCase> cases;
  std::string error;
  ASSERT_TRUE(driver::ParseCases("case a MAIN\n\"caf\xC3\xA9\"\n", "x", cases, error)) << error;
  EXPECT_EQ(cases[0].steps[0].bytes, "caf\x82");
  EXPECT_FALSE(driver::ParseCases("case a MAIN\n\"\xE2\x82\xAC\"\n", "x", cases, error));
  EXPECT_EQ(error.rfind("x:2: the text holds", 0), 0u) << error;
}

TEST(CaseFile, FaultsNameTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"Tab\n", "f:1: a step before the first case"},
      {"case a\n", "f:1: a case begins with"},
      {"case a/b MAIN\n", "f:1: a case begins with"},
      {"case a MAIN\n\nF13\n", "f:3: 'F13' is neither a step nor a key name."},
      {"case a MAIN\n\"\"\n", "f:2: an empty text types nothing."},
      {"case a MAIN\n\"x\\t\"\n", "f:2: a quoted text knows only the escapes"},
      {"case a MAIN\nexpect \"x\" y\n", "f:2: nothing may follow the quoted text."},
      {"case a MAIN\nexpect\n", "f:2: expect takes the text of one line of the screen."},
      {"case a MAIN\nscreen .hidden\n", "f:2: screen takes one NAME"},
      {"case a MAIN\nscreen a b\n", "f:2: screen takes one NAME"},
      {"case a MAIN\nended\n", "f:2: ended is followed by finished or cancelled."},
      {"case a MAIN\nexpect-field .X=1\n", "f:2: expect-field is written FRAME.FIELD=VALUE."},
      {"case a MAIN\n\"x\"\nset A.B=1\n", "f:3: set comes before the case's first key"},
      {"case a MAIN\ncase b X\ncase a Y\n", "f:3: a case named a was begun on line 1."},
      {"\n  # only notes\n", "f: holds no case."},
  };
  for (const auto& c : cases) {
    std::vector<driver::TestCase> parsed;
    std::string error;
    EXPECT_FALSE(driver::ParseCases(c.text, "f", parsed, error)) << c.text;
    // A search allowed to start only at position 0 is a test for a prefix, so the table may hold
    // just the start of a longer message.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
  }
}

}  // namespace
