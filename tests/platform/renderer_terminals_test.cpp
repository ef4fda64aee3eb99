// The renderer on terminals of many kinds: each terminal description (its terminfo entry as
// data, and a locale) against one order form painted and then changed. A fake terminal of the
// same kind must show the form exactly, and the bytes must hold nothing that kind misreads.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_terminal.h"
#include "platform/cp437.h"
#include "platform/renderer.h"
#include "platform/terminal_caps.h"

namespace {

using platform::CapsFor;
using platform::Charset;
using platform::ColourModel;
using platform::Renderer;
using platform::TerminalCaps;
using platform::TerminfoEntry;

constexpr platform::VideoCursor kBarCursor{20, 3, 6, 7};

struct Screen {
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(80 * 25 * 2);
  explicit Screen(std::uint8_t attr) { Fill(0, 0, 80 * 25, ' ', attr); }
  void Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    cells[(row * 80 + col) * 2] = ch;
    cells[(row * 80 + col) * 2 + 1] = attr;
  }
  void Fill(int col, int row, int n, std::uint8_t ch, std::uint8_t attr) {
    for (int k = 0; k < n; ++k) Put(col + k, row, ch, attr);
  }
  void Text(int col, int row, const std::string& s, std::uint8_t attr) {
    for (std::size_t k = 0; k < s.size(); ++k) Put(col + static_cast<int>(k), row, static_cast<std::uint8_t>(s[k]), attr);
  }
};

// The order form in colour: blue ground, a double-line box, a bright caption before normal
// text, a 30-cell field bar, an accented letter and a glyph of a control byte.
Screen ColourForm() {
  Screen s(0x17);
  s.Put(4, 1, 0xC9, 0x1E);
  s.Fill(5, 1, 50, 0xCD, 0x1E);
  s.Put(55, 1, 0xBB, 0x1E);
  for (int r = 2; r < 10; ++r) {
    s.Put(4, r, 0xBA, 0x1E);
    s.Put(55, r, 0xBA, 0x1E);
  }
  s.Put(4, 10, 0xC8, 0x1E);
  s.Fill(5, 10, 50, 0xCD, 0x1E);
  s.Put(55, 10, 0xBC, 0x1E);
  s.Text(6, 3, "Customer", 0x1F);
  s.Text(14, 3, " name", 0x17);
  s.Fill(20, 3, 30, ' ', 0x30);
  s.Put(6, 5, 0x82, 0x17);  // e acute
  s.Put(8, 5, 0x01, 0x17);  // the face of 01h
  s.Text(0, 24, "F1 Help", 0x70);
  return s;
}

// The same form as the monochrome text mode draws it: plain, intense, underlined, the bar in
// reverse video, and a hidden entry.
Screen MonoForm() {
  Screen s(0x07);
  s.Put(4, 1, 0xC9, 0x07);
  s.Fill(5, 1, 50, 0xCD, 0x07);
  s.Put(55, 1, 0xBB, 0x07);
  s.Text(6, 3, "Customer", 0x0F);
  s.Text(14, 3, " name", 0x07);
  s.Fill(20, 3, 30, ' ', 0x70);
  s.Text(6, 5, "Note", 0x01);
  s.Text(6, 7, "secret", 0x00);
  s.Text(0, 24, "F1 Help", 0x70);
  return s;
}

// The bar moves down a line, as Down does in a form, and a line is drawn below the box: the
// last cell sent is a line-drawing one.
void MoveBar(Screen& s, bool mono) {
  s.Fill(20, 3, 30, ' ', mono ? 0x07 : 0x17);
  s.Fill(20, 4, 30, ' ', mono ? 0x70 : 0x30);
  s.Fill(60, 12, 3, 0xC4, mono ? 0x07 : 0x17);
}

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The glyph a terminal of this character set shows for a code page 437 byte of the form.
char32_t ShownGlyph(std::uint8_t ch, Charset cs, bool lineDrawing) {
  if (cs == Charset::kUtf8) return platform::Cp437ToUnicode(ch);
  switch (ch) {
    case 0xC9: return lineDrawing ? U'┌' : U'+';
    case 0xBB: return lineDrawing ? U'┐' : U'+';
    case 0xC8: return lineDrawing ? U'└' : U'+';
    case 0xBC: return lineDrawing ? U'┘' : U'+';
    case 0xCD: case 0xC4: return lineDrawing ? U'─' : U'-';
    case 0xBA: return lineDrawing ? U'│' : U'|';
    case 0x82: return cs == Charset::kLatin1 ? U'é' : U'?';
    case 0x01: return U'?';
    default: return ch;
  }
}

