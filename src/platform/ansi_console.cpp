// The ANSI console: escape sequences and text played into video memory.
#include "platform/ansi_console.h"

#include <cstdint>
#include <string>
#include <utility>

#include "platform/bios_video.h"
#include "platform/renderer.h"

namespace platform {

namespace {

// Bytes run through a small state machine that either puts a character in video memory or gathers
// the numbers of an escape sequence until its final letter carries it out. The state lives in con
// and outlasts a call, so a sequence may be split between two writes. Position and colours are
// con's own; the INT 10h cursor is only set from them at the end of a write. Position reports
// queue up in con until AnsiConsoleTakeAnswer fetches them byte by byte.
constexpr std::size_t kMaxParams = 8;

struct Console {
  std::uint8_t attr = 0x07;
  bool reverse = false;
  int col = 0, row = 0;
  int savedCol = 0, savedRow = 0;
  // A character went into the last column: the cursor stays there until the next character
  // wraps it, so that the last cell of the screen is written without scrolling.
  bool wrapPending = false;
  // A sequence being read: 0 none, 1 after ESC, 2 inside ESC [.
  int state = 0;
  int params[kMaxParams] = {};
  std::size_t count = 0;
  bool sawDigit = false;
  std::string answer;
  std::size_t answerAt = 0;
};

Console con;
AnsiConsoleTap tap = nullptr;

int Cols() { return VideoColumns(); }
int Rows() { return VideoRows(); }

void SyncCursor() {
  VideoRegs r;
  r.ah = 0x02;
  r.dh = static_cast<std::uint8_t>(con.row);
  r.dl = static_cast<std::uint8_t>(con.col);
  Int10(r);
}

void ScrollUp() {
  VideoRegs r;
  r.ah = 0x06;
  r.al = 1;
  // INT 10h fills the freed bottom row with bh, so a new line takes on the current colours.
  r.bh = con.attr;
  r.dh = static_cast<std::uint8_t>(Rows() - 1);
  r.dl = static_cast<std::uint8_t>(Cols() - 1);
  Int10(r);
}

// The column stays as it is; only a CR or a wrap takes it back to 0.
void LineFeed() {
  if (con.row + 1 < Rows()) {
    ++con.row;
  } else {
    ScrollUp();
  }
}

void PutChar(std::uint8_t c) {
  if (con.wrapPending) {
    con.wrapPending = false;
    con.col = 0;
    LineFeed();
  }
  // Two bytes a cell, character then attribute: on 80 columns, row 1 column 2 lies at byte (80 +
  // 2) * 2 = 164.
  std::uint8_t* cell = VideoMemory() + (static_cast<std::size_t>(con.row) * Cols() + con.col) * 2;
  cell[0] = c;
  cell[1] = con.attr;
  MarkVideoChanged();
  if (con.col + 1 < Cols()) {
    ++con.col;
  } else {
    con.wrapPending = true;
  }
}

void Blank(int fromCol, int toCol, int row) {
  std::uint8_t* cell = VideoMemory() + static_cast<std::size_t>(row) * Cols() * 2;
  for (int c = fromCol; c <= toCol; ++c) {
    cell[c * 2] = ' ';
    cell[c * 2 + 1] = con.attr;
  }
  MarkVideoChanged();
}

// A number that is absent or 0 counts as dflt, so ESC [ 0 C still moves by one column.
int Param(std::size_t i, int dflt) {
  return i < con.count && con.params[i] > 0 ? con.params[i] : dflt;
}

int Clip(int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; }

void Sgr() {
  std::size_t n = con.count == 0 ? 1 : con.count;
  for (std::size_t i = 0; i < n; ++i) {
    int p = i < con.count ? con.params[i] : 0;
    std::uint8_t fg = con.attr & 0x0F, bg = (con.attr >> 4) & 0x0F;
    // While reverse is on, attr holds the colours swapped. They are swapped back here so that each
    // code acts on the logical colours, then swapped again before storing: 07h becomes 70h after
    // code 7, and a second 7 leaves it at 70h.
    if (con.reverse) std::swap(fg, bg);
    switch (p) {
      case 0: fg = 7; bg = 0; con.reverse = false; break;
      case 1: fg |= 8; break;
      case 4: fg = (fg & 8) | 1; break;  // underline, as the monochrome attribute 01h shows it
      case 5: bg |= 8; break;
      case 7: con.reverse = true; break;
      case 8: fg = bg & 7; break;
      default:
        // The intensity bit is kept, so 1;31 and 31;1 give the same attribute.
        if (p >= 30 && p <= 37) fg = static_cast<std::uint8_t>((fg & 8) | AnsiColor(p - 30));
        if (p >= 40 && p <= 47) bg = static_cast<std::uint8_t>((bg & 8) | AnsiColor(p - 40));
        break;
    }
    if (con.reverse) std::swap(fg, bg);
    con.attr = static_cast<std::uint8_t>(fg | bg << 4);
  }
}

void Report() {
  // Two digits each, as the system's reader expects them.
  char buf[16];
  int r = con.row + 1, c = con.col + 1;
  buf[0] = 0x1b;
  buf[1] = '[';
  buf[2] = static_cast<char>('0' + r / 10 % 10);
  buf[3] = static_cast<char>('0' + r % 10);
  buf[4] = ';';
  buf[5] = static_cast<char>('0' + c / 10 % 10);
  buf[6] = static_cast<char>('0' + c % 10);
  buf[7] = 'R';
  buf[8] = '\r';
  // The buffer is emptied only once it has been read out; a report made earlier than that goes
  // behind the unread bytes.
  if (con.answerAt >= con.answer.size()) {
    con.answer.clear();
    con.answerAt = 0;
  }
  con.answer.append(buf, 9);
}

void Final(char f) {
  // These three leave the cursor where it is, so a colour change after a full row must not lose
  // the wrap still due.
  if (f != 'm' && f != 'n' && f != 's') con.wrapPending = false;
  switch (f) {
    case 'H':
    case 'f':
      con.row = Clip(Param(0, 1) - 1, Rows() - 1);
      con.col = Clip(Param(1, 1) - 1, Cols() - 1);
      break;
    case 'A': con.row = Clip(con.row - Param(0, 1), Rows() - 1); break;
    case 'B': con.row = Clip(con.row + Param(0, 1), Rows() - 1); break;
    case 'C': con.col = Clip(con.col + Param(0, 1), Cols() - 1); break;
    case 'D': con.col = Clip(con.col - Param(0, 1), Cols() - 1); break;
    case 'J':
      if (con.count > 0 && con.params[0] == 2) {
        for (int r = 0; r < Rows(); ++r) Blank(0, Cols() - 1, r);
        con.row = con.col = 0;
      }
      break;
    case 'K': Blank(con.col, Cols() - 1, con.row); break;
    case 's':
      con.savedCol = con.col;
      con.savedRow = con.row;
      break;
    case 'u':
      con.col = con.savedCol;
      con.row = con.savedRow;
      break;
    case 'm': Sgr(); break;
    case 'n':
      if (con.count > 0 && con.params[0] == 6) Report();
      break;
    default: break;
  }
}

}  // namespace

void AnsiConsoleWrite(const char* data, std::size_t len) {
  // Comes before the video memory check, so the tap gets the bytes even when there is no screen to
  // draw on.
  if (tap != nullptr) tap(data, len);
  if (VideoMemory() == nullptr) return;
  for (std::size_t i = 0; i < len; ++i) {
    auto c = static_cast<std::uint8_t>(data[i]);
    // An ESC always starts a new sequence, also inside one: text may hold the byte 1Bh (the
    // arrow glyph), and the sequence that follows it must still be understood.
    if (c == 0x1b) {
      con.state = 1;
      continue;
    }
    if (con.state == 1) {
      con.state = c == '[' ? 2 : 0;
      con.count = 0;
      con.sawDigit = false;
      if (con.state == 0) PutChar(c);
      continue;
    }
    if (con.state == 2) {
      if (c >= '0' && c <= '9') {
        // Each number is zeroed as its slot is taken, so resetting count is enough to start a
        // sequence. In ESC [ ; 5 H the bare semicolon stores a 0, which keeps 5 as the column.
        if (!con.sawDigit && con.count < kMaxParams) con.params[con.count++] = 0;
        con.sawDigit = true;
        int& p = con.params[con.count - 1];
        // Stops the number at 99999 at most, so long digit runs cannot overflow the int.
        if (p < 10000) p = p * 10 + (c - '0');
      } else if (c == ';') {
        if (!con.sawDigit && con.count < kMaxParams) con.params[con.count++] = 0;
        con.sawDigit = false;
      } else if (c >= 0x40 && c <= 0x7E) {
        Final(static_cast<char>(c));
        con.state = 0;
      } else if (c < 0x20 || c > 0x7E) {
        con.state = 0;  // not a sequence after all
      }
      continue;
    }
    // With the wrap dropped, a full row followed by CR LF moves down one row, not two.
    if (c == '\r' || c == '\n' || c == '\b') con.wrapPending = false;
    switch (c) {
      case '\r': con.col = 0; break;
      case '\n': LineFeed(); break;
      case '\b': if (con.col > 0) --con.col; break;
      case 0x07: break;
      default: PutChar(c); break;
    }
  }
  SyncCursor();
}

bool AnsiConsoleTakeAnswer(char& c) {
  if (con.answerAt >= con.answer.size()) return false;
  c = con.answer[con.answerAt++];
  return true;
}

void SetAnsiConsoleTap(AnsiConsoleTap t) { tap = t; }

// The tap is held outside con and stays set; the screen's cells are not cleared either.
void InitAnsiConsole() { con = Console{}; }

}  // namespace platform
