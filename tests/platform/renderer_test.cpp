// The renderer against a fake terminal: exact bytes for small changes, the code page table,
// the colour mapping, and that any sequence of screens arrives intact.
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fake_terminal.h"
#include "fixtures/scratch_dir.h"
#include "platform/cp437.h"

namespace {

using platform::Renderer;
using platform::VideoCursor;

constexpr VideoCursor kHidden{0, 0, 0x20, 0};

struct Screen {
  int cols, rows;
  std::vector<std::uint8_t> cells;
  Screen(int c, int r) : cols(c), rows(r), cells(c * r * 2) {
    for (int i = 0; i < c * r; ++i) {
      cells[i * 2] = ' ';
      cells[i * 2 + 1] = 0x07;
    }
  }
  void Set(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    cells[(row * cols + col) * 2] = ch;
    cells[(row * cols + col) * 2 + 1] = attr;
  }
};

// The SGR foreground of each PC colour: black, blue, green, cyan, red, magenta, brown, light
// grey, then their bright forms. A background is the dark form's code plus 10.
constexpr int kForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

FakeCell Expected(std::uint8_t ch, std::uint8_t attr) {
  return FakeCell{platform::Cp437ToUnicode(ch), kForeground[attr & 15],
                  kForeground[(attr >> 4) & 7] + 10, (attr & 0x80) != 0};
}

void ExpectShows(const FakeTerminal& t, const Screen& s, int cols, int rows) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const std::uint8_t* cell = &s.cells[(r * s.cols + c) * 2];
      ASSERT_EQ(t.At(c, r), Expected(cell[0], cell[1])) << "col " << c << " row " << r;
    }
  }
}

std::string Paint(Renderer& r, const Screen& s, VideoCursor cur = kHidden) {
  std::string out;
  r.Paint(s.cells.data(), cur, 3, out);
  return out;
}

TEST(Renderer, SingleChangedCellSendsOneMoveOneColourAndTheCharacter) {
  struct Case {
    const char* what;
    int col, row;
    std::uint8_t ch, attr;
    const char* bytes;
  } cases[] = {
      {"same colours", 10, 5, 'A', 0x07, "\x1b[6;11HA"},
      {"new colours", 10, 5, 'A', 0x1E, "\x1b[6;11H\x1b[93;44mA"},
      {"first column", 0, 5, 'A', 0x07, "\x1b[6HA"},
      {"blinking", 0, 0, 'A', 0x87, "\x1b[H\x1b[5mA"},
      {"box corner as UTF-8", 79, 24, 0xC9, 0x07, "\x1b[25;80H\xe2\x95\x94"},
  };
  for (const auto& c : cases) {
    Renderer r;
    r.Reset(80, 25, 80, 25);
    Screen s(80, 25);
    Paint(r, s);
    s.Set(c.col, c.row, c.ch, c.attr);
    EXPECT_EQ(Paint(r, s), c.bytes) << c.what;
    EXPECT_EQ(Paint(r, s), "") << c.what << ": nothing changed, nothing sent";
  }
}