void ExpectShows(const FakeTerminal& t, const Screen& s, const TerminalCaps& caps,
                 const std::string& what) {
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const std::uint8_t ch = s.cells[(r * 80 + c) * 2], a = s.cells[(r * 80 + c) * 2 + 1];
      const FakeCell& got = t.At(c, r);
      const FakeLook& look = t.LookAt(c, r);
      const std::string where = what + ": col " + std::to_string(c) + " row " + std::to_string(r);
      if (caps.colours == ColourModel::kMono) {
        ASSERT_EQ(got.glyph, a == 0x00 ? U' ' : ShownGlyph(ch, caps.charset, caps.HasLineDrawing())) << where;
        ASSERT_EQ(look, (FakeLook{(a & 0x08) != 0, a == 0x01, a == 0x70})) << where;
        ASSERT_EQ(got.fg, 37) << where;
        ASSERT_EQ(got.bg, 40) << where;
        continue;
      }
      ASSERT_EQ(got.glyph, ShownGlyph(ch, caps.charset, caps.HasLineDrawing())) << where;
      const bool bright = (a & 0x08) != 0;
      if (caps.colours == ColourModel::kEight) {
        ASSERT_EQ(got.fg, 30 + kAnsi[a & 7]) << where;
        ASSERT_EQ(look.bold, bright) << where;
      } else {
        ASSERT_EQ(got.fg, (bright ? 90 : 30) + kAnsi[a & 7]) << where;
      }
      ASSERT_EQ(got.bg, 40 + kAnsi[(a >> 4) & 7]) << where;
    }
  }
}

TerminfoEntry Entry(const char* name, bool bce, int colors, bool alt, bool shape, bool mouse,
                    const char* acsc, const char* smacs, const char* rmacs, const char* enacs) {
  TerminfoEntry e;
  e.name = name;
  e.found = true;
  e.bce = bce;
  e.colors = colors;
  if (alt) e.smcup = "\x1b[?1049h";
  if (shape) e.cursorShape = "\x1b[%p1%d q";
  if (mouse) e.kmous = "\x1b[M";
  e.acsc = acsc;
  e.smacs = smacs;
  e.rmacs = rmacs;
  e.enacs = enacs;
  return e;
}

constexpr char kLinuxAcs[] = "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
constexpr char kVt100Acs[] = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
const TerminfoEntry kXterm =
    Entry("xterm-256color", true, 256, true, true, true, kVt100Acs, "\x1b(0", "\x1b(B", "");
const TerminfoEntry kLinux =
    Entry("linux", true, 8, false, false, true, kLinuxAcs, "\x0e", "\x0f", "\x1b)0");
const TerminfoEntry kScreen =
    Entry("screen", false, 8, true, false, true, kLinuxAcs, "\x0e", "\x0f", "\x1b(B\x1b)0");
const TerminfoEntry kVt220 =
    Entry("vt220", false, -1, false, false, false, kVt100Acs, "\x1b(0$<2>", "\x1b(B$<4>", "\x1b)0");
const TerminfoEntry kBare = Entry("bare", false, -1, false, false, false, "", "", "", "");

