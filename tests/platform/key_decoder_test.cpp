// The key decoder: terminal sequences to key codes, split reads and the escape timeout.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Key codes as ReadKey builds them: 0 and a scan code make 256 + scan code.
std::vector<int> Codes(const std::string& bytes) {
  std::vector<int> codes;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0 && i + 1 < bytes.size()) {
      codes.push_back(256 + static_cast<unsigned char>(bytes[++i]));
    } else {
      codes.push_back(b);
    }
  }
  return codes;
}

struct Read {
  std::string bytes;
  std::uint64_t atMs;
};

// Feeds the reads, then lets every pending escape time out.
std::vector<int> Decode(const std::vector<Read>& reads) {
  platform::KeyDecoder d;
  std::string out;
  for (const Read& r : reads) EXPECT_TRUE(d.Feed(r.bytes, r.atMs, out));
  d.Expire(1000000, out);
  return Codes(out);
}

TEST(KeyDecoder, OneReadSequencesGiveThePcKeyCodes) {
  struct Case {
    const char* bytes;
    std::vector<int> codes;
  };
  const Case cases[] = {
      // The other forms of the keys (the table below has the xterm ones): VT220 and Linux
      // console function keys, rxvt's F13 and on as Shift-F3 and on, SS3 with a modifier.
      {"\x1b[11~", {315}}, {"\x1b[14~", {318}}, {"\x1b[[A", {315}}, {"\x1b[[E", {319}},
      {"\x1b[31~", {346}}, {"\x1b[25~", {342}}, {"\x1b[34~", {349}}, {"\x1bO2P", {340}},
      {"\x1bOA", {328}}, {"\x1bOD", {331}}, {"\x1b[a", {328}}, {"\x1bOH", {327}},
      {"\x1b[1~", {327}}, {"\x1b[7~", {327}}, {"\x1bOF", {335}}, {"\x1b[4~", {335}},
      {"\x1b[8~", {335}}, {"\x1b[Z", {271}}, {"\x1b\t", {271}},
      // Ctrl with arrows and paging keys, rxvt forms; the kitty forms.
      {"\x1bOd", {371}}, {"\x1bOc", {372}}, {"\x1b[5^", {388}}, {"\x1b[6^", {374}},
      {"\x1b[101;3u", {274}}, {"\x1b[27u", {27}},
      // Byte rules.
      {"\x7f", {8}}, {"\x08", {8}}, {"\r", {13}}, {"\n", {10}}, {"\t", {9}},
      {"\x01\x1a", {1, 26}}, {"az~", {'a', 'z', '~'}},
      // UTF-8 becomes code page 437; what it cannot show is dropped.
      {"\xc3\xa9", {0x82}}, {"\xe2\x96\x91", {0xB0}}, {"\xe2\x82\xac", {}}, {"\xe2\x98\xba", {}},
      // A byte that starts no character is a key typed with Meta (below).
      {"\xff" "a", {8, 'a'}}, {"\xc3" "a", {302, 'a'}},
      // Unknown sequences are swallowed whole; a lone Esc is 27, ESC ESC two keys.
      {"\x1b[99~x", {'x'}}, {"\x1b[?1;2cx", {'x'}}, {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17~y", {'y'}},
      {"\x1b", {27}}, {"\x1b\x1b", {27, 27}}, {"\x1b\x1b[A", {27, 328}},
      // A control byte breaks off a sequence; the byte itself is a key.
      {"\x1b[1\r", {13}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode({{c.bytes, 0}}), c.codes) << testing::PrintToString(std::string(c.bytes));
  }
  EXPECT_EQ(Decode({{std::string("\0", 1), 0}}), std::vector<int>{259});  // Ctrl-@
}

// The whole key table: every function, arrow and editing key plain and with each modifier
// parameter, and every Alt-letter and Alt-digit. Scan codes are the PC's.
TEST(KeyDecoder, EveryKeyOfTheTableWithEveryModifier) {
  struct Key {
    const char* name;
    const char* plain;  // the sequence without modifiers
    const char* stem;   // the modified form is "ESC [" stem ";" m final
    char final;
    int scan[4];  // plain, Shift, Ctrl, Alt
  };
  const Key keys[] = {
      {"F1", "\x1bOP", "1", 'P', {0x3B, 0x54, 0x5E, 0x68}},
      {"F2", "\x1bOQ", "1", 'Q', {0x3C, 0x55, 0x5F, 0x69}},
      {"F3", "\x1bOR", "1", 'R', {0x3D, 0x56, 0x60, 0x6A}},
      {"F4", "\x1bOS", "1", 'S', {0x3E, 0x57, 0x61, 0x6B}},
      {"F5", "\x1b[15~", "15", '~', {0x3F, 0x58, 0x62, 0x6C}},
      {"F6", "\x1b[17~", "17", '~', {0x40, 0x59, 0x63, 0x6D}},
      {"F7", "\x1b[18~", "18", '~', {0x41, 0x5A, 0x64, 0x6E}},
      {"F8", "\x1b[19~", "19", '~', {0x42, 0x5B, 0x65, 0x6F}},
      {"F9", "\x1b[20~", "20", '~', {0x43, 0x5C, 0x66, 0x70}},
      {"F10", "\x1b[21~", "21", '~', {0x44, 0x5D, 0x67, 0x71}},
      {"F11", "\x1b[23~", "23", '~', {0x85, 0x87, 0x89, 0x8B}},
      {"F12", "\x1b[24~", "24", '~', {0x86, 0x88, 0x8A, 0x8C}},
      {"Up", "\x1b[A", "1", 'A', {0x48, 0x48, 0x8D, 0x98}},
      {"Down", "\x1b[B", "1", 'B', {0x50, 0x50, 0x91, 0xA0}},
      {"Left", "\x1b[D", "1", 'D', {0x4B, 0x4B, 0x73, 0x9B}},
      {"Right", "\x1b[C", "1", 'C', {0x4D, 0x4D, 0x74, 0x9D}},
      {"Home", "\x1b[H", "1", 'H', {0x47, 0x47, 0x77, 0x97}},
      {"End", "\x1b[F", "1", 'F', {0x4F, 0x4F, 0x75, 0x9F}},
      {"PgUp", "\x1b[5~", "5", '~', {0x49, 0x49, 0x84, 0x99}},
      {"PgDn", "\x1b[6~", "6", '~', {0x51, 0x51, 0x76, 0xA1}},
      {"Ins", "\x1b[2~", "2", '~', {0x52, 0x52, 0x92, 0xA2}},
      {"Del", "\x1b[3~", "3", '~', {0x53, 0x53, 0x93, 0xA3}},
  };
  // The modifier parameter and the column it chooses: Alt before Ctrl before Shift.
  const std::pair<int, int> modifiers[] = {{2, 1}, {3, 3}, {4, 3}, {5, 2}, {6, 2}, {7, 3}, {8, 3}};
  for (const Key& k : keys) {
    EXPECT_EQ(Decode({{k.plain, 0}}), std::vector<int>{256 + k.scan[0]}) << k.name;
    for (const auto& [m, column] : modifiers) {
      std::string bytes = std::string("\x1b[") + k.stem + ";" + std::to_string(m) + k.final;
      EXPECT_EQ(Decode({{bytes, 0}}), std::vector<int>{256 + k.scan[column]})
          << k.name << " with modifier parameter " << m;
    }
  }

  // Alt with a letter in either case, a digit, minus or equals: ESC and the key in one read.
  const std::pair<const char*, int> rows[] = {
      {"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}, {"1234567890-=", 0x78}};
  for (const auto& [row, first] : rows) {
    for (int i = 0; row[i] != 0; ++i) {
      std::vector<int> code{256 + first + i};
      char c = row[i];
      EXPECT_EQ(Decode({{std::string("\x1b") + c, 0}}), code) << "Alt-" << c;
      if (c >= 'a' && c <= 'z') {
        EXPECT_EQ(Decode({{std::string("\x1b") + static_cast<char>(c - 32), 0}}), code) << "Alt-" << c;
      }
    }
  }
  // Ctrl-letters are their control bytes; Ctrl-C is not a key (it ends the program).
  for (int b = 1; b <= 26; ++b) {
    if (b == 3) continue;
    EXPECT_EQ(Decode({{std::string(1, static_cast<char>(b)), 0}}), std::vector<int>{b});
  }
}

TEST(KeyDecoder, SplitReadsAndTheEscapeTimeout) {
  struct Case {
    const char* what;
    std::vector<Read> reads;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"sequence completed by a later read in time", {{"\x1b", 0}, {"[A", 10}}, {328}},
      {"sequence split inside its parameters", {{"\x1b[1;", 0}, {"5D", 20}}, {371}},
      {"Esc, then a key in another read", {{"\x1b", 0}, {"x", 10}}, {27, 'x'}},
      {"Esc, then [ after the timeout", {{"\x1b", 0}, {"[A", 60}}, {27, '[', 'A'}},
      {"timeout inside a sequence", {{"\x1b[1;", 0}, {"5D", 70}}, {27, '[', '1', ';', '5', 'D'}},
      {"ESC O alone in one read is Alt-O", {{"\x1bO", 0}}, {280}},
      {"ESC, then O in another read", {{"\x1b", 0}, {"O", 10}}, {27, 'O'}},
      {"Linux-console F-key split", {{"\x1b[", 0}, {"[B", 5}}, {316}},
      {"UTF-8 split across reads", {{"\xc3", 0}, {"\xa9", 10}}, {0x82}},
      {"UTF-8 split after its second byte", {{"\xe2\x96", 0}, {"\x91", 20}}, {0xB0}},
      {"a first byte whose rest never comes is Meta", {{"\xc3", 0}, {"\xa9", 60}}, {302, ')'}},
      {"rxvt's Shift-Del, then a key in another read", {{"\x1b[3$", 0}, {"x", 10}}, {339, 'x'}},
      {"rxvt's Shift-Del split before its $", {{"\x1b[3", 0}, {"$", 10}}, {339}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.reads), c.codes) << c.what;
}

// rxvt marks Shift with "$", Ctrl with "^" and both with "@" in place of the "~" of the VT220
// numbers; each form gives the key that the modifier parameter would.
TEST(KeyDecoder, RxvtModifierForms) {
  struct Case {
    const char* bytes;
    int code;
  } cases[] = {
      {"\x1b[2$", 338}, {"\x1b[3$", 339}, {"\x1b[7$", 327}, {"\x1b[8$", 335},  // Shift-Ins .. End
      {"\x1b[5$", 329}, {"\x1b[6$", 337}, {"\x1b[23$", 391}, {"\x1b[24$", 392},  // PgUp, F11, F12
      {"\x1b[2^", 402}, {"\x1b[3^", 403}, {"\x1b[7^", 375}, {"\x1b[8^", 373},  // Ctrl-Ins .. End
      {"\x1b[5^", 388}, {"\x1b[6^", 374}, {"\x1b[11^", 350}, {"\x1b[21^", 359},
      {"\x1b[23^", 393}, {"\x1b[24^", 394}, {"\x1b[3@", 403}, {"\x1b[5@", 388},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode({{c.bytes, 0}}), std::vector<int>{c.code}) << testing::PrintToString(std::string(c.bytes));
    // Nothing waits for more: a key right after it is a key of its own.
    EXPECT_EQ(Decode({{std::string(c.bytes) + "x", 0}}), (std::vector<int>{c.code, 'x'}))
        << testing::PrintToString(std::string(c.bytes));
  }
  // A report with "$" among its parameters is no key and is swallowed whole.
  EXPECT_EQ(Decode({{"\x1b[4;2$yx", 0}}), std::vector<int>{'x'});
  EXPECT_EQ(Decode({{"\x1b[?1;2$yx", 0}}), std::vector<int>{'x'});
}

// Meta as the eighth bit: a byte that does not start a well-formed UTF-8 character, or whose
// character is not complete within the escape timeout, is Alt with the key of its low bits.
TEST(KeyDecoder, EightBitMetaAndUtf8KeepApart) {
  struct Case {
    const char* what;
    std::vector<Read> reads;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"Meta-d alone", {{"\xe4", 0}}, {288}},
      {"Meta-a", {{"\xe1", 0}}, {286}},
      {"Meta-A, never a first byte", {{"\xc1", 0}}, {286}},
      {"Meta-1, a continuation byte", {{"\xb1", 0}}, {376}},
      {"Meta-d twice in one read", {{"\xe4\xe4", 0}}, {288, 288}},
      {"Meta-d then a letter", {{"\xe4x", 0}}, {288, 'x'}},
      {"Meta-d in two reads", {{"\xe4", 0}, {"\xe4", 20}}, {288, 288}},
      {"Meta-Enter", {{"\x8d", 0}}, {13}},
      {"Meta-Esc", {{"\x9b", 0}}, {27}},
      {"Meta-key without an Alt code", {{"\xbb", 0}}, {';'}},
      {"typed a-umlaut in UTF-8", {{"\xc3\xa4", 0}}, {0x84}},
      {"typed box glyph in UTF-8", {{"\xe2\x95\x94", 0}}, {0xC9}},
      {"an overlong form is no character", {{"\xe0\x80\x80", 0}}, {'`', 259, 259}},
      {"a surrogate is no character", {{"\xed\xa0\x80", 0}}, {306, ' ', 259}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.reads), c.codes) << c.what;

  // A lone first byte waits as an Esc does.
  platform::KeyDecoder d;
  std::string out;
  ASSERT_TRUE(d.Feed("\xe4", 100, out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(d.WaitMs(120), 30);
  d.Expire(150, out);
  EXPECT_EQ(Codes(out), std::vector<int>{288});
}

TEST(KeyDecoder, TellsHowLongToWaitAndStopsAtCtrlC) {
  platform::KeyDecoder d;
  std::string out;
  EXPECT_EQ(d.WaitMs(0), -1);
  EXPECT_TRUE(d.Feed("\x1b", 100, out));
  EXPECT_EQ(d.WaitMs(120), 30);
  d.Expire(149, out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(d.WaitMs(150), 0);
  d.Expire(150, out);
  EXPECT_EQ(out, "\x1b");
  EXPECT_EQ(d.WaitMs(150), -1);

  out.clear();
  EXPECT_FALSE(d.Feed("ab\x03" "cd", 200, out));
  EXPECT_EQ(out, "ab");
  d.Reset();
  EXPECT_FALSE(d.Feed("\x1b[99;5u", 300, out));  // kitty's Ctrl-C
}

}  // namespace

namespace {

using Mouse = platform::MouseEvent;
using MouseKind = platform::MouseEvent::Kind;

// Mouse reports: a press of the first button and the wheel become the mouse key (510) with
// their event; releases, motion, the other buttons and broken reports are swallowed
// and the keys around them stay as they are.
TEST(KeyDecoder, MouseReportsInBothForms) {
  struct Case {
    const char* what;
    std::vector<Read> reads;
    std::vector<int> codes;
    std::vector<Mouse> events;
  };
  const Case cases[] = {
      {"a click", {{"\x1b[<0;12;5M", 0}}, {510}, {{MouseKind::kPress, 12, 5}}},
      {"its release", {{"\x1b[<0;12;5m", 0}}, {}, {}},
      {"click and release in one read", {{"\x1b[<0;1;1M\x1b[<0;1;1m", 0}}, {510}, {{MouseKind::kPress, 1, 1}}},
      {"the wheel up and down", {{"\x1b[<64;40;10M\x1b[<65;40;11M", 0}}, {510, 510},
       {{MouseKind::kWheelUp, 40, 10}, {MouseKind::kWheelDown, 40, 11}}},
      {"a click with Shift, Alt and Ctrl", {{"\x1b[<28;3;4M", 0}}, {510}, {{MouseKind::kPress, 3, 4}}},
      {"the wheel with Ctrl", {{"\x1b[<81;3;4M", 0}}, {510}, {{MouseKind::kWheelDown, 3, 4}}},
      {"the middle and right buttons", {{"\x1b[<1;3;4M\x1b[<2;3;4M", 0}}, {}, {}},
      {"motion with the button held", {{"\x1b[<32;3;4M", 0}}, {}, {}},
      {"a wide screen's column", {{"\x1b[<0;255;80M", 0}}, {510}, {{MouseKind::kPress, 255, 80}}},
      {"split across reads in time", {{"\x1b[<0;1", 0}, {"2;5M", 10}}, {510}, {{MouseKind::kPress, 12, 5}}},
      {"keys around a click", {{"a\x1b[<0;2;3Mb\x1b[B", 0}}, {'a', 510, 'b', 336}, {{MouseKind::kPress, 2, 3}}},
      {"too few parameters", {{"\x1b[<0;12Mx", 0}}, {'x'}, {}},
      {"a cell 0", {{"\x1b[<0;0;5Mx", 0}}, {'x'}, {}},
      {"a parameter that is not a number", {{"\x1b[<0:1;2;5Mx", 0}}, {'x'}, {}},
      {"four parameters", {{"\x1b[<0;1;1;1Mx", 0}}, {'x'}, {}},
      {"a report cut short", {{"\x1b[<0;12", 0}, {"x", 100}}, {'x'}, {}},
      {"a report cut short after its <", {{"\x1b[<", 0}, {"x", 100}}, {'x'}, {}},
      {"a report broken by a control byte", {{"\x1b[<0;1\r", 0}}, {'\r'}, {}},
      {"a cell beyond any screen", {{"\x1b[<0;999999999999;5Mx", 0}}, {510, 'x'}, {{MouseKind::kPress, 65535, 5}}},
      {"an overlong report", {{"\x1b[<0;" + std::string(80, '1') + ";5Mx", 0}}, {'x'}, {}},
      // The older form of a terminal without the SGR one: three bytes, each 32 more than the
      // button, the column and the row; none of them becomes a key.
      {"an old-form click", {{"\x1b[M ,%x", 0}}, {510, 'x'}, {{MouseKind::kPress, 12, 5}}},
      {"an old-form release", {{"\x1b[M#,%x", 0}}, {'x'}, {}},
      {"an old-form wheel far right", {{"\x1b[Ma\xe8%", 0}}, {510}, {{MouseKind::kWheelDown, 200, 5}}},
      {"an old-form report cut short", {{"\x1b[M ,", 0}, {"x", 100}}, {'x'}, {}},
  };
  for (const Case& c : cases) {
    platform::KeyDecoder d;
    std::string out;
    for (const Read& r : c.reads) EXPECT_TRUE(d.Feed(r.bytes, r.atMs, out)) << c.what;
    d.Expire(1000000, out);
    EXPECT_EQ(Codes(out), c.codes) << c.what;
    const std::vector<Mouse> events(d.MouseEvents().begin(), d.MouseEvents().end());
    EXPECT_EQ(events, c.events) << c.what;
  }
}

}  // namespace