TEST(Renderer, ColourSequencesMapThePcOrderOntoAnsi) {
  struct Case {
    int from;
    std::uint8_t to;
    const char* sgr;
  } cases[] = {
      {-1, 0x07, "\x1b[0;37;40m"},  // light grey on black
      {-1, 0x01, "\x1b[0;34;40m"},  // PC 1 is blue: ANSI 4
      {-1, 0x04, "\x1b[0;31;40m"},  // PC 4 is red: ANSI 1
      {-1, 0x06, "\x1b[0;33;40m"},  // brown
      {-1, 0x3C, "\x1b[0;91;46m"},  // pink on cyan
      {-1, 0xCE, "\x1b[0;93;41;5m"},  // yellow on red, blinking
      {0x07, 0x17, "\x1b[44m"},     // only the background changes
      {0x17, 0x1F, "\x1b[97m"},     // only the foreground
      {0x87, 0x07, "\x1b[25m"},     // blinking off
      {0x07, 0x07, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    Renderer::AppendSgr(c.from, c.to, out);
    EXPECT_EQ(out, c.sgr) << "from " << c.from << " to " << int(c.to);
  }
  // Every foreground, and every background beneath its own dark form.
  for (int pc = 0; pc < 16; ++pc) {
    std::string out;
    Renderer::AppendSgr(-1, static_cast<std::uint8_t>(pc | (pc & 7) << 4), out);
    EXPECT_EQ(out, "\x1b[0;" + std::to_string(kForeground[pc]) + ";" +
                       std::to_string(kForeground[pc & 7] + 10) + "m")
        << "PC colour " << pc;
  }
}

TEST(Renderer, CodePageHasGlyphsForControlBytesAndMapsBack) {
  struct Glyph {
    std::uint8_t b;
    char32_t u;
  } glyphs[] = {{0x00, U' '}, {0x10, U'►'}, {0x11, U'◄'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x7F, U'⌂'}};
  for (const auto& g : glyphs) EXPECT_EQ(platform::Cp437ToUnicode(g.b), g.u) << int(g.b);
  for (int b = 1; b < 0x20; ++b) EXPECT_GE(platform::Cp437ToUnicode(b), 0xA0u) << b;

  std::uint8_t back = 0;
  ASSERT_TRUE(platform::UnicodeToCp437(U'═', back));
  EXPECT_EQ(back, 0xCD);
  ASSERT_TRUE(platform::UnicodeToCp437(U' ', back));
  EXPECT_EQ(back, 0x20);
  EXPECT_FALSE(platform::UnicodeToCp437(U'€', back));
}

TEST(Renderer, CodePageMatchesIconv) {
  // 7Fh is the one byte of 20h-FEh that iconv leaves a control character; it has its glyph.
  std::string ours, bytes;
  for (int b = 0x20; b <= 0xFE; ++b) {
    if (b == 0x7F) continue;
    char buf[4];
    ours.append(buf, platform::Cp437ToUtf8(static_cast<std::uint8_t>(b), buf));
    bytes.push_back(static_cast<char>(b));
  }
  testing_files::ScratchDir dir;
  dir.Put("cp437.bin", bytes);
  std::FILE* p = popen(("iconv -f CP437 -t UTF-8 " + (dir / "cp437.bin") + " 2>/dev/null").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string theirs;
  char buf[256];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) theirs.append(buf, n);
  if (pclose(p) != 0) GTEST_SKIP() << "iconv cannot convert code page 437 here";
  EXPECT_EQ(ours, theirs);
}

TEST(Renderer, AnySequenceOfScreensArrivesIntactOnTheTerminal) {
  // Random edits of random sizes, with the cursor moving and changing shape: after every paint
  // the fake terminal must show exactly video memory.
  std::mt19937 rng(4711);
  Renderer r;
  r.Reset(80, 25, 80, 25);
  Screen s(80, 25);
  FakeTerminal t(80, 25);
  for (int round = 0; round < 200; ++round) {
    int edits = static_cast<int>(rng() % 40);
    for (int e = 0; e < edits; ++e) {
      int row = static_cast<int>(rng() % 25), col = static_cast<int>(rng() % 80);
      int len = static_cast<int>(rng() % 20) + 1;
      std::uint8_t attr = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : 0x07);
      for (int k = 0; k < len && col + k < 80; ++k) {
        s.Set(col + k, row, static_cast<std::uint8_t>(rng() % 3 == 0 ? ' ' : rng()), attr);
      }
    }
    // A long run of blanks, as a field's bar or a cleared line gives, now and then.
    if (round % 3 == 0) {
      int row = static_cast<int>(rng() % 25), col = static_cast<int>(rng() % 80);
      int len = static_cast<int>(rng() % 40) + 8;
      std::uint8_t attr = static_cast<std::uint8_t>(rng());
      for (int k = 0; k < len && col + k < 80; ++k) s.Set(col + k, row, ' ', attr);
    }
    VideoCursor cur{static_cast<std::uint8_t>(rng() % 80), static_cast<std::uint8_t>(rng() % 25),
                    static_cast<std::uint8_t>(rng() % 3 == 0 ? 0x20 : rng() % 8), 7};
    ASSERT_TRUE(t.Feed(Paint(r, s, cur))) << t.error();
    ExpectShows(t, s, 80, 25);
    if (cur.start & 0x20) {
      EXPECT_FALSE(t.cursorVisible());
    } else {
      EXPECT_TRUE(t.cursorVisible());
      EXPECT_EQ(t.col(), cur.col);
      EXPECT_EQ(t.row(), cur.row);
    }
  }
}