TEST(RendererTerminals, EachKindShowsTheOrderFormAndGetsNothingItMisreads) {
  TerminfoEntry unknown;
  unknown.name = "no-such-terminal";
  struct Case {
    const char* what;
    TerminfoEntry entry;
    const char* codeset;
    bool monoWanted;
    FakeProfile profile;
    bool alternate, shape, mouse;
  } cases[] = {
      {"xterm-256color", kXterm, "UTF-8", false, {}, true, true, true},
      {"unknown TERM", unknown, "UTF-8", false, {}, true, true, true},
      {"linux", kLinux, "UTF-8", false, {true, false, true, true, false}, false, false, true},
      {"linux, C locale", kLinux, "ANSI_X3.4-1968", false, {true, false, true, false, false}, false, false, true},
      {"screen, defbce off", kScreen, "UTF-8", false, {false, false, true, true, false}, true, false, true},
      {"vt220", kVt220, "ANSI_X3.4-1968", false, {false, true, true, false, false}, false, false, false},
      {"no line drawing", kBare, "ANSI_X3.4-1968", false, {false, true, true, false, false}, false, false, false},
      {"xterm, Latin-1", kXterm, "ISO-8859-1", false, {true, true, false, false, true}, true, true, true},
      {"xterm, VB_VIDEO=mono", kXterm, "UTF-8", true, {false, true, true, true, false}, true, true, true},
  };
  for (const Case& c : cases) {
    const TerminalCaps caps = CapsFor(c.entry, c.codeset, c.monoWanted);
    const bool mono = caps.colours == ColourModel::kMono;
    Renderer r;
    r.SetCaps(caps);
    r.Reset(80, 25, 80, 25);
    FakeTerminal t(80, 25, c.profile);
    Screen s = mono ? MonoForm() : ColourForm();
    std::string bytes = platform::TakeOverSequence(caps);
    // The fake knows no private modes but the cursor's: the take-over is checked as text.
    bytes.erase(0, bytes.find("\x1b[?7l") + 5);
    r.Paint(s.cells.data(), kBarCursor, 3, bytes);
    ASSERT_TRUE(t.Feed(bytes)) << c.what << ": " << t.error();
    ExpectShows(t, s, caps, c.what);
    EXPECT_FALSE(t.InLineDrawing()) << c.what << ": left in the line-drawing set";
    MoveBar(s, mono);
    std::string change;
    r.Paint(s.cells.data(), kBarCursor, 3, change);
    ASSERT_TRUE(t.Feed(change)) << c.what << ": " << t.error();
    ExpectShows(t, s, caps, std::string(c.what) + ", bar moved");
    EXPECT_FALSE(t.InLineDrawing()) << c.what << ": left in the line-drawing set";

    const std::string take = platform::TakeOverSequence(caps), back = platform::GiveBackSequence(caps);
    EXPECT_EQ(take.find("\x1b[?1049h") != std::string::npos, c.alternate) << c.what;
    EXPECT_EQ(back.find("\x1b[?1049l") != std::string::npos, c.alternate) << c.what;
    if (!c.alternate) {
      EXPECT_NE(back.find("\x1b[2J\x1b[999;1H"), std::string::npos) << c.what;
    }
    EXPECT_EQ((bytes + change + back).find(" q") != std::string::npos, c.shape) << c.what;
    EXPECT_EQ(caps.mouse, c.mouse) << c.what;
    for (char b : bytes + change + take + back) {
      const auto u = static_cast<unsigned char>(b);
      if (!c.profile.utf8) {
        EXPECT_FALSE(u >= 0x80 && u < 0xA0) << c.what << ": C1 byte " << int(u);
      }
      EXPECT_NE(u, '$') << c.what << ": terminfo padding sent";
    }
  }
}

TEST(RendererTerminals, XtermGetsTheSequencesItAlwaysGot) {
  // xterm and its kin, or a TERM terminfo does not know, get the set the program always sent.
  const TerminalCaps caps = CapsFor(kXterm, "UTF-8", false);
  EXPECT_EQ(platform::TakeOverSequence(caps), "\x1b[?1049h\x1b[?7l");
  EXPECT_EQ(platform::GiveBackSequence(caps), "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l");
  Renderer ours, always;
  ours.SetCaps(caps);
  ours.Reset(80, 25, 80, 25);
  always.Reset(80, 25, 80, 25);
  Screen s = ColourForm();
  std::string a, b;
  ours.Paint(s.cells.data(), kBarCursor, 3, a);
  always.Paint(s.cells.data(), kBarCursor, 3, b);
  EXPECT_EQ(a, b);
}

TEST(RendererTerminals, EightColoursTakeBoldBackBeforeANormalForeground) {
  struct Case {
    int from;
    std::uint8_t to;
    const char* sgr;
  } cases[] = {
      {-1, 0x1F, "\x1b[0;1;37;44m"}, {-1, 0x17, "\x1b[0;37;44m"}, {0x1F, 0x17, "\x1b[22m"},
      {0x1F, 0x1E, "\x1b[33m"},      {0x17, 0x1E, "\x1b[1;33m"},  {0x1E, 0x30, "\x1b[22;30;46m"},
  };
  for (const auto& c : cases) {
    std::string out;
    Renderer::AppendSgr(c.from, c.to, out, ColourModel::kEight);
    EXPECT_EQ(out, c.sgr) << c.from << " to " << int(c.to);
  }
  // Monochrome: only the attributes, and a reset when one goes.
  struct MonoCase {
    int from;
    std::uint8_t to;
    const char* sgr;
  } mono[] = {
      {-1, 0x70, "\x1b[0;7m"}, {0x07, 0x0F, "\x1b[1m"}, {0x0F, 0x07, "\x1b[0m"},
      {0x07, 0x01, "\x1b[4m"}, {0x07, 0x87, "\x1b[5m"}, {0x07, 0x17, ""},
  };
  for (const auto& c : mono) {
    std::string out;
    Renderer::AppendSgr(c.from, c.to, out, ColourModel::kMono);
    EXPECT_EQ(out, c.sgr) << c.from << " to " << int(c.to);
  }
}

