// The emulated colour text mode: video memory and the INT 10h services on it.
#include "platform/bios_video.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/terminal_caps.h"

namespace platform {

namespace {

// The screen sizes the rest of the system is laid out for: message boxes sit at column 44 and
// need 47 columns beside them, and row 14 plus a box.
constexpr std::uint16_t kMinColumns = 80;
constexpr std::uint16_t kMinRows = 25;

struct Video {
  std::vector<std::uint8_t> cells;
  std::uint16_t cols = 80;
  std::uint16_t rows = 25;
  std::uint8_t mode = 3;
  VideoCursor cursor{0, 0, 6, 7};
  bool changed = false;
};

Video video;

std::uint8_t* Cell(unsigned col, unsigned row) {
  return &video.cells[(static_cast<std::size_t>(row) * video.cols + col) * 2];
}

void Blank(unsigned left, unsigned right, unsigned row, std::uint8_t attr) {
  for (unsigned c = left; c <= right; ++c) {
    Cell(c, row)[0] = ' ';
    Cell(c, row)[1] = attr;
  }
}

// INT 10h 06h and 07h: corners are clipped to the screen, n = 0 or n >= height clears.
void Scroll(const VideoRegs& r, bool up) {
  if (video.cols == 0 || video.rows == 0) return;
  unsigned top = r.ch, left = r.cl, bottom = r.dh, right = r.dl;
  if (bottom >= video.rows) bottom = video.rows - 1u;
  if (right >= video.cols) right = video.cols - 1u;
  if (top > bottom || left > right) return;
  unsigned height = bottom - top + 1;
  unsigned n = r.al;
  if (n == 0 || n > height) n = height;
  std::size_t bytes = static_cast<std::size_t>(right - left + 1) * 2;
  if (up) {
    for (unsigned row = top; row + n <= bottom; ++row) {
      std::memmove(Cell(left, row), Cell(left, row + n), bytes);
    }
    for (unsigned row = bottom - n + 1; row <= bottom; ++row) Blank(left, right, row, r.bh);
  } else {
    for (unsigned row = bottom; row >= top + n; --row) {
      std::memmove(Cell(left, row), Cell(left, row - n), bytes);
    }
    for (unsigned row = top; row < top + n; ++row) Blank(left, right, row, r.bh);
  }
  video.changed = true;
}

void SetMode(std::uint8_t mode) {
  // Text modes and graphics modes share the one array; a graphics mode only changes what the
  // video layer decides to do, which is all the system needs of it.
  video.mode = mode & 0x7F;
  std::memset(video.cells.data(), 0, video.cells.size());
  for (std::size_t i = 0; i < video.cells.size(); i += 2) {
    video.cells[i] = ' ';
    video.cells[i + 1] = 0x07;
  }
  bool mono = video.mode == 7;
  video.cursor = VideoCursor{0, 0, static_cast<std::uint8_t>(mono ? 11 : 6),
                             static_cast<std::uint8_t>(mono ? 12 : 7)};
  video.changed = true;
}

bool TerminalSize(std::uint16_t& cols, std::uint16_t& rows) {
  int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  winsize ws{};
  bool ok = ::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0;
  ::close(fd);
  if (ok) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  }
  return ok;
}

}  // namespace

void Int10(VideoRegs& r) {
  switch (r.ah) {
    case 0x00:
      SetMode(r.al);
      break;
    case 0x01:
      video.cursor.start = r.ch;
      video.cursor.end = r.cl;
      video.changed = true;
      break;
    case 0x02:
      video.cursor.row = r.dh;
      video.cursor.col = r.dl;
      video.changed = true;
      break;
    case 0x03:
      r.dh = video.cursor.row;
      r.dl = video.cursor.col;
      r.ch = video.cursor.start;
      r.cl = video.cursor.end;
      break;
    case 0x06:
    case 0x07:
      Scroll(r, r.ah == 0x06);
      break;
    case 0x08:
      if (video.cursor.col < video.cols && video.cursor.row < video.rows) {
        r.al = Cell(video.cursor.col, video.cursor.row)[0];
        r.ah = Cell(video.cursor.col, video.cursor.row)[1];
      } else {
        r.al = ' ';
        r.ah = 0x07;
      }
      break;
    case 0x09: {
      // The cells run on across rows as on a PC, but never past the end of the screen.
      std::size_t at = static_cast<std::size_t>(video.cursor.row) * video.cols + video.cursor.col;
      std::size_t total = static_cast<std::size_t>(video.cols) * video.rows;
      unsigned count = static_cast<unsigned>(r.ch) << 8 | r.cl;
      for (unsigned i = 0; i < count && at < total && video.cursor.col < video.cols; ++i, ++at) {
        video.cells[at * 2] = r.al;
        video.cells[at * 2 + 1] = r.bl;
      }
      video.changed = true;
      break;
    }
    case 0x0F:
      r.al = video.mode;
      r.ah = static_cast<std::uint8_t>(video.cols);
      r.bh = 0;
      break;
    case 0x11:
      if (r.al == 0x30) {
        r.dl = static_cast<std::uint8_t>(video.rows - 1);
        r.ch = 0;
        r.cl = video.mode == 7 ? 14 : 16;
      }
      break;
    default:
      break;
  }
}

