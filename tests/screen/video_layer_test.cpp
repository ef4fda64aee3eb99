// The video layer: clipping, the three output methods, cursor shapes and the attribute rules.
#include <string>

#include "screen_fixture.h"

namespace {

using namespace screen;

std::string ansiSent;
void TapAnsi(const char* data, std::size_t len) { ansiSent.append(data, len); }

class VideoLayer : public ScreenTest {};

TEST_F(VideoLayer, WriteAtClipsToTheScreenAndNeverWraps) {
  struct Case {
    std::uint16_t col, row, len;
    int wantCol, wantRow, wantLen;
    std::uint16_t lastCol;
  } cases[] = {
      {75, 10, 10, 75, 10, 6, 81},  // six characters, cursor-after-write column 81
      {5, 0, 3, 5, 1, 3, 8},        // row 0 writes on row 1
      {5, 99, 3, 5, 25, 3, 8},      // row 99 on the last row
      {0, 4, 3, 1, 4, 3, 4},        // column 0 on column 1
  };
  for (const auto& c : cases) {
    StartScreen("");
    WriteAt(c.col, c.row, "ABCDEFGHIJ", c.len);
    EXPECT_EQ(VideoText(c.wantCol, c.wantRow, c.wantLen), std::string("ABCDEFGHIJ", c.wantLen));
    if (c.wantCol + c.wantLen <= 80) {
      EXPECT_EQ(VideoText(c.wantCol + c.wantLen, c.wantRow, 1), " ") << "nothing beyond";
    }
    EXPECT_EQ(VideoText(1, c.wantRow + 1 > 25 ? 24 : c.wantRow + 1, 80), std::string(80, ' '))
        << "nothing wrapped";
    std::uint16_t col, row;
    LastWritePos(col, row);
    EXPECT_EQ(col, c.lastCol);
    EXPECT_EQ(row, c.wantRow);
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(VideoLayer, EveryMethodEndsInVideoMemoryInTheRightColours) {
  // Blue (PC 1) on light grey must arrive as blue on light grey whatever the path: through the
  // BIOS, directly, or as ANSI sequences played by the console.
  for (const char* method : {"", "ROM", "ANSI", "DMA", "DMAWAIT"}) {
    StartScreen(method);
    SetColors(1, 7);
    WriteString(5, 10, "Hello");
    EXPECT_EQ(VideoText(5, 10, 5), "Hello") << method;
    EXPECT_EQ(VideoAttr(5, 10), 0x71) << method;
    ClearArea(1, 1, 80, 25);
    EXPECT_EQ(VideoText(5, 10, 5), "     ") << method;
  }
}

TEST_F(VideoLayer, MethodAndCopyVariantFollowTheEnvironmentAndTheMode) {
  struct Case {
    const char* value;
    std::uint8_t mode;
    VideoMethod method;
    bool waits;
    bool colour;
  } cases[] = {
      {"", 3, VideoMethod::kDirect, true, true},
      {"ROM", 3, VideoMethod::kRom, true, true},
      {"DMA", 3, VideoMethod::kDirect, false, true},
      {"DMAWAIT", 7, VideoMethod::kDirect, true, false},
      {"", 7, VideoMethod::kDirect, false, false},
      {"", 0x12, VideoMethod::kRom, false, true},  // a graphics mode forces ROM
      {"ANSI", 3, VideoMethod::kAnsi, false, false},
      // Environment values are compared in upper case, as the names are.
      {"ansi", 3, VideoMethod::kAnsi, false, false},
      {"Rom", 3, VideoMethod::kRom, true, true},
      {"dma", 3, VideoMethod::kDirect, false, true},
      {"DmaWait", 7, VideoMethod::kDirect, true, false},
  };
  for (const auto& c : cases) {
    StartScreen(c.value, c.mode);
    EXPECT_EQ(Method(), c.method) << c.value << " mode " << int(c.mode);
    EXPECT_EQ(VideoCopyWaitsForRetrace(), c.waits) << c.value << " mode " << int(c.mode);
    EXPECT_EQ(ColourScreen(), c.colour) << c.value << " mode " << int(c.mode);
  }
}

TEST_F(VideoLayer, CursorShapes) {
  struct Case {
    std::uint8_t mode;
    std::uint16_t n;
    std::uint8_t start, end;
  } cases[] = {{3, 3, 5, 7}, {7, 20, 0, 13}, {3, 0, 0x20, 7}, {3, 8, 0, 7}, {7, 2, 12, 13}};
  for (const auto& c : cases) {
    StartScreen("", c.mode);
    SetCursorSize(c.n);
    platform::VideoCursor cur = platform::CursorState();
    EXPECT_EQ(cur.start, c.start) << "mode " << int(c.mode) << " n " << c.n;
    EXPECT_EQ(cur.end, c.end) << "mode " << int(c.mode) << " n " << c.n;
  }
}

TEST_F(VideoLayer, AnsiSendsTheSequencesItIsKnownBy) {
  StartScreen("ANSI");
  platform::SetAnsiConsoleTap(TapAnsi);
  struct Case {
    void (*act)();
    const char* sent;
  } cases[] = {
      {[] { ClearArea(1, 1, 80, 25); }, "\x1b[2J"},
      {[] { GotoXY(5, 10); }, "\x1b[10;5H"},
      // Colours go out in the terminal's order: PC 1 (blue) is ANSI 4, PC 4 (red) ANSI 1.
      {[] { SetColors(1, 4); }, "\x1b[0m\x1b[34m\x1b[41m"},
      {[] { SetColors(1, 4); }, ""},  // no change, nothing sent
      {[] { SetAttribute(7, 0, 2); }, "\x1b[0m\x1b[4m"},
  };
  for (const auto& c : cases) {
    ansiSent.clear();
    c.act();
    EXPECT_EQ(ansiSent, c.sent);
  }
  platform::SetAnsiConsoleTap(nullptr);
  // The sequences have moved the emulated cursor: 1-based (5, 10) is BIOS (4, 9).
  GotoXY(5, 10);
  EXPECT_EQ(platform::CursorState().col, 4);
  EXPECT_EQ(platform::CursorState().row, 9);
}

TEST_F(VideoLayer, AnsiConsoleShowsTheColoursTheShadowScreenHolds) {
  // Whatever mix of colour and attribute calls came before, text written next must land in
  // video memory with the attribute byte the shadow screen gives it.
  struct Case {
    const char* what;
    void (*calls)();
  } cases[] = {
      {"plain after plain colours", [] { SetColors(2, 1); SetAttribute(7, 0, 0); }},
      {"concealed after dark grey", [] { SetColors(8, 8); SetAttribute(0, 0, 5); }},
      {"plain after bright colours", [] { SetColors(15, 1); SetAttribute(7, 0, 0); }},
      {"bold after bold colours", [] { SetColors(15, 1); SetAttribute(7, 0, 1); }},
      {"underscored", [] { SetAttribute(7, 0, 2); }},
      {"reverse then plain", [] { SetAttribute(7, 0, 4); SetAttribute(7, 0, 0); }},
      {"colours after an attribute byte", [] { SetAttrByte(0x1E); SetColors(7, 0); }},
      {"attribute after an attribute byte", [] { SetAttrByte(0x1E); SetAttribute(7, 0, 0); }},
  };
  for (const auto& c : cases) {
    StartScreen("ANSI");
    c.calls();
    WriteString(1, 1, "x");
    EXPECT_EQ(VideoAttr(1, 1), AttrByte()) << c.what;
  }
}

TEST_F(VideoLayer, MonochromeShowsColoursAsAttributes) {
  StartScreen("", 7);
  struct Case {
    std::uint8_t fg, bg;
    std::uint8_t set;
  } colours[] = {{1, 0, kUnderscored}, {0, 7, kReverseVideo}, {0, 0, kConcealed},
                 {7, 0, kPlain},       {15, 0, kBold},        {7, 8, kBlinking}};
  for (const auto& c : colours) {
    SetColors(c.fg, c.bg);
    EXPECT_EQ(AttributeSet(), c.set) << int(c.fg) << " on " << int(c.bg);
  }
  struct Attr {
    std::uint8_t attr;
    std::uint8_t byte;
  } attrs[] = {{2, 0x01}, {4, 0x70}, {5, 0x00}, {0, 0x07}, {1, 0x0F}};
  for (const auto& a : attrs) {
    SetAttribute(7, 0, a.attr);
    EXPECT_EQ(AttrByte(), a.byte) << "attribute " << int(a.attr);
  }
}

TEST_F(VideoLayer, ModesAboveSixteenAreReported) {
  StartScreen("", 0x13);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "Unrecognized Screen Mode");
}

TEST_F(VideoLayer, NoMemoryForTheShadowScreenIsReported) {
  platform::InitMemory(2);  // less than the 4000 bytes of an 80x25 shadow screen
  storage::InitVStorage();
  storage::InitDosMemory();
  screen::InitVideo(text::CharsView(""));
  WriteString(1, 1, "x");
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports()[0], "Too little memory");
  EXPECT_EQ(VideoText(1, 1, 1), " ");
}

}  // namespace
