// The batch source reader: lines cut as the text-file reader cuts them, wherever the reads
// end; UTF-8 taken only when the whole source is UTF-8; warnings with their lines.
#include "driver/batch_reader.h"
#include "driver/batch_source.h"
#include "driver/source_reader_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace sourcetest;

// The first line end met settles the kind for the whole source. In "a\nb\r\nc\n" it is an LF, so
// the later CR stays as the last character of "b\r"; in "a\r\nb\nc\r\n" it is a CR LF, so the lone
// LF stays inside "b\nc".
TEST(BatchReader, LinesAreCutAsTheTextFileReaderCutsThemWhereverAReadEnds) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> lines;
  };
  // The source with a 0 byte is built with its length, 5, because a std::string made from the bare
  // literal would end after "a" and the case would test nothing.
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"a lone LF in a CR LF file is part of its line", "a\r\nb\nc\r\n", {"a", "b\nc"}},
      {"LF, a CR before it kept", "a\nb\r\nc\n", {"a", "b\r", "c"}},
      {"a last line without its end", "a\r\nb", {"a", "b"}},
      {"a final CR is a CR LF cut short", "a\r\nb\r", {"a", "b"}},
      {"no LF at all counts as CR LF", "ab\r", {"ab"}},
      {"a Ctrl-Z at the very end is no text", "a\r\n\x1a", {"a"}},
      {"a Ctrl-Z elsewhere is", "a\x1a\r\nb\r\n", {"a\x1a", "b"}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"an empty source has no line", "", {}},
      {"0 bytes are kept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    // Reads of one and of two bytes both part the first CR of "a\r\nb\r\n" from its LF, so the
    // reader has to remember a CR across reads. 65535 is more than any source here holds, so
    // nothing is split.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{65535}}) {
      EXPECT_EQ(Lines(c.data, chunk), c.lines) << c.what << ", reads of " << chunk;
    }
  }
}

TEST(BatchReader, OnlyAWholeUtf8SourceIsConvertedToTheCodePage) {
  struct Case {
    const char* what;
    std::string data;
    bool utf8;
    std::string line;
  };
  // The colour code literals are written in two pieces because a hex escape takes every hex digit
  // after it: in "\x9fbold" the b would become part of the escape.
  const Case cases[] = {
      {"box drawing and accents", "\xe2\x94\x8c\xe2\x94\x80 caf\xc3\xa9\r\n", true, "\xda\xc4 caf\x82"},
      {"a default colour code", "\xc3\x9f" "bold\xc3\x9f\r\n", true, "\xe1" "bold\xe1"},
      {"ASCII alone is no UTF-8 to convert", "plain\r\n", false, "plain"},
      {"a lone byte beyond ASCII", "caf\x82\r\n", false, "caf\x82"},
      {"one bad sequence makes the whole source code page 437", "\xc3\xa9\r\n\x82\r\n", false, "\xc3\xa9"},
      {"an overlong form", "\xc0\xaf\r\n", false, "\xc0\xaf"},
      {"a surrogate", "\xed\xa0\x80\r\n", false, "\xed\xa0\x80"},
      {"a sequence cut by the end", "ok\r\n\xe2\x94", false, "ok"},
  };
  for (const Case& c : cases) {
    bool utf8 = false;
    // One byte at a time splits every multi-byte sequence between reads, so the verdict on the
    // source cannot depend on seeing a sequence whole.
    std::vector<std::string> lines = Lines(c.data, 1, &utf8);
    EXPECT_EQ(utf8, c.utf8) << c.what;
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines[0], c.line) << c.what;
  }
  // After runs of ASCII of every length around a machine word, read whole: the bytes beyond
  // ASCII are found wherever they stand.
  for (std::size_t ascii = 0; ascii <= 17; ++ascii) {
    const std::string run(ascii, 'a');
    // In the second source a valid pair comes first and a lead byte followed by CR comes last, so
    // the verdict may not be given at the first good sequence. The run stands on both sides to
    // move the second find as well.
    const struct {
      std::string data;
      bool utf8;
    } more[] = {
        {run + "caf\xc3\xa9\r\n", true},
        {run + "\xc3\xa9" + run + "\xc3\r\n", false},
        {run + "\x82" + run + "\r\n", false},
        {run + "\xe2\x94\x8c" + run + "\xed\xa0\x80\r\n", false},
    };
    for (const auto& c : more) {
      bool utf8 = false;
      Lines(c.data, 4096, &utf8);
      EXPECT_EQ(utf8, c.utf8) << ascii << " ASCII bytes before: " << c.data;
    }
  }
}

// A frame starts at a header line or at twenty "=" in a row, wherever they stand in the line;
// nineteen are no separator, however often they come.
TEST(BatchReader, ASeparatorIsTwentyEqualSignsInARowAnywhereInTheLine) {
  // Only an unbroken run counts: two runs of ten make twenty signs but no separator. After 37
  // other characters, nineteen signs fail and twenty pass, so one sign decides.
  const std::string twenty(20, '=');
  const struct {
    std::string line;
    bool start;
  } cases[] = {
      {twenty, true},
      {std::string(19, '='), false},
      {std::string(19, '=') + "x" + std::string(19, '='), false},
      {std::string(39, '=') , true},
      {"x" + twenty, true},
      {std::string(18, 'x') + twenty, true},
      {std::string(19, 'x') + twenty, true},
      {std::string(20, 'x') + twenty + "x", true},
      {std::string(21, 'x') + std::string(19, '=') + "x", false},
      {"ab " + std::string(10, '=') + " " + std::string(10, '='), false},
      {std::string(37, 'x') + std::string(19, '='), false},
      {std::string(37, 'x') + twenty, true},
  };
  for (const auto& c : cases) {
    driver::FrameStart start = driver::FrameStart::kNone;
    // The view takes in the string's closing 0 byte, hence the size plus one. Only the returned
    // verdict is checked, not the kind written to start.
    EXPECT_EQ(driver::IsFrameStart(text::CharsView(c.line.c_str(), c.line.size() + 1), start), c.start)
        << c.line;
  }
}

TEST(BatchReader, WarnsOfMissingCharactersAndCutLinesWithTheirLines) {
  // The list is shared with the fixture's callback and is compared whole below, so whatever
  // earlier reads left in it must go first.
  warnings.clear();
  std::string data = "ok\r\n5 \xe2\x82\xac and 6 \xe2\x82\xac\r\n";
  data += std::string(driver::kLongestSourceLine + 10, 'x') + "\r\nafter\r\n";
  const std::vector<std::string> lines = Lines(data, 4096);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "5 ? and 6 ?");
  EXPECT_EQ(lines[2].size(), driver::kLongestSourceLine);
  EXPECT_EQ(lines[3], "after");
  const std::vector<std::string> want = {
      "2: character U+20AC has no code page 437 form and is written as \"?\" (2 such characters on the line)",
      "3: line longer than 32000 characters; the rest is left out"};
  EXPECT_EQ(warnings, want);
}

}  // namespace
