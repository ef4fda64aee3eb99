// The video layer: the three output methods over one shadow screen.
#include "screen/video_layer.h"

#include <cstring>

#include "platform/ansi_console.h"
#include "platform/bios_video.h"
#include "platform/memory.h"
#include "platform/renderer.h"
#include "support/dos_environment.h"
#include "support/error_report.h"
#include "text/codec.h"
#include "text/strings.h"

namespace screen {

namespace {

// Puts characters, colours and the cursor on the screen by one of three output methods, with one
// state record behind them all. InitVideo picks the method and has to run before anything is
// drawn; the colour setters then keep fg, bg, attrSet and attrByte in step. WriteAt stores
// characters with attrByte in the shadow screen first and sends them out afterwards, and ClearArea
// works in the same order. The shadow is allocated by the first call that needs it and keeps its
// own width and height, so offsets into it use shadowCols and not cols.
struct Layer {
  VideoMethod method = VideoMethod::kDirect;
  std::uint8_t mode = 3;
  std::uint16_t cols = 80, rows = 25;
  std::uint16_t segment = 0xB800;
  bool colour = true;
  std::uint8_t fg = 7, bg = 0;
  std::uint8_t attrSet = kPlain;
  std::uint8_t attrByte = 0x07;
  storage::Handle shadow = 0;
  std::uint16_t shadowCols = 0, shadowRows = 0;
  std::uint16_t lastCol = 1, lastRow = 1;
  bool waitCopy = true;
  // The console shows other colours than the current ones (SetAttrByte sent a byte's own);
  // the next colour or attribute change is sent even when it looks like no change.
  bool ansiStale = false;
};

Layer layer;

// A terminal has no retrace to wait for, so both variants copy at once; they stay two
// procedures so that the choice made at start-up is kept as it would be on a PC.
void CopyPlain(void* dst, const void* src, std::uint16_t bytes);
void CopyWaiting(void* dst, const void* src, std::uint16_t bytes) { CopyPlain(dst, src, bytes); }
void CopyPlain(void* dst, const void* src, std::uint16_t bytes) { std::memmove(dst, src, bytes); }

void Console(const char* data, std::size_t len) { platform::AnsiConsoleWrite(data, len); }

// ESC [ n and the final character, n in decimal.
void SendNumberSeq(unsigned n, char final) {
  text::Chars<8> seq;
  text::CardToText(static_cast<std::uint16_t>(n), 0, seq);
  const char tail[2] = {final, 0};
  text::Append(seq, tail);
  AnsiSend(seq);
}

// Callers pass a hi of at least 1 with lo = 1; lo is tested first and would win if the limits
// crossed.
std::uint16_t Clamp(std::uint16_t v, std::uint16_t lo, std::uint16_t hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

// The ANSI numbers are in the terminal's colour order, not the PC's: sent unchanged, blue would
// show as red. Bright colours are bold (foreground) and blinking (background), as the
// attribute byte has them.
void SendAnsiColours(std::uint8_t fg, std::uint8_t bg) {
  // Drops bold and blinking left from earlier colours, so it has to go out before the other
  // sequences.
  AnsiSend(text::CharsView("0m"));
  if (fg >= 8) AnsiSend(text::CharsView("1m"));
  if (bg >= 8) AnsiSend(text::CharsView("5m"));
  // The low three bits choose the colour, as bit 3 went out above as bold: fg 12 sends 1m and then
  // 30 plus the terminal's number for colour 4.
  SendNumberSeq(static_cast<unsigned>(30 + platform::AnsiColor(fg & 7)), 'm');
  SendNumberSeq(static_cast<unsigned>(40 + platform::AnsiColor(bg & 7)), 'm');
}

// In these modes ClearArea can leave the clearing to the BIOS; in the others it writes blanks.
bool TextMode() { return layer.mode <= 3 || layer.mode == 7; }

void DetectMode() {
  platform::VideoRegs r;
  r.ah = 0x11;
  r.al = 0x30;
  r.bh = 0;
  // DL comes back as the number of the last row counted from 0. The preset 24 gives 25 rows if the
  // call leaves DL as it was.
  r.dl = 24;
  platform::Int10(r);
  layer.rows = static_cast<std::uint16_t>(r.dl + 1);
  r = platform::VideoRegs{};
  r.ah = 0x0F;
  platform::Int10(r);
  layer.mode = r.al;
  layer.cols = r.ah;
  if (layer.mode > 16) support::ReportError(text::CharsView("Unrecognized Screen Mode"));
}

// Works out which attributes a colour pair stands for on a monochrome screen. 15 on 0 gives
// {bold}, 0 on 7 gives {reverse video}, and a pair with no special meaning, such as 2 on 1, stays
// {plain}.
std::uint8_t DeriveSet(std::uint8_t fg, std::uint8_t bg) {
  std::uint8_t set = kPlain;
  if (bg >= 8) {
    set |= kBlinking;
    bg = static_cast<std::uint8_t>(bg - 8);
  }
  if (fg >= 8) {
    set |= kBold;
    fg = static_cast<std::uint8_t>(fg - 8);
  }
  if (bg == 0 && fg == 1) set |= kUnderscored;
  // Assigned, not added: black on black shows nothing, so a bold or blinking bit found above is
  // dropped. 8 on 0 ends here too, because its bold bit has already been taken off fg.
  if (bg == 0 && fg == 0) set = kConcealed;
  if (bg == 7 && fg == 0) set |= kReverseVideo;
  // Plain stands alone in a set; once another member is present it has to go, or DeriveColours
  // would stop at its plain branch.
  if (set != kPlain) set &= static_cast<std::uint8_t>(~kPlain);
  return set;
}

// The way back from DeriveSet: turns the attribute set into colours and the attribute byte.
// Concealed outranks plain, and plain outranks the rest. Bold without underscored or reverse video
// builds on the fg already in the layer, which is why SetAttribute resets it to 7 first: 7 becomes
// 15 and the byte 0x0F.
void DeriveColours() {
  std::uint8_t set = layer.attrSet;
  if (set & kConcealed) {
    layer.fg = 0;
    layer.bg = 0;
  } else if (set & kPlain) {
    layer.fg = 7;
    layer.bg = 0;
  } else {
    if (set & kUnderscored) {
      layer.fg = 1;
      layer.bg = 0;
    }
    if (set & kReverseVideo) {
      layer.fg = 0;
      layer.bg = 7;
    }
    // The tests for values below 8 let this run again on its own result without adding 8 twice.
    if ((set & kBold) && layer.fg < 8) layer.fg = static_cast<std::uint8_t>(layer.fg + 8);
    if ((set & kBlinking) && layer.bg < 8) layer.bg = static_cast<std::uint8_t>(layer.bg + 8);
  }
  layer.attrByte = static_cast<std::uint8_t>(layer.fg + 16 * layer.bg);
}

// The index is not checked; SetAttribute has already turned numbers above 5 into 0.
const char* AttrSequence(std::uint8_t attr) {
  static const char* const kSeq[6] = {"0m", "1m", "4m", "5m", "7m", "8m"};
  return kSeq[attr];
}

// Cells of the shadow screen from (col, row), n of them, through a short lock.
void ShadowPut(std::uint16_t col, std::uint16_t row, const char* text, std::uint16_t len) {
  auto* base = platform::PtrAs<std::uint8_t>(storage::VLock(layer.shadow));
  // Two bytes a cell, rows and columns from 1: column 5 of row 2 on an 80-column shadow is (80 +
  // 4) * 2 = 168. WriteAt has clamped position and length, so the loop stays inside the block.
  std::uint8_t* cell = base + ((row - 1u) * layer.shadowCols + col - 1u) * 2u;
  for (std::uint16_t i = 0; i < len; ++i) {
    cell[i * 2] = static_cast<std::uint8_t>(text[i]);
    cell[i * 2 + 1] = layer.attrByte;
  }
  storage::VUnlock(layer.shadow);
}

void ShadowToVideo(std::uint16_t col, std::uint16_t row, std::uint16_t len) {
  std::uint32_t offset = ((row - 1u) * layer.shadowCols + col - 1u) * 2u;
  // Video memory can have other dimensions than the shadow. Cells outside it stay in the shadow
  // only, and the test also keeps the subtraction for fit from wrapping.
  if (col > platform::VideoColumns() || row > platform::VideoRows()) return;
  auto* base = platform::PtrAs<std::uint8_t>(storage::VLock(layer.shadow));
  std::uint32_t vidOffset = ((row - 1u) * platform::VideoColumns() + col - 1u) * 2u;
  std::uint16_t fit = static_cast<std::uint16_t>(platform::VideoColumns() - col + 1);
  if (len > fit) len = fit;
  VideoCopy(VideoMemoryAt(vidOffset), base + offset, static_cast<std::uint16_t>(len * 2));
  storage::VUnlock(layer.shadow);
  platform::MarkVideoChanged();
}

// BIOS function 09h writes at the cursor and does not move it, so the caller has to place the
// cursor before each cell.
void BiosWriteCell(std::uint8_t ch, std::uint8_t attr) {
  platform::VideoRegs r;
  r.ah = 0x09;
  r.al = ch;
  r.bh = 0;
  r.bl = attr;
  r.cl = 1;
  platform::Int10(r);
}

}  // namespace

VideoCopyProc VideoCopy = CopyWaiting;

bool EnsureShadow(bool& created) {
  created = false;
  if (layer.shadow != 0) return true;
  std::uint32_t size = static_cast<std::uint32_t>(layer.cols) * layer.rows * 2;
  // The block size is passed on in 16 bits, so a larger screen is refused here and not cut short.
  // 80 by 25 needs 4000 bytes.
  if (size == 0 || size > 0xFFFF) return false;
  storage::Handle h = 0;
  if (!storage::VAllocate(h, static_cast<std::uint16_t>(size))) return false;
  std::memset(platform::Ptr(storage::VLock(h)), 0, size);
  storage::VUnlock(h);
  // The layer changes only once the block exists, so a failed call leaves no half-made shadow and
  // a later one can try again.
  layer.shadow = h;
  layer.shadowCols = layer.cols;
  layer.shadowRows = layer.rows;
  created = true;
  return true;
}

storage::Handle ShadowScreen() { return layer.shadow; }
std::uint16_t ShadowColumns() { return layer.shadowCols; }
std::uint16_t ShadowRows() { return layer.shadowRows; }
bool VideoCopyWaitsForRetrace() { return layer.waitCopy; }
std::uint8_t* VideoMemoryAt(std::uint32_t offset) { return platform::VideoMemory() + offset; }

VideoMethod Method() { return layer.method; }
std::uint8_t ScreenMode() { return layer.mode; }
bool ColourScreen() { return layer.colour; }
std::uint8_t Foreground() { return layer.fg; }
std::uint8_t Background() { return layer.bg; }
std::uint8_t AttributeSet() { return layer.attrSet; }
std::uint8_t AttrByte() { return layer.attrByte; }

void LastWritePos(std::uint16_t& col, std::uint16_t& row) {
  col = layer.lastCol;
  row = layer.lastRow;
}

void SetLastWritePos(std::uint16_t col, std::uint16_t row) {
  layer.lastCol = col;
  layer.lastRow = row;
}

void WriteAt(std::uint16_t col, std::uint16_t row, const char* text, std::uint16_t len) {
  bool created;
  if (!EnsureShadow(created)) {
    support::ReportError(text::CharsView("Too little memory"));
    return;
  }
  if (len == 0 || text == nullptr) return;
  // A position off the screen is pulled to the edge and the text is cut at the right side, never
  // wrapped: ten characters at column 78 of 80 become three.
  col = Clamp(col, 1, layer.shadowCols);
  row = Clamp(row, 1, layer.shadowRows);
  std::uint16_t room = static_cast<std::uint16_t>(layer.shadowCols - col + 1);
  if (len > room) len = room;
  // May be one past the last column: three characters at column 78 of 80 leave 81 here.
  layer.lastCol = static_cast<std::uint16_t>(col + len);
  layer.lastRow = row;
  ShadowPut(col, row, text, len);
  switch (layer.method) {
    case VideoMethod::kDirect:
      ShadowToVideo(col, row, len);
      break;
    case VideoMethod::kRom:
      for (std::uint16_t i = 0; i < len; ++i) {
        GotoXY(static_cast<std::uint16_t>(col + i), row);
        BiosWriteCell(static_cast<std::uint8_t>(text[i]), layer.attrByte);
      }
      break;
    case VideoMethod::kAnsi:
      GotoXY(col, row);
      Console(text, len < 128 ? len : 128);
      break;
  }
}

void WriteString(std::uint16_t col, std::uint16_t row, text::CharsView s) {
  WriteAt(col, row, s.data, static_cast<std::uint16_t>(s.Len()));
}

void ClearRect(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom) {
  bool created;
  if (!EnsureShadow(created)) {
    support::ReportError(text::CharsView("Too little memory"));
    return;
  }
  bottom = bottom < layer.shadowRows ? bottom : layer.shadowRows;
  right = right < layer.shadowCols ? right : layer.shadowCols;
  // Coordinates start at 1, so a zero right or bottom means an empty area. Leaving here also gives
  // the clamps below a valid upper limit.
  if (bottom == 0 || right == 0) return;
  left = Clamp(left, 1, right);
  top = Clamp(top, 1, bottom);
  auto* base = platform::PtrAs<std::uint8_t>(storage::VLock(layer.shadow));
  for (std::uint16_t r = top; r <= bottom; ++r) {
    std::uint8_t* cell = base + ((r - 1u) * layer.shadowCols + left - 1u) * 2u;
    for (std::uint16_t c = left; c <= right; ++c, cell += 2) {
      cell[0] = ' ';
      cell[1] = layer.attrByte;
    }
  }
  storage::VUnlock(layer.shadow);
}

void ClearArea(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom) {
  bottom = bottom < layer.rows ? bottom : layer.rows;
  right = right < layer.cols ? right : layer.cols;
  if (bottom == 0 || right == 0) return;
  left = Clamp(left, 1, right);
  top = Clamp(top, 1, bottom);
  // The shadow is cleared first in every method, so that a later save of this area finds the
  // blanks.
  ClearRect(left, top, right, bottom);
  if (layer.method != VideoMethod::kAnsi && TextMode()) {
    platform::VideoRegs r;
    r.ah = 0x06;
    // For function 06h a count of 0 blanks the whole window. Its corners count from 0, hence the
    // subtractions below, and BH is the attribute of the blanks.
    r.al = 0;
    r.bh = layer.attrByte;
    r.ch = static_cast<std::uint8_t>(top - 1);
    r.cl = static_cast<std::uint8_t>(left - 1);
    r.dh = static_cast<std::uint8_t>(bottom - 1);
    r.dl = static_cast<std::uint8_t>(right - 1);
    platform::Int10(r);
    return;
  }
  std::uint16_t w = static_cast<std::uint16_t>(right - left + 1);
  char blanks[256];
  std::memset(blanks, ' ', sizeof blanks);
  if (layer.method == VideoMethod::kAnsi) {
    // The whole screen goes out as one erase sequence in place of a screenful of blanks.
    if (left == 1 && top == 1 && right == layer.cols && bottom == layer.rows) {
      AnsiSend(text::CharsView("2J"));
      return;
    }
    for (std::uint16_t r = top; r <= bottom; ++r) {
      std::uint16_t n = w;
      // A blank in the last cell of the screen would scroll it.
      if (r == layer.rows && right == layer.cols) --n;
      GotoXY(left, r);
      Console(blanks, n);
    }
    return;
  }
  // Graphics modes end up here. WriteAt stores the blanks in the shadow a second time, which
  // changes nothing.
  for (std::uint16_t r = top; r <= bottom; ++r) {
    WriteAt(left, r, blanks, w);
  }
}

void GotoXY(std::uint16_t col, std::uint16_t row) {
  if (layer.method == VideoMethod::kAnsi) {
    text::Chars<16> seq, number;
    // The sequence takes the row first: column 5 of row 12 goes out as 12;5H.
    text::CardToText(row, 0, seq);
    text::Append(seq, ";");
    text::CardToText(col, 0, number);
    text::Append(seq, number);
    text::Append(seq, "H");
    AnsiSend(seq);
    return;
  }
  platform::VideoRegs r;
  r.ah = 0x02;
  r.bh = 0;
  // The BIOS counts from 0. A 0 passed in is treated as 1, and positions past the edge stop at the
  // last row or column.
  std::uint16_t rr = row == 0 ? 0 : static_cast<std::uint16_t>(row - 1);
  std::uint16_t cc = col == 0 ? 0 : static_cast<std::uint16_t>(col - 1);
  if (rr >= layer.rows) rr = static_cast<std::uint16_t>(layer.rows - 1);
  if (cc >= layer.cols) cc = static_cast<std::uint16_t>(layer.cols - 1);
  r.dh = static_cast<std::uint8_t>(rr);
  r.dl = static_cast<std::uint8_t>(cc);
  platform::Int10(r);
}

void SetCursorSize(std::uint16_t n) {
  if (layer.method == VideoMethod::kAnsi) return;
  // The number of the lowest scan line of a character cell, which is larger in the monochrome mode
  // 7.
  std::uint8_t bottom = layer.mode == 7 ? 13 : 7;
  platform::VideoRegs r;
  r.ah = 0x01;
  r.cl = bottom;
  if (n == 0) {
    // Bit 5 of the start line switches the cursor off.
    r.ch = 0x20;
  } else if (n > bottom) {
    r.ch = 0;
  } else {
    r.ch = static_cast<std::uint8_t>(bottom - n + 1);
  }
  platform::Int10(r);
}

void SetColors(std::uint8_t fg, std::uint8_t bg) {
  fg &= 0x0F;
  bg &= 0x0F;
  // Compared with the old colours before they are overwritten below, so unchanged colours cost no
  // output.
  if (layer.method == VideoMethod::kAnsi && (fg != layer.fg || bg != layer.bg || layer.ansiStale)) {
    SendAnsiColours(fg, bg);
    layer.ansiStale = false;
  }
  layer.fg = fg;
  layer.bg = bg;
  layer.attrSet = DeriveSet(fg, bg);
  layer.attrByte = static_cast<std::uint8_t>(fg + 16 * bg);
}

void SetAttribute(std::uint8_t fg, std::uint8_t bg, std::uint8_t attr) {
  if (layer.colour) {
    // attr has no effect on a colour screen; it counts only in the monochrome part below.
    if ((fg & 0x0F) != layer.fg || (bg & 0x0F) != layer.bg) SetColors(fg, bg);
    return;
  }
  if (attr > 5) attr = 0;
  // The attribute's number is its bit position: 4, reverse video, becomes 0x10.
  auto member = static_cast<std::uint8_t>(1u << attr);
  bool resend = (layer.attrSet & member) == 0 || layer.ansiStale;
  if (!resend && layer.method == VideoMethod::kAnsi) {
    // The console shows the current colours, which SetColors may have sent as they are (2 on
    // 1 makes the set {plain}): when the set stands for other colours, the console is told,
    // or it would write in colours the shadow screen does not hold.
    std::uint8_t fg = layer.fg, bg = layer.bg;
    // Sets the layer to the colours the set stands for, so comparing with the copies taken above
    // shows whether the console differs.
    DeriveColours();
    resend = layer.fg != fg || layer.bg != bg;
  }
  if (resend) {
    layer.ansiStale = false;
    // Start from plain colours, so that nothing of the previous attribute gets into the new one
    // when DeriveColours runs.
    layer.attrSet = 0;
    layer.fg = 7;
    layer.bg = 0;
    if (layer.method == VideoMethod::kAnsi) {
      AnsiSend(text::CharsView("0m"));
      AnsiSend(text::CharsView(AttrSequence(attr), 3));
    }
    layer.attrSet = member;
  }
  DeriveColours();
}

void SetAttrByte(std::uint8_t a) {
  auto fg = static_cast<std::uint8_t>(a & 0x0F);
  auto bg = static_cast<std::uint8_t>(a >> 4);
  if (layer.colour) {
    SetColors(fg, bg);
    return;
  }
  if (layer.method != VideoMethod::kAnsi) return;
  // The byte's own colours, not the display attributes they would stand for on a monochrome
  // screen: an area put back by RestoreArea must look as it did when it was saved.
  SendAnsiColours(fg, bg);
  // fg, bg and attrByte keep their old values here, so the console is now ahead of them. SetColors
  // sees this flag and sends its colours even if they equal fg and bg.
  layer.ansiStale = true;
}

void SwapColors() { SetColors(layer.bg, layer.fg); }

std::uint16_t Columns() {
  if (layer.method == VideoMethod::kAnsi) return 80;
  // Read from the BIOS data area on each call, so a change of screen width is noticed.
  layer.cols = platform::BiosDataByte(0x4A);
  return layer.cols;
}

std::uint16_t Rows() {
  if (layer.method == VideoMethod::kAnsi) return 25;
  // Detects again on each call, which also refreshes mode and cols.
  DetectMode();
  return layer.rows;
}

void AnsiSend(text::CharsView s) {
  char buf[130];
  buf[0] = 0x1b;
  buf[1] = '[';
  std::size_t n = s.Len();
  // A longer sequence is cut to the 128 bytes that fit after ESC and the bracket.
  if (n > sizeof buf - 2) n = sizeof buf - 2;
  std::memcpy(buf + 2, s.data, n);
  Console(buf, n + 2);
}

void InitVideo(text::CharsView videoMethod) {
  layer = Layer{};
  text::Chars<81> value(videoMethod);
  // "ansi" is meant as "ANSI": the value is compared as the variable's name is, in upper case.
  text::Caps(value);
  bool dmaWait = text::Equal(value, "DMAWAIT");
  bool dma = text::Equal(value, "DMA");
  if (text::Equal(value, "ANSI")) {
    layer.method = VideoMethod::kAnsi;
  } else if (text::Equal(value, "ROM")) {
    layer.method = VideoMethod::kRom;
  } else {
    layer.method = VideoMethod::kDirect;
  }
  // Comes before the first sequence is sent below.
  platform::InitAnsiConsole();
  if (layer.method == VideoMethod::kAnsi) {
    AnsiSend(text::CharsView("0m"));
    // Fixed values stand in for detection: a monochrome 80 by 25 text screen, so SetAttribute
    // works with display attributes here.
    layer.mode = 2;
    layer.cols = 80;
    layer.rows = 25;
    layer.colour = false;
    VideoCopy = CopyPlain;
    layer.waitCopy = false;
    return;
  }
  DetectMode();
  layer.segment = layer.mode == 7 ? 0xB000 : 0xB800;
  // Direct output stores character and attribute pairs, which graphics modes do not use, so they
  // go through the BIOS whatever was asked for.
  if (layer.mode >= 4 && layer.mode != 7) layer.method = VideoMethod::kRom;
  if (dmaWait) {
    layer.waitCopy = true;
  } else if (dma) {
    layer.waitCopy = false;
  } else {
    // Without an explicit choice, modes 0 to 6 get the waiting copy.
    layer.waitCopy = layer.mode < 7;
  }
  VideoCopy = layer.waitCopy ? CopyWaiting : CopyPlain;
  std::uint8_t m = layer.mode;
  layer.colour = !(m == 0 || m == 2 || m == 5 || m == 6 || m == 7 || m == 15);
}

void InitVideo() {
  text::Chars<81> value;
  support::GetEnvironmentVariable(text::CharsView("VideoMethod"), value);
  InitVideo(value);
}

}  // namespace screen
