// The batch source reader at its line limit: a line of exactly the limit, one short and one
// past, with each kind of line end and without one, wherever the reads end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/batch_reader.h"
#include "driver/source_reader_fixture.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"

namespace {

using namespace sourcetest;

constexpr std::size_t kLimit = driver::kLongestSourceLine;

TEST(BatchReaderEdges, ALineAtTheLimitIsWholeAndOnePastIsCutWithAWarning) {
  struct End {
    const char* what;
    std::string first, after;  // the first line (it fixes the line ends), the long line's end
  } ends[] = {
      {"CR LF", "a\r\n", "\r\n"},
      {"LF", "a\n", "\n"},
      {"CR LF, the last line without its end", "a\r\n", ""},
      {"CR LF, the last line with only its CR", "a\r\n", "\r"},
      {"LF, the last line without its end", "a\n", ""},
  };
  for (const End& e : ends) {
    for (std::size_t n : {kLimit - 1, kLimit, kLimit + 1, kLimit + 2}) {
      for (std::size_t chunk : {std::size_t{4096}, kLimit, kLimit + 1, std::size_t{7}}) {
        warnings.clear();
        const std::string data = e.first + std::string(n, 'x') + e.after + (e.after == "\r" || e.after.empty() ? "" : "z" + e.after);
        const std::vector<std::string> lines = Lines(data, chunk);
        const bool more = !(e.after == "\r" || e.after.empty());
        const std::string where = std::string(e.what) + ", " + std::to_string(n) + " characters, reads of " +
                                  std::to_string(chunk);
        ASSERT_EQ(lines.size(), more ? 3u : 2u) << where;
        EXPECT_EQ(lines[1], std::string(std::min(n, kLimit), 'x')) << where;
        if (more) {
          EXPECT_EQ(lines[2], "z") << where;
        }
        const std::vector<std::string> want =
            n > kLimit ? std::vector<std::string>{"2: line longer than 32000 characters; the rest is left out"}
                       : std::vector<std::string>{};
        EXPECT_EQ(warnings, want) << where;
      }
    }
  }
}

TEST(BatchReaderEdges, ACarriageReturnAtTheLimitIsPartOfTheLine) {
  // In a CR LF file a CR that is not before the LF is the line's character: at the limit's
  // place it is the character one past.
  warnings.clear();
  const std::vector<std::string> lines = Lines("a\r\n" + std::string(kLimit - 1, 'x') + "\r\r\nz\r\n", 4096);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], std::string(kLimit - 1, 'x') + "\r");
  EXPECT_EQ(warnings, std::vector<std::string>{});
  warnings.clear();
  const std::vector<std::string> cut = Lines("a\r\n" + std::string(kLimit, 'x') + "\r\r\nz\r\n", 4096);
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut[1], std::string(kLimit, 'x'));
  EXPECT_EQ(warnings, std::vector<std::string>{"2: line longer than 32000 characters; the rest is left out"});
}

// How many lines of a frame are kept: all of 65535, none past; and lines while they hold
// fewer bytes than the keeping limit, so the line that reaches it is the last one kept.
TEST(BatchReaderEdges, AFramesLinesAreKeptUpToTheirLimits) {
  lists::InitListStack(64 * 1024);
  struct Case {
    std::size_t lines, length;  // lines after the header, each of length characters
    std::uint16_t kept;         // with the header
  } cases[] = {
      {65533, 1, 65534},
      {65534, 1, 65535},
      {65535, 1, 65535},
      // The header's 2 bytes and 102 lines of 1285 are exactly the 131072 bytes kept.
      {101, 1285, 102},
      {102, 1285, 103},
      {103, 1285, 103},
      {110, 1285, 103},
  };
  for (const Case& c : cases) {
    std::string data = ":F\n";
    const std::string line = std::string(c.length, 'x') + "\n";
    for (std::size_t i = 0; i < c.lines; ++i) data += line;
    data += ":G\nlast\n";
    Bytes b{data, 0, 60000};
    driver::SourceReader r;
    ASSERT_EQ(r.Start(driver::ByteSource{Read, Rewind, &b}, Warning), support::kOk);
    lists::List frame = 0;
    std::uint32_t first = 0;
    bool tabs = false;
    ASSERT_TRUE(driver::NextSourceFrame(r, frame, first, tabs));
    EXPECT_EQ(lists::ListLength(frame), c.kept) << c.lines << " of " << c.length;
    // The next frame starts where it does, however many lines were left out.
    ASSERT_TRUE(driver::NextSourceFrame(r, frame, first, tabs));
    EXPECT_EQ(first, c.lines + 2) << c.lines << " of " << c.length;
    EXPECT_EQ(lists::ListLength(frame), 2u);
    lists::DisposeList(frame);
  }
}