TEST(RendererTerminals, OverlongLineDrawingSequencesAreNotUsed) {
  // The give-back sequence must fit the signal handlers' buffer whole: such an entry gets the
  // ASCII stand-ins.
  TerminfoEntry e = kVt220;
  e.rmacs = "\x1b(B" + std::string(40, '\x07');
  const TerminalCaps caps = CapsFor(e, "ANSI_X3.4-1968", false);
  EXPECT_FALSE(caps.HasLineDrawing());
  EXPECT_LT(platform::GiveBackSequence(caps).size(), 160u);
  EXPECT_TRUE(CapsFor(kVt220, "ANSI_X3.4-1968", false).HasLineDrawing());
}

TEST(RendererTerminals, TheHostDatabaseDescribesTheKnownTerminals) {
  struct Case {
    const char* term;
    bool bce;
    ColourModel colours;
    bool alternate, shape;
  } cases[] = {
      {"xterm-256color", true, ColourModel::kSixteen, true, true},
      {"linux", true, ColourModel::kEight, false, false},
      {"vt220", false, ColourModel::kMono, false, false},
      {"screen", false, ColourModel::kEight, true, false},
  };
  for (const Case& c : cases) {
    const TerminfoEntry e = platform::ReadTerminfo(c.term);
    if (!e.found) {
      ADD_FAILURE() << c.term << " is not in the terminfo database";
      continue;
    }
    const TerminalCaps caps = CapsFor(e, "UTF-8", false);
    EXPECT_EQ(caps.backColourErase, c.bce) << c.term;
    EXPECT_EQ(caps.colours, c.colours) << c.term;
    EXPECT_EQ(caps.alternateScreen, c.alternate) << c.term;
    EXPECT_EQ(caps.cursorShape, c.shape) << c.term;
  }
  EXPECT_FALSE(platform::ReadTerminfo("no-such-terminal-anywhere").found);
  // GNU screen keeps Esc back while the mouse is on; tmux, which may also say TERM=screen,
  // does not, and sets no STY of its own.
  EXPECT_TRUE(platform::GnuScreenWindow("screen", "1234.pts-0.host"));
  EXPECT_TRUE(platform::GnuScreenWindow("screen.xterm-256color", "1234.pts-0.host"));
  EXPECT_FALSE(platform::GnuScreenWindow("screen", nullptr));
  EXPECT_FALSE(platform::GnuScreenWindow("tmux-256color", "1234.pts-0.host"));
  EXPECT_FALSE(platform::ReadTerminfo("").found);
}

// The character set the environment's locale gives, as the C library reads LC_ALL, LC_CTYPE
// and LANG: an installed locale's own, a UTF-8 name taken at its word, else ASCII. The program
// stays in the C locale.
TEST(RendererTerminals, TheLocaleGivesTheCharacterSet) {
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
    const char* codeset;
  } cases[] = {
      {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
      {nullptr, nullptr, "C.UTF-8", "UTF-8"},
      {nullptr, nullptr, "C", "ANSI_X3.4-1968"},
      {nullptr, nullptr, "POSIX", "ANSI_X3.4-1968"},
      {nullptr, nullptr, "xx_NOWHERE.utf8", "UTF-8"},  // not installed: its name says it
      {nullptr, nullptr, "xx_NOWHERE", "ANSI_X3.4-1968"},
      {"C", nullptr, "C.UTF-8", "ANSI_X3.4-1968"},     // LC_ALL first
      {nullptr, "C.UTF-8", "C", "UTF-8"},              // then LC_CTYPE
      {"", "C", "C.UTF-8", "ANSI_X3.4-1968"},          // an empty one counts as unset
  };
  const auto set = [](const char* var, const char* value) {
    if (value != nullptr) {
      ::setenv(var, value, 1);
    } else {
      ::unsetenv(var);
    }
  };
  std::string saved[3];
  bool had[3];
  const char* vars[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(vars[i]);
    had[i] = v != nullptr;
    if (had[i]) saved[i] = v;
  }
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  for (const Case& c : cases) {
    set("LC_ALL", c.all);
    set("LC_CTYPE", c.ctype);
    set("LANG", c.lang);
    EXPECT_EQ(platform::LocaleCodeset(), c.codeset)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " " << (c.lang ? c.lang : "-");
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
  }
  for (int i = 0; i < 3; ++i) set(vars[i], had[i] ? saved[i].c_str() : nullptr);
}

}  // namespace