TEST(Renderer, ALongRunOfBlanksIsErasedInOneSequence) {
  Renderer r;
  r.Reset(80, 25, 80, 25);
  Screen s(80, 25);
  Paint(r, s);
  for (int k = 0; k < 20; ++k) s.Set(10 + k, 5, ' ', 0x40);  // a red bar
  s.Set(30, 5, 'x', 0x40);
  const std::string bytes = Paint(r, s);
  EXPECT_NE(bytes.find("\x1b[20X"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("          "), std::string::npos) << bytes;
  FakeTerminal t(80, 25);
  Renderer again;
  again.Reset(80, 25, 80, 25);
  ASSERT_TRUE(t.Feed(Paint(again, s))) << t.error();
  ExpectShows(t, s, 80, 25);
  // Nine blanks are written as they are.
  for (int k = 0; k < 9; ++k) s.Set(10 + k, 7, ' ', 0x40);
  EXPECT_EQ(Paint(r, s).find('X'), std::string::npos);
}

TEST(Renderer, ResizeRepaintsEverythingClippedToTheTerminal) {
  Renderer r;
  r.Reset(80, 25, 80, 25);
  Screen s(80, 25);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) s.Set(col, row, static_cast<std::uint8_t>('A' + col % 26), 0x1F);
  }
  FakeTerminal big(80, 25);
  ASSERT_TRUE(big.Feed(Paint(r, s))) << big.error();

  // A terminal smaller than the screen: the part that fits, and on the last row a notice of
  // the size needed.
  r.Resize(40, 10);
  FakeTerminal small(40, 10);
  std::string out = Paint(r, s);
  ASSERT_TRUE(small.Feed(out)) << small.error();
  ExpectShows(small, s, 40, 9);
  std::string notice;
  for (int col = 0; col < 40; ++col) notice += static_cast<char>(small.At(col, 9).glyph);
  EXPECT_EQ(notice, "Terminal 40x10; make it at least 80x25. ");
  EXPECT_EQ(out.find("\x1b[11"), std::string::npos) << "nothing below row 10";
  // Changes after it leave the notice alone.
  s.Set(0, 9, 'Z', 0x1F);
  ASSERT_TRUE(small.Feed(Paint(r, s)));
  EXPECT_EQ(small.At(0, 9).glyph, U'T');

  // Only the width short: the notice goes below the screen, which shows every row.
  Renderer wide;
  wide.Reset(80, 25, 60, 30);
  FakeTerminal narrow(60, 30);
  ASSERT_TRUE(narrow.Feed(Paint(wide, s))) << narrow.error();
  ExpectShows(narrow, s, 60, 25);
  EXPECT_EQ(narrow.At(0, 25).glyph, U'T');

  // A terminal as large as the screen has no notice.
  Renderer fits;
  fits.Reset(80, 25, 80, 26);
  EXPECT_EQ(Paint(fits, s).find("Terminal"), std::string::npos);

  // Video memory that does not fit, the cursor outside: the cursor is hidden, not misplaced.
  std::string hidden;
  r.Paint(s.cells.data(), VideoCursor{50, 5, 6, 7}, 3, hidden);
  ASSERT_TRUE(small.Feed(hidden));
  EXPECT_FALSE(small.cursorVisible());
}

}  // namespace
