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
      // Function keys in the xterm, VT220 and Linux-console forms.
      {"\x1bOP", {315}}, {"\x1bOS", {318}}, {"\x1b[11~", {315}}, {"\x1b[14~", {318}},
      {"\x1b[[A", {315}}, {"\x1b[[E", {319}}, {"\x1b[15~", {319}}, {"\x1b[17~", {320}},
      {"\x1b[21~", {324}}, {"\x1b[23~", {389}}, {"\x1b[24~", {390}},
      // Shift, Ctrl and Alt with function keys; rxvt's F13 and on are Shift-F3 and on.
      {"\x1b[1;2P", {340}}, {"\x1b[1;2S", {343}}, {"\x1b[15;2~", {344}}, {"\x1b[18;2~", {346}},
      {"\x1b[31~", {346}}, {"\x1b[25~", {342}}, {"\x1b[34~", {349}}, {"\x1b[21;2~", {349}},
      {"\x1b[23;2~", {391}}, {"\x1b[24;2~", {392}}, {"\x1b[1;5P", {350}}, {"\x1b[21;5~", {359}},
      {"\x1b[1;3P", {360}}, {"\x1b[21;3~", {369}}, {"\x1bO2P", {340}},
      // When several modifiers are held: Alt before Ctrl before Shift.
      {"\x1b[1;8P", {360}}, {"\x1b[1;6P", {350}},
      // Arrows and editing keys; Shift alone leaves them as they are.
      {"\x1b[A", {328}}, {"\x1b[B", {336}}, {"\x1b[D", {331}}, {"\x1b[C", {333}},
      {"\x1bOA", {328}}, {"\x1bOD", {331}}, {"\x1b[1;2A", {328}}, {"\x1b[a", {328}},
      {"\x1b[H", {327}}, {"\x1bOH", {327}}, {"\x1b[1~", {327}}, {"\x1b[7~", {327}},
      {"\x1b[F", {335}}, {"\x1bOF", {335}}, {"\x1b[4~", {335}}, {"\x1b[8~", {335}},
      {"\x1b[5~", {329}}, {"\x1b[6~", {337}}, {"\x1b[2~", {338}}, {"\x1b[3~", {339}},
      {"\x1b[Z", {271}}, {"\x1b\t", {271}},
      // Ctrl with arrows and paging keys, xterm and rxvt forms.
      {"\x1b[1;5D", {371}}, {"\x1b[1;5C", {372}}, {"\x1bOd", {371}}, {"\x1bOc", {372}},
      {"\x1b[5;5~", {388}}, {"\x1b[6;5~", {374}}, {"\x1b[5^", {388}}, {"\x1b[6^", {374}},
      {"\x1b[1;5H", {375}}, {"\x1b[1;5F", {373}},
      // Alt-letters in either case, Alt-digits, and the kitty forms.
      {"\x1b" "e", {274}}, {"\x1b" "E", {274}}, {"\x1b" "d", {288}}, {"\x1bu", {278}},
      {"\x1bi", {279}}, {"\x1bq", {272}}, {"\x1bm", {306}}, {"\x1b" "1", {376}}, {"\x1b" "0", {385}},
      {"\x1b[101;3u", {274}}, {"\x1b[27u", {27}},
      // Byte rules.
      {"\x7f", {8}}, {"\x08", {8}}, {"\r", {13}}, {"\n", {10}}, {"\t", {9}},
      {"\x01\x1a", {1, 26}}, {"az~", {'a', 'z', '~'}},
      // UTF-8 becomes code page 437; what it cannot show is dropped.
      {"\xc3\xa9", {0x82}}, {"\xe2\x96\x91", {0xB0}}, {"\xe2\x82\xac", {}}, {"\xe2\x98\xba", {}},
      {"\xff" "a", {'a'}}, {"\xc3" "a", {'a'}},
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
      {"UTF-8 split across reads", {{"\xc3", 0}, {"\xa9", 100}}, {0x82}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.reads), c.codes) << c.what;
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
