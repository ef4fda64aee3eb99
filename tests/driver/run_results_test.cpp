// The settings' parser and the results' JSON, without a run: each rule at its edge.
#include "driver/run_results.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Json(const std::string& cp437) {
  std::string out;
  driver::AppendJsonString(text::CharsView(cp437.data(), cp437.size()), out);
  return out;
}

TEST(RunResults, AJsonStringEscapesWhatJsonNeedsAndShowsTheCodePageAsUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"\x01", "\"\\u0001\""},       // the first control byte is data, not the screen's glyph
      {"\x1F", "\"\\u001f\""},       // the last one
      {"\n\t", "\"\\u000a\\u0009\""},
      {" ~", "\" ~\""},              // the first and the last printable ASCII
      {"\x7F", "\"\u2302\""},        // past them, the code page's own glyph
      {"\x81\xFF", "\"\u00FC\u00A0\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Json(c.in), c.out) << c.in;
}

TEST(RunResults, TheResultsWithNoneOneAndTwoFrames) {
  driver::RunResults r;
  EXPECT_EQ(driver::ResultsJson(r, text::CharsView("")),
            "{\"command\": \"\", \"ended\": \"finished\", \"frames\": {}}\n");
  r.frames.push_back({"MAIN", "\"A\": \"1\""});
  r.cancelled = true;
  EXPECT_EQ(driver::ResultsJson(r, text::CharsView("QUIT")),
            "{\"command\": \"QUIT\", \"ended\": \"cancelled\", \"frames\": {\n"
            "  \"MAIN\": {\"A\": \"1\"}\n}}\n");
  r.frames.push_back({"LAST", ""});
  r.cancelled = false;
  EXPECT_EQ(driver::ResultsJson(r, text::CharsView("a\"b")),
            "{\"command\": \"a\\\"b\", \"ended\": \"finished\", \"frames\": {\n"
            "  \"MAIN\": {\"A\": \"1\"},\n  \"LAST\": {}\n}}\n");
}

TEST(RunResults, ASettingIsSplitAtItsFirstDotAndItsFirstEqualsSign) {
  const std::string bad = "a setting is written FRAME.FIELD=VALUE";
  const std::string badFrame = "the frame name is empty or longer than 20 characters";
  const std::string badValue = "the value is not UTF-8 or holds a character that code page 437 lacks";
  struct Case {
    std::string given;
    std::string frame, field, value;  // when it parses
    std::string why;                  // when it does not
  } cases[] = {
      {"F.X=1", "F", "X", "1", ""},
      {"F.X=", "F", "X", "", ""},
      {"F.X==a=b", "F", "X", "=a=b", ""},
      {"F.X=a.b", "F", "X", "a.b", ""},
      {"F.G.X=1", "F", "G.X", "1", ""},
      {" MAIN  MENU .X=1", "MAIN MENU", "X", "1", ""},
      {std::string(20, 'F') + ".X=1", std::string(20, 'F'), "X", "1", ""},
      {std::string(21, 'F') + ".X=1", "", "", "", badFrame},
      {"   .X=1", "", "", "", badFrame},
      {std::string(300, ' ') + "F.X=1", "", "", "", badFrame},  // blanks do not make a name short
      {".X=1", "", "", "", bad},
      {"F.=1", "", "", "", bad},
      {"F=1.5", "", "", "", bad},
      {"F.X", "", "", "", bad},
      {"", "", "", "", bad},
      {"F.X=caf\xC3\xA9", "F", "X", "caf\x82", ""},
      {"F.X=\xE2\x96\x88", "F", "X", "\xDB", ""},
      {"F.X=a\nb\r\n", "F", "X", "a\nb\r\n", ""},
      {"F.X=\xE2\x82\xAC", "", "", "", badValue},      // no euro sign in the code page
      {"F.X=\xF0\x9F\x98\x80", "", "", "", badValue},  // nor beyond the first plane
      {"F.X=\xC3", "", "", "", badValue},              // cut short at the end
      {"F.X=\xC3" "A", "", "", "", badValue},
      {"F.X=\x80", "", "", "", badValue},
      {"F.X=\xC1\x81", "", "", "", badValue},          // "A" in two bytes
      {"F.X=\xC0\x8A", "", "", "", badValue},          // a line end in two bytes
      {"F.X=\xE0\x82\xA2", "", "", "", badValue},      // a two-byte character in three
      {"F.X=\xED\xA0\x80", "", "", "", badValue},      // a surrogate
      {"F.X=\xF8\x88\x80\x80\x80", "", "", "", badValue},
  };
  for (const auto& c : cases) {
    driver::FieldSetting s;
    std::string why;
    const bool parsed = driver::ParseSetting(c.given.c_str(), s, why);
    EXPECT_EQ(parsed, c.why.empty()) << c.given;
    EXPECT_EQ(s.given, c.given);
    if (parsed) {
      EXPECT_EQ(s.frame, c.frame) << c.given;
      EXPECT_EQ(s.field, c.field) << c.given;
      EXPECT_EQ(s.value, c.value) << c.given;
    } else {
      EXPECT_EQ(why, c.why) << c.given;
    }
  }
}

}  // namespace