std::uint8_t BiosDataByte(std::uint16_t offset) {
  if (offset == 0x4A) return static_cast<std::uint8_t>(video.cols);
  if (offset == 0x84) return static_cast<std::uint8_t>(video.rows - 1);
  return 0;
}

std::uint8_t* VideoMemory() { return video.cells.data(); }
std::uint16_t VideoColumns() { return video.cols; }
std::uint16_t VideoRows() { return video.rows; }
void MarkVideoChanged() { video.changed = true; }
bool VideoChangedSinceFlush() { return video.changed; }
void ClearVideoChanged() { video.changed = false; }
VideoCursor CursorState() { return video.cursor; }
std::uint8_t VideoMode() { return video.mode; }

bool ParseScreenSize(const char* value, std::uint16_t autoCols, std::uint16_t autoRows,
                     std::uint16_t& cols, std::uint16_t& rows, const char*& why) {
  why = "";
  unsigned long c = 80, r = 25;
  if (value == nullptr || *value == 0) {
    // the default
  } else if (std::strcmp(value, "auto") == 0) {
    // A terminal smaller than the least screen shows the top left part of it.
    c = autoCols < kMinColumns ? kMinColumns : autoCols;
    r = autoRows < kMinRows ? kMinRows : autoRows;
    if (c > kMaxColumns) c = kMaxColumns;
    if (r > kMaxRows) r = kMaxRows;
    if (c * r > kMaxCells) r = kMaxCells / c;
  } else {
    char* end = nullptr;
    c = std::strtoul(value, &end, 10);
    if (end == value || (*end != 'x' && *end != 'X')) {
      why = "expected columns x rows, such as 132x43, or auto";
      return false;
    }
    const char* rs = end + 1;
    r = std::strtoul(rs, &end, 10);
    if (end == rs || *end != 0) {
      why = "expected columns x rows, such as 132x43, or auto";
      return false;
    }
    if (c < kMinColumns || r < kMinRows) {
      why = "the screen must be at least 80x25";
      return false;
    }
    if (c > kMaxColumns || r > kMaxRows || c * r > kMaxCells) {
      why = "the screen may have at most 255 columns, 255 rows and 32767 cells";
      return false;
    }
  }
  cols = static_cast<std::uint16_t>(c);
  rows = static_cast<std::uint16_t>(r);
  return true;
}

void InitVideoHardware(std::uint16_t cols, std::uint16_t rows) {
  video.cols = cols;
  video.rows = rows;
  video.cells.assign(static_cast<std::size_t>(cols) * rows * 2, 0);
  SetMode(3);
  video.changed = false;
}

void InitVideoHardware() {
  const char* value = std::getenv("VB_SCREEN");
  std::uint16_t tc = 80, tr = 25;
  if (value != nullptr && std::strcmp(value, "auto") == 0) TerminalSize(tc, tr);
  std::uint16_t cols = 80, rows = 25;
  const char* why = "";
  if (!ParseScreenSize(value, tc, tr, cols, rows, why)) {
    std::fprintf(stderr, "VB_SCREEN=%s ignored (%s); the screen is 80x25.\n", value, why);
    cols = 80;
    rows = 25;
  }
  InitVideoHardware(cols, rows);
  // A terminal without colours shows the monochrome text mode's attributes, which the system
  // draws with in that mode.
  if (MonochromeScreenWanted()) {
    SetMode(7);
    video.changed = false;
  }
}

}  // namespace platform
