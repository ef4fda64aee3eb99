// The stored records byte for byte: each typed record encodes to the bytes a display file
// holds, and those bytes decode back to the same record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/byte_order.h"
#include "format/field_record.h"
#include "format/index_entry_record.h"
#include "format/segment_record.h"
#include "format/window_record.h"

namespace {

using namespace format;

// size bytes, zero but for the hex runs given at their offsets ("49 E7 03" = 0x49 0xE7 0x03).
template <std::size_t N>
void Image(std::uint8_t (&out)[N], std::vector<std::pair<std::size_t, std::string>> runs) {
  std::memset(out, 0, N);
  for (const auto& [at, hex] : runs) {
    std::size_t i = at;
    // Each hex pair takes three characters with its space, so p walks 0, 3, 6 over "49 E7 03" and
    // ends there, as the last pair has no space after it. A run must fit in N from its offset, and
    // where runs overlap the later one wins.
    for (std::size_t p = 0; p + 1 < hex.size() + 1; p += 3)
      out[i++] = static_cast<std::uint8_t>(std::stoul(hex.substr(p, 2), nullptr, 16));
  }
}

// Spaces go between bytes and not after the last, and the digits are upper case, so the result
// compares directly with literals such as "34 12".
std::string Hex(const std::uint8_t* b, std::size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

// Fills a fixed name field: the rest is zeroed, and text of N or more characters is cut to N bytes
// with no terminator.
template <std::size_t N>
void Set(char (&dst)[N], const char* s) {
  std::memset(dst, 0, N);
  std::memcpy(dst, s, std::strlen(s) < N ? std::strlen(s) : N);
}

TEST(ByteOrder, LeastSignificantByteFirst) {
  std::uint8_t b[8] = {};
  PutU16(b, 0x1234);
  EXPECT_EQ(Hex(b, 2), "34 12");
  EXPECT_EQ(GetU16(b), 0x1234);
  // Negative numbers are stored in two's complement: -2 is 0xFFFFFFFE, so FE comes first.
  PutI32(b, -2);
  EXPECT_EQ(Hex(b, 4), "FE FF FF FF");
  EXPECT_EQ(GetI32(b), -2);
  PutU32(b, 57);  // the trailer of the record file's example
  EXPECT_EQ(Hex(b, 4), "39 00 00 00");
  PutF64(b, 1.0);
  // 1.0 as an IEEE double is 0x3FF0000000000000, so its two non-zero bytes come last.
  EXPECT_EQ(Hex(b, 8), "00 00 00 00 00 00 F0 3F");
  EXPECT_EQ(GetF64(b), 1.0);
  PutF64(b, -125.0);
  EXPECT_EQ(GetF64(b), -125.0);
}

// One record with the non-zero runs of its stored form. Offsets left out of bytes are expected to
// be zero, so a stray byte fails the case too.
struct FieldCase {
  const char* what;
  FieldRecord record;
  std::vector<std::pair<std::size_t, std::string>> bytes;
};

std::vector<FieldCase> FieldCases() {
  std::vector<FieldCase> cases;
  FieldRecord r;
  Set(r.name, "NAME");
  r.kind = FieldKind::kString;
  r.required = true;
  r.segment = 3;
  Set(r.helpFrame, "NH");
  // The segment is at 16, the required flag at 21 with the help frame's name right behind it, and
  // the kind letter 'S' (0x53) at 42. What follows offset 42 depends on the kind.
  cases.push_back({"STRING REQUIRED HELP NH", r,
                   {{0, "4E 41 4D 45"}, {16, "03 00"}, {21, "01 4E 48"}, {42, "53"}}});
  // A fresh record for the next case; without the reset, values set for the last kind would carry
  // over into this one.
  r = FieldRecord{};
  Set(r.name, "QTY");
  r.kind = FieldKind::kInteger;
  r.segment = 2;
  r.prompt = 1;
  r.intMin = -5;
  r.intMax = 999;
  // The upper bound is stored before the lower: 999 is 0x3E7, giving E7 03 00 00, then -5 gives FB
  // FF FF FF. The real bounds below keep the same order, 2.0 before 0.5.
  cases.push_back({"INTEGER [-5..999] PROMPT", r,
                   {{0, "51 54 59"}, {16, "02 00 01 00"}, {42, "49 E7 03 00 00 FB FF FF FF"}}});
  r = FieldRecord{};
  Set(r.name, "PRICE");
  r.kind = FieldKind::kReal;
  r.realMin = 0.5;
  r.realMax = 2.0;
  cases.push_back({"REAL [0.5..2]", r,
                   {{0, "50 52 49 43 45"},
                    {42, "52 00 00 00 00 00 00 00 40 00 00 00 00 00 00 E0 3F"}}});
  r = FieldRecord{};
  Set(r.name, "FIRST NAME IS LONG");  // cut to its 16 bytes, no terminator
  r.kind = FieldKind::kGoto;
  r.selector = 27;
  Set(r.target, "M2");
  cases.push_back({"GOTO M2", r,
                   {{0, "46 49 52 53 54 20 4E 41 4D 45 20 49 53 20 4C 4F"}, {42, "4A 1B 00 4D 32"}}});
  r = FieldRecord{};
  Set(r.name, "SMALL");
  r.kind = FieldKind::kChoice;
  r.selector = 'S';
  r.groupSize = 3;
  r.place = 1;
  r.selected = true;
  cases.push_back({"CHOICE 1 of 3", r, {{0, "53 4D 41 4C 4C"}, {42, "43 53 00 03 00 01 00 01"}}});
  r = FieldRecord{};
  Set(r.name, "NOTES");
  r.kind = FieldKind::kEditor;
  r.editorText = 1;
  r.rightCol = 60;
  r.lines = 7;
  r.editorState[1] = r.editorState[2] = 1;
  r.maxLines = 50;
  r.readOnly = true;
  // After 'E' come 16-bit values: text 1, right column 60 (3C 00), 7 lines, the three editor
  // states 0, 1, 1, and 50 as the most lines (32 00). The read-only flag is a single byte at the
  // end.
  cases.push_back({"EDITOR 5 LINES READONLY MAXLINES 50", r,
                   {{0, "4E 4F 54 45 53"},
                    {42, "45 01 00 3C 00 07 00 00 00 01 00 01 00 32 00 01"}}});
  r = FieldRecord{};
  r.kind = FieldKind::kDisplay;
  r.changed = true;
  cases.push_back({"'' DISPLAY, changed", r, {{20, "01"}, {42, "44"}}});
  r = FieldRecord{};
  cases.push_back({"no type", r, {}});
  return cases;
}

TEST(FieldRecordFormat, EachKindEncodesToItsBytesAndBack) {
  for (const FieldCase& c : FieldCases()) {
    // The buffers start uninitialised, so the encoder must write all kSize bytes, also those the
    // kind does not use.
    std::uint8_t want[field::kSize], got[field::kSize];
    Image(want, c.bytes);
    EncodeFieldRecord(c.record, got);
    EXPECT_EQ(Hex(got, field::kSize), Hex(want, field::kSize)) << c.what;
    std::uint8_t again[field::kSize];
    // The way back is checked by encoding the decoded record again: a value the decoder drops or
    // misplaces shows up as a differing byte, with no need to compare records member by member.
    EncodeFieldRecord(DecodeFieldRecord(want), again);
    EXPECT_EQ(Hex(again, field::kSize), Hex(want, field::kSize)) << c.what;
  }
}

TEST(FieldRecordFormat, ALetterThatNamesNoKindDecodesAsNone) {
  std::uint8_t b[field::kSize] = {};
  // The letters are given as int so that the list has one element type and 0xFF stays positive.
  // 'W' is a window kind's letter, not a field's.
  for (int letter : {int{'X'}, int{'W'}, 0xFF}) {
    b[field::kType] = static_cast<std::uint8_t>(letter);
    EXPECT_EQ(DecodeFieldRecord(b).kind, FieldKind::kNone) << letter;
  }
  b[field::kType] = 'E';
  EXPECT_EQ(DecodeFieldRecord(b).kind, FieldKind::kEditor);
}

TEST(WindowRecordFormat, EncodesToItsBytesAndBack) {
  WindowRecord r{.textWidth = 52, .textHeight = 9, .heading = 3, .left = 9, .right = 69, .top = 2,
                 .bottom = 19};
  Set(r.caption, "Orders");
  // Nine bytes are copied, which leaves out the literal's terminator; the ninth is the space, 0x20
  // in the image.
  std::memcpy(r.entryBox, "\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC ", 9);
  std::memcpy(r.exitBox, "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9 ", 9);
  // Twelve different values, so that two colours stored in the wrong order would show.
  for (std::uint8_t i = 0; i < 12; ++i) r.colours[i] = static_cast<std::uint8_t>(i + 1);
  for (std::uint8_t i = 0; i < 6; ++i) r.attributes[i] = 5;
  r.kind = FrameKind::kHitAnyKey;
  r.clearFirst = false;
  std::uint8_t want[window::kSize], got[window::kSize];
  // The seven numbers take two bytes each, so the caption starts at 14; 69 is 45 00. The two boxes
  // fill 46 to 63 and the colours follow at 64. The 57 near the end is the kind letter 'W'.
  Image(want, {{0, "34 00 09 00 03 00 09 00 45 00 02 00 13 00 4F 72 64 65 72 73"},
               {46, "C9 CD BB BA BA C8 CD BC 20 DA C4 BF B3 B3 C0 C4 D9 20"},
               {64, "01 02 03 04 05 06 07 08 09 0A 0B 0C 05 05 05 05 05 05 00 57 00"}});
  EncodeWindowRecord(r, got);
  EXPECT_EQ(Hex(got, window::kSize), Hex(want, window::kSize));
  std::uint8_t again[window::kSize];
  EncodeWindowRecord(DecodeWindowRecord(want), again);
  EXPECT_EQ(Hex(again, window::kSize), Hex(want, window::kSize));
}

TEST(WindowRecordFormat, AKindLetterOfNoKindRunsAsAnInputFrame) {
  std::uint8_t b[window::kSize] = {};
  EXPECT_EQ(DecodeWindowRecord(b).kind, FrameKind::kInput);  // a record stored short
  b[window::kKind] = 'D';
  EXPECT_EQ(DecodeWindowRecord(b).kind, FrameKind::kDisplayOnly);
  b[window::kKind] = 'W';
  EXPECT_EQ(DecodeWindowRecord(b).kind, FrameKind::kHitAnyKey);
}

TEST(SegmentRecordFormat, HeaderTextAndItsZeroByte) {
  TextSegment s;
  s.row = 0x8001;  // as encoded: no zero byte in the header
  s.column = 0x4AFF;
  s.field = 0x8002;
  s.foreground = 7;
  s.background = 255;
  s.attribute = 5;
  // No terminator is copied, so the packed length depends on the rest of text being zero already.
  std::memcpy(s.text, "Total", 5);
  char stored[kStoredSegmentCapacity];
  // 15 is a header of 9 bytes (three 16-bit numbers and three single bytes), 5 of text and the
  // closing zero.
  ASSERT_EQ(PackSegment(s, stored), 15u);
  EXPECT_EQ(Hex(reinterpret_cast<const std::uint8_t*>(stored), 15),
            "01 80 FF 4A 02 80 07 FF 05 54 6F 74 61 6C 00");
  TextSegment back;
  ASSERT_TRUE(UnpackSegment(stored, 15, back));
  EXPECT_EQ(back.row, s.row);
  EXPECT_EQ(back.column, s.column);
  EXPECT_EQ(back.field, s.field);
  EXPECT_EQ(back.background, 255);
  EXPECT_STREQ(back.text, "Total");
  // Eight bytes cannot hold the 9-byte header, so unpacking must fail.
  EXPECT_FALSE(UnpackSegment(stored, 8, back));
}

}  // namespace

// The index entry and the trailer of the record file's documented example: RepVers at 25, 32
// bytes used of 32, and the data end 57.
TEST(IndexEntryFormat, TheDocumentedExampleBothWays) {
  IndexEntryRecord e;
  std::memcpy(e.name, "RepVers", 7);
  e.position = 25;
  e.used = 32;
  e.capacity = 32;
  std::uint8_t b[index_entry::kSize] = {};
  EncodeIndexEntry(e, b);
  // The name takes 20 bytes, then come the position in four (25 is 0x19) and the used and capacity
  // lengths in two each.
  EXPECT_EQ(Hex(b + 20, 8), "19 00 00 00 20 00 20 00");
  // The explicit length 20 keeps the zero bytes in the comparison: 7 letters and 13 zeros of
  // padding.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 20), std::string("RepVers") + std::string(13, '\0'));
  const IndexEntryRecord back = DecodeIndexEntry(b);
  EXPECT_EQ(std::memcmp(back.name, e.name, sizeof e.name), 0);
  EXPECT_EQ(back.position, 25);
  EXPECT_EQ(back.used, 32);
  EXPECT_EQ(back.capacity, 32);
  // Positions are signed; lengths use all 16 bits.
  e.position = -1;
  // Both lengths are above 32767 and would come back negative if read as signed 16-bit numbers.
  e.used = 0xFFFF;
  e.capacity = 0x8001;
  EncodeIndexEntry(e, b);
  EXPECT_EQ(Hex(b + 20, 8), "FF FF FF FF FF FF 01 80");
  EXPECT_EQ(DecodeIndexEntry(b).position, -1);
  EXPECT_EQ(DecodeIndexEntry(b).capacity, 0x8001);

  std::uint8_t t[kTrailerSize] = {};
  EncodeTrailer(57, t);
  EXPECT_EQ(Hex(t, 4), "39 00 00 00");
  EXPECT_EQ(DecodeTrailer(t), 57);
  // Four different bytes pin down the whole order, which 57 with its three zero bytes does not.
  EncodeTrailer(0x01020304, t);
  EXPECT_EQ(Hex(t, 4), "04 03 02 01");
}