// A frame's tabs are expanded wherever its lines hold them, and a frame without any is left
// as read and said to have none.
TEST(BatchReaderEdges, TabsAreExpandedInWhicheverLineHoldsThem) {
  lists::InitListStack(64 * 1024);
  struct Case {
    std::string frame;           // after the header line ":F"
    std::string second, third;   // the frame's lines 2 and 3 as kept
    bool tabs;
  } cases[] = {
      {"a\tb\nc\n", "a       b", "c", true},
      {"a\nb\tc\n", "a", "b       c", true},
      {"a\nb\n", "a", "b", false},
      {std::string("a\0\tb\nc\n", 7), "a", "c", false},  // the tab past the 0 byte is not the string's
  };
  for (const Case& c : cases) {
    Bytes b{":F\n" + c.frame, 0, 4096};
    driver::SourceReader r;
    ASSERT_EQ(r.Start(driver::ByteSource{Read, Rewind, &b}, Warning), support::kOk);
    lists::List frame = 0;
    std::uint32_t first = 0;
    bool tabs = false;
    ASSERT_TRUE(driver::NextSourceFrame(r, frame, first, tabs));
    ASSERT_EQ(lists::ListLength(frame), 3u);
    char line[64];
    std::int16_t kind = 0;
    lists::GetElmt(frame, 2, line, sizeof line, kind);
    EXPECT_EQ(std::string(line), c.second) << c.second;
    lists::GetElmt(frame, 3, line, sizeof line, kind);
    EXPECT_EQ(std::string(line), c.third) << c.third;
    EXPECT_EQ(tabs, c.tabs) << c.second;
    lists::DisposeList(frame);
  }
}

// One list carries frame after frame: each frame's lines are exactly its own, element by
// element as a new list would hold them (the characters up to a 0 byte and a 0 byte), whether
// a line is as long as the one before it in that place, shorter or longer, and whether the
// frame has more lines than the one before or fewer.
TEST(BatchReaderEdges, EachFrameHoldsItsOwnLinesWhateverTheFrameBeforeHeld) {
  lists::InitListStack(64 * 1024);
  const std::vector<std::vector<std::string>> frames = {
      {":A", "aaa", "bbbb", "cc"},
      {":B", "xyz", "b", "cccccc", "one more", "and another"},
      {":C", "q"},
      {":D", std::string("a\0b", 3), "zz"},
      {":E", "x", std::string("z\0", 2), "", "last"},
      {":F"},
  };
  std::string data;
  for (const auto& f : frames)
    for (const std::string& line : f) data += line + "\n";
  Bytes b{data, 0, 4096};
  driver::SourceReader r;
  ASSERT_EQ(r.Start(driver::ByteSource{Read, Rewind, &b}, Warning), support::kOk);
  lists::List frame = 0;
  std::uint32_t first = 0;
  bool tabs = false;
  for (const auto& f : frames) {
    ASSERT_TRUE(driver::NextSourceFrame(r, frame, first, tabs)) << f[0];
    ASSERT_EQ(lists::ListLength(frame), f.size()) << f[0];
    for (std::uint16_t i = 1; i <= f.size(); ++i) {
      const std::string want = f[i - 1].substr(0, f[i - 1].find('\0'));
      platform::Address addr = 0;
      std::uint16_t size = 0;
      std::int16_t kind = 0;
      lists::GetElmtAddr(frame, i, addr, size, kind);
      EXPECT_EQ(kind, lists::kString) << f[0] << " line " << i;
      EXPECT_EQ(size, want.size() + 1) << f[0] << " line " << i;
      EXPECT_EQ(std::string(lists::StringElementText(frame, i)), want) << f[0] << " line " << i;
    }
  }
  EXPECT_FALSE(driver::NextSourceFrame(r, frame, first, tabs));
  EXPECT_TRUE(lists::IsList(frame));
  EXPECT_EQ(lists::ListLength(frame), 0u);
  lists::DisposeList(frame);
}

}  // namespace
