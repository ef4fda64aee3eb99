// WindowPrims: boxes, saved areas, scrolling, the message window and the three stacks.
#include "screen/window_prims.h"

#include <cstdlib>
#include <cstring>

#include "platform/ansi_console.h"
#include "platform/bios_video.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video_output.h"
#include "screen/video_layer.h"
#include "support/error_report.h"
#include "support/file_ops.h"
#include "support/keyboard_ops.h"
#include "text/codec.h"
#include "text/strings.h"

namespace screen {

// Builds windows out of the video layer's primitives: boxes and lines, areas saved and put back,
// scrolling, and a message box that leaves the screen as it found it. SaveArea copies cells from
// the shadow screen into a block of their own, and RestoreArea writes them back to shadow and
// screen and frees the block. Three linked stacks hold colours, cursor sizes and cursor positions,
// so each push needs its own pop. ShowMessageWindow ties these together, and the error query runs
// through it. InitWindowPrims has to come first, as it fills the box sets and notes the cursor to
// restore at the end.
char SingleBox[9];
char DoubleBox[9];

namespace {

// One node layout serves the three stacks: colours (a = fg, b = bg), cursor size (a) and
// cursor position (a = col, b = row). Nodes live in conventional memory.
struct Node {
  std::uint16_t a, b;
  platform::Address next;
};

// kStacks is no stack but their number and sizes the array of tops, so it has to stay last.
enum Stack { kColours, kSizes, kPositions, kStacks };

// A top of 0 is an empty stack. initialCursor is the size found at start-up, which RestoreCursor
// puts back when the program ends.
struct Prims {
  platform::Address top[kStacks] = {};
  std::uint16_t initialCursor = 0;
};

Prims prims;

constexpr char kMisuse[] = "Misuse of Push/Pop routines in WindowPrims";
constexpr char kQuerySuffix[] = ". Press C to continue, anything else to abort.";

// These paths cannot use the error report, which may itself need memory or the screen.
[[noreturn]] void OutOfMemory() {
  support::WriteLine(support::kStdOut, text::CharsView("Too little memory"));
  support::ReadKey(support::AnyKey);
  platform::Exit(0);
}

// Returns only if the node was made; with no memory left the program ends, so callers have nothing
// to check.
void Push(Stack s, std::uint16_t a, std::uint16_t b) {
  platform::Address addr = 0;
  if (!storage::DosAvail(sizeof(Node))) OutOfMemory();
  storage::DosAlloc(addr, sizeof(Node));
  if (addr == 0) OutOfMemory();
  auto* n = platform::PtrAs<Node>(addr);
  n->a = a;
  n->b = b;
  n->next = prims.top[s];
  prims.top[s] = addr;
}

// On an empty stack the misuse is reported and a and b stay untouched, so callers may use them
// only after true.
bool Pop(Stack s, std::uint16_t& a, std::uint16_t& b) {
  if (prims.top[s] == 0) {
    support::ReportError(text::CharsView(kMisuse));
    return false;
  }
  platform::Address addr = prims.top[s];
  auto* n = platform::PtrAs<Node>(addr);
  a = n->a;
  b = n->b;
  // Unlinked before it is freed; the next address has to be read while the node still exists.
  prims.top[s] = n->next;
  storage::DosDealloc(addr, sizeof(Node));
  return true;
}

void RestoreCursor() { SetCursorSize(prims.initialCursor); }

std::uint16_t Limit(std::uint16_t v, std::uint16_t lo, std::uint16_t hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

// The row length is the width the shadow was allocated with, not the current screen's. At 80
// columns, row 3 starts at byte 320.
std::uint32_t ShadowOffset(std::uint16_t col, std::uint16_t row) {
  return ((row - 1u) * static_cast<std::uint32_t>(ShadowColumns()) + col - 1u) * 2u;
}

// The shadow screen, filled from the physical screen when this is its first use.
void MakeShadow() {
  bool created = false;
  if (!EnsureShadow(created)) OutOfMemory();
  // Only the call that creates the shadow reads the screen. Otherwise its contents are kept, since
  // the video layer updates them with each write.
  if (!created) return;
  std::uint16_t cols = ShadowColumns(), rows = ShadowRows();
  auto* shadow = platform::PtrAs<std::uint8_t>(storage::VLock(ShadowScreen()));
  switch (Method()) {
    case VideoMethod::kDirect: {
      // Video memory has its own row length, so rows are copied one by one and cut to the narrower
      // of the two.
      std::uint16_t vc = platform::VideoColumns();
      for (std::uint16_t r = 0; r < rows && r < platform::VideoRows(); ++r) {
        std::uint16_t n = cols < vc ? cols : vc;
        VideoCopy(shadow + r * cols * 2u, VideoMemoryAt(r * vc * 2u),
                  static_cast<std::uint16_t>(n * 2));
      }
      break;
    }
    case VideoMethod::kRom: {
      platform::VideoRegs saved;
      // Reading a cell through the BIOS means moving the cursor onto it. Position and shape are
      // therefore noted first, the cursor is hidden for the walk, and both are put back at the
      // end.
      saved.ah = 0x03;
      platform::Int10(saved);
      platform::VideoRegs hide;
      hide.ah = 0x01;
      hide.ch = 0x20;
      hide.cl = saved.cl;
      platform::Int10(hide);
      for (std::uint16_t r = 0; r < rows; ++r) {
        for (std::uint16_t c = 0; c < cols; ++c) {
          platform::VideoRegs g;
          g.ah = 0x02;
          g.dh = static_cast<std::uint8_t>(r);
          g.dl = static_cast<std::uint8_t>(c);
          platform::Int10(g);
          platform::VideoRegs rd;
          rd.ah = 0x08;
          // Function 08h answers with the character in AL and the attribute in AH, the order in
          // which the shadow stores them.
          platform::Int10(rd);
          shadow[(r * cols + c) * 2u] = rd.al;
          shadow[(r * cols + c) * 2u + 1] = rd.ah;
        }
      }
      platform::VideoRegs back;
      back.ah = 0x02;
      back.dh = saved.dh;
      back.dl = saved.dl;
      platform::Int10(back);
      back = platform::VideoRegs{};
      back.ah = 0x01;
      back.ch = saved.ch;
      back.cl = saved.cl;
      platform::Int10(back);
      break;
    }
    case VideoMethod::kAnsi:
      // Nothing is read from the console here; the shadow starts as blanks in the current
      // attribute.
      for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(cols) * rows; ++i) {
        shadow[i * 2] = ' ';
        shadow[i * 2 + 1] = AttrByte();
      }
      break;
  }
  storage::VUnlock(ShadowScreen());
}

// Rows of cells between a storage block and the shadow screen, through a buffer, since only
// one block may be locked at a time.
void CopyRows(storage::Handle from, bool fromShadow, storage::Handle to, std::uint16_t left,
              std::uint16_t top, std::uint16_t width, std::uint16_t height) {
  // Holds one row, so width may not exceed 256 cells.
  std::uint8_t buf[2 * 256];
  std::uint16_t bytes = static_cast<std::uint16_t>(width * 2);
  for (std::uint16_t i = 0; i < height; ++i) {
    // The screen side steps by the shadow's full row, while the block has its rows packed
    // together: at a width of 10, its row 2 starts at byte 40. fromShadow decides which offset
    // belongs to the source.
    std::uint16_t shadowAt = static_cast<std::uint16_t>(ShadowOffset(left, top + i));
    std::uint16_t blockAt = static_cast<std::uint16_t>(i * bytes);
    storage::VGet(from, fromShadow ? shadowAt : blockAt, buf, bytes);
    storage::VPut(to, fromShadow ? blockAt : shadowAt, buf, bytes);
  }
}

// Function 09h writes at the cursor without moving it, so each cell first needs function 02h, with
// coordinates from 0.
void BiosCell(std::uint16_t col, std::uint16_t row, std::uint8_t ch, std::uint8_t attr) {
  platform::VideoRegs r;
  r.ah = 0x02;
  r.dh = static_cast<std::uint8_t>(row - 1);
  r.dl = static_cast<std::uint8_t>(col - 1);
  platform::Int10(r);
  r = platform::VideoRegs{};
  r.ah = 0x09;
  r.al = ch;
  r.bl = attr;
  r.cl = 1;
  platform::Int10(r);
}

// The cursor position report's answer comes back through the keyboard.
char AnswerChar() {
  char c = 0;
  // An answer the console layer already holds is taken first; the keyboard is read only when there
  // is none.
  if (platform::AnsiConsoleTakeAnswer(c)) return c;
  return static_cast<char>(platform::DosReadChar());
}

}  // namespace

void DrawBox(text::CharsView box, std::uint16_t left, std::uint16_t top, std::uint16_t right,
             std::uint16_t bottom) {
  // The limit is the widest screen rather than the 128 columns of an 80-column PC: a screen
  // of 132 columns (VB_SCREEN) must get its full-width frame boxes.
  std::uint16_t w = static_cast<std::uint16_t>(right - left + 1);
  // The width is worked out in 16 bits. Right just below left gives 0, and left 10 with right 5
  // wraps to 65532, so crossed sides draw nothing.
  if (w == 0 || w > platform::kMaxColumns) return;
  char line[platform::kMaxColumns];
  // The set is used in this order: top left, top, top right, left side, right side, bottom left,
  // bottom, bottom right. A box one column wide gets only the left corners.
  line[0] = box[0];
  for (std::uint16_t i = 1; i + 1 < w; ++i) line[i] = box[1];
  if (w > 1) line[w - 1] = box[2];
  WriteAt(left, top, line, w);
  // Runs strictly between top and bottom, so a box of two rows has no side pieces.
  for (std::uint16_t r = static_cast<std::uint16_t>(top + 1); r < bottom; ++r) {
    char side = box[3];
    WriteAt(left, r, &side, 1);
    side = box[4];
    WriteAt(right, r, &side, 1);
  }
  line[0] = box[5];
  for (std::uint16_t i = 1; i + 1 < w; ++i) line[i] = box[6];
  if (w > 1) line[w - 1] = box[7];
  WriteAt(left, bottom, line, w);
}

void DrawLine(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2, char ch) {
  // Horizontal only if x1 is less than x2, and y2 is then ignored. Otherwise the line runs down
  // column x1, which gives a single cell when both ends are equal.
  if (x1 < x2) {
    // At most a screen's width, not 80 columns: wider screens get whole lines too.
    char line[platform::kMaxColumns];
    std::uint16_t n = static_cast<std::uint16_t>(x2 - x1 + 1);
    if (n > platform::kMaxColumns) n = platform::kMaxColumns;
    std::memset(line, ch, n);
    WriteAt(x1, y1, line, n);
    return;
  }
  // A 32-bit counter, because a 16-bit one would wrap and never pass a y2 of 65535.
  for (std::uint32_t r = y1; r <= y2; ++r) WriteAt(x1, static_cast<std::uint16_t>(r), &ch, 1);
}

void SaveArea(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
              SavedArea& saved) {
  // Has to come first: the copy is taken from the shadow, and its dimensions are the limits below.
  MakeShadow();
  std::uint16_t cols = ShadowColumns(), rows = ShadowRows();
  std::uint16_t width = Limit(static_cast<std::uint16_t>(right - left + 1), 1, cols);
  std::uint16_t height = Limit(static_cast<std::uint16_t>(bottom - top + 1), 1, rows);
  // A rectangle reaching past the edge is moved inside, so no copy leaves the screen.
  left = Limit(left, 1, static_cast<std::uint16_t>(cols - width + 1));
  // The size is kept and the corner moves. On 80 columns, 70 to 85 is 16 wide and is saved from
  // column 65.
  top = Limit(top, 1, static_cast<std::uint16_t>(rows - height + 1));
  // Fits 16 bits, because the area is no larger than the shadow and EnsureShadow refuses one above
  // 65535 bytes.
  std::uint16_t size = static_cast<std::uint16_t>(width * height * 2u);
  storage::Handle h = 0;
  if (!storage::VAllocate(h, size)) OutOfMemory();
  CopyRows(ShadowScreen(), true, h, left, top, width, height);
  // The height is not stored. RestoreArea gets it from the size: 160 bytes at a width of 16 are
  // 160 / 32 = 5 rows.
  saved.width = width;
  saved.size = size;
  saved.copy = h;
}

void RestoreArea(SavedArea& saved, std::uint16_t left, std::uint16_t top) {
  // A save can be put back once; copy is 0 afterwards and a second call does nothing. The test of
  // width also protects the division below.
  if (saved.copy == 0 || saved.width == 0) return;
  bool created;
  if (!EnsureShadow(created)) OutOfMemory();
  std::uint16_t cols = ShadowColumns(), rows = ShadowRows();
  std::uint16_t width = saved.width < cols ? saved.width : cols;
  std::uint16_t height = static_cast<std::uint16_t>(saved.size / (saved.width * 2u));
  if (height > rows) height = rows;
  // The same shift as in SaveArea, so an unclipped area goes back to where it was taken from even
  // if the caller passes the corner it first asked for.
  left = Limit(left, 1, static_cast<std::uint16_t>(cols - width + 1));
  top = Limit(top, 1, static_cast<std::uint16_t>(rows - height + 1));
  if (width == saved.width) {
    CopyRows(saved.copy, false, ShadowScreen(), left, top, width, height);
  } else {
    for (std::uint16_t i = 0; i < height; ++i) {  // a save wider than this screen
      std::uint8_t buf[2 * 256];
      storage::VGet(saved.copy, static_cast<std::uint16_t>(i * saved.width * 2u), buf,
                    static_cast<std::uint16_t>(width * 2));
      storage::VPut(ShadowScreen(), static_cast<std::uint16_t>(ShadowOffset(left, top + i)), buf,
                    static_cast<std::uint16_t>(width * 2));
    }
  }

  switch (Method()) {
    case VideoMethod::kDirect: {
      std::uint16_t vc = platform::VideoColumns();
      for (std::uint16_t i = 0; i < height && top + i <= platform::VideoRows(); ++i) {
        if (left > vc) break;
        // Cut at the right edge of video memory: left 75 and width 10 on 80 columns leave 6 cells.
        // The break above keeps this from wrapping when left is already outside.
        std::uint16_t n = static_cast<std::uint16_t>(left + width - 1 <= vc ? width : vc - left + 1);
        std::uint8_t buf[2 * 256];
        storage::VGet(saved.copy, static_cast<std::uint16_t>(i * saved.width * 2u), buf,
                      static_cast<std::uint16_t>(n * 2));
        VideoCopy(VideoMemoryAt(((top + i - 1u) * vc + left - 1u) * 2u), buf,
                  static_cast<std::uint16_t>(n * 2));
      }
      platform::MarkVideoChanged();
      break;
    }
    case VideoMethod::kRom: {
      // BiosCell drags the cursor along, so its position and size are put aside and it is hidden
      // meanwhile.
      PushCursorPos();
      PushCursorSize();
      SetCursorSize(0);
      for (std::uint16_t i = 0; i < height; ++i) {
        std::uint8_t buf[2 * 256];
        storage::VGet(saved.copy, static_cast<std::uint16_t>(i * saved.width * 2u), buf,
                      static_cast<std::uint16_t>(width * 2));
        for (std::uint16_t c = 0; c < width; ++c) {
          BiosCell(static_cast<std::uint16_t>(left + c), static_cast<std::uint16_t>(top + i),
                   buf[c * 2], buf[c * 2 + 1]);
        }
      }
      PopCursorSize();
      PopCursorPos();
      break;
    }
    case VideoMethod::kAnsi: {
      PushScreenColors();
      PushCursorPos();
      for (std::uint16_t i = 0; i < height; ++i) {
        std::uint8_t buf[2 * 256];
        storage::VGet(saved.copy, static_cast<std::uint16_t>(i * saved.width * 2u), buf,
                      static_cast<std::uint16_t>(width * 2));
        std::uint16_t row = static_cast<std::uint16_t>(top + i);
        // Neighbouring cells with the same attribute go out as one run, to save colour and cursor
        // sequences. Attributes 7, 7, 7, 112, 112 make a run of three and one of two; end moves
        // past c at least once, so the loop advances.
        for (std::uint16_t c = 0; c < width;) {
          std::uint16_t end = c;
          char run[256];
          std::uint16_t n = 0;
          while (end < width && buf[end * 2 + 1] == buf[c * 2 + 1]) run[n++] = static_cast<char>(buf[2 * end++]);
          // Writing the last cell of the screen would scroll it.
          if (row == rows && left + end - 1 == cols) --n;
          SetAttrByte(buf[c * 2 + 1]);
          GotoXY(static_cast<std::uint16_t>(left + c), row);
          // Straight to the console: the shadow already holds these cells, and WriteAt would store
          // them again with the current attribute.
          platform::AnsiConsoleWrite(run, n);
          c = end;
        }
      }
      PopCursorPos();
      // SetAttrByte marked the console's colours as stale, so this pop sends the old ones even
      // though fg and bg never changed.
      PopScreenColors();
      break;
    }
  }
  // Freed with the size it was allocated with, not the clipped one.
  storage::VDeallocate(saved.copy, saved.size);
  saved.copy = 0;
}

void ScrollArea(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                std::int16_t n) {
  std::uint16_t cols = Columns(), rows = Rows();
  left = Limit(left, 1, cols);
  right = Limit(right, 1, cols);
  top = Limit(top, 1, rows);
  bottom = Limit(bottom, 1, rows);
  if (left > right || top > bottom) return;
  int h = bottom - top + 1;
  // Positive n moves the contents up, negative n down, at most by the full height. The sum is done
  // in int, so negating -32768 is no problem.
  int k = n < -h ? -h : n > h ? h : n;
  int m = k < 0 ? -k : k;
  // A shift of 0 clears the area, as it does for the BIOS scroll call, and a shift by the full
  // height leaves nothing to keep.
  if (k == 0 || m == h) {
    ClearArea(left, top, right, bottom);
    return;
  }
  if (Method() == VideoMethod::kAnsi) {
    SavedArea kept;
    // No scroll sequence is used here: the surviving rows are saved, put back m rows away, and the
    // freed rows are cleared. With rows 5 to 14 and n = 3, rows 8 to 14 go to 5 to 11 and 12 to 14
    // become blank.
    if (k > 0) {
      SaveArea(left, static_cast<std::uint16_t>(top + m), right, bottom, kept);
      RestoreArea(kept, left, top);
      ClearArea(left, static_cast<std::uint16_t>(bottom - m + 1), right, bottom);
    } else {
      SaveArea(left, top, right, static_cast<std::uint16_t>(bottom - m), kept);
      RestoreArea(kept, left, static_cast<std::uint16_t>(top + m));
      ClearArea(left, top, right, static_cast<std::uint16_t>(top + m - 1));
    }
    return;
  }
  // Before the BIOS call below: a shadow created after it would be read from the scrolled screen
  // and then shifted a second time.
  MakeShadow();
  std::uint8_t attr = static_cast<std::uint8_t>(Foreground() + 16 * Background());
  std::uint16_t width = static_cast<std::uint16_t>(right - left + 1);
  std::uint8_t buf[2 * 256];
  std::uint16_t bytes = static_cast<std::uint16_t>(width * 2);
  auto moveRow = [&](int from, int to) {
    storage::VGet(ShadowScreen(), static_cast<std::uint16_t>(ShadowOffset(left, static_cast<std::uint16_t>(from))), buf, bytes);
    storage::VPut(ShadowScreen(), static_cast<std::uint16_t>(ShadowOffset(left, static_cast<std::uint16_t>(to))), buf, bytes);
  };
  // Rows move one at a time, starting at the side they move towards, so that none is overwritten
  // before it has been copied.
  if (k > 0) {
    for (int r = top; r + m <= bottom; ++r) moveRow(r + m, r);
  } else {
    for (int r = bottom; r - m >= top; --r) moveRow(r - m, r);
  }
  for (std::uint16_t c = 0; c < width; ++c) {
    buf[c * 2] = ' ';
    buf[c * 2 + 1] = attr;
  }
  int firstBlank = k > 0 ? bottom - m + 1 : top;
  for (int r = firstBlank; r < firstBlank + m; ++r) {
    storage::VPut(ShadowScreen(), static_cast<std::uint16_t>(ShadowOffset(left, static_cast<std::uint16_t>(r))), buf, bytes);
  }
  platform::VideoRegs r;
  // Function 06h scrolls up and 07h down. This moves the real screen exactly as the shadow was
  // moved above, so the two stay alike.
  r.ah = k > 0 ? 0x06 : 0x07;
  r.al = static_cast<std::uint8_t>(m);
  r.bh = attr;
  r.ch = static_cast<std::uint8_t>(top - 1);
  r.cl = static_cast<std::uint8_t>(left - 1);
  r.dh = static_cast<std::uint8_t>(bottom - 1);
  r.dl = static_cast<std::uint8_t>(right - 1);
  platform::Int10(r);
}

void MessageBoxCorner(std::uint8_t position, std::uint16_t& left, std::uint16_t& top) {
  static constexpr std::uint16_t kCorner[8][2] = {{24, 3}, {24, 14}, {44, 9}, {4, 9},
                                                  {4, 3},  {4, 14},  {44, 3}, {44, 14}};
  // Any unknown position gets the upper right corner, column 44 and row 3.
  if (position > 7) position = 6;
  left = kCorner[position][0];
  top = kCorner[position][1];
}

// Breaks after the last blank or hyphen among the next 30 characters, which stays at the end of
// its line, or after exactly 30 if there is none. 35 characters with blanks at 12 and 28 give
// lines of 28 and 7. Text that does not fit into 18 lines is dropped.
std::uint16_t BreakMessage(text::CharsView msg, char (&lines)[18][31]) {
  std::size_t len = msg.Len(), at = 0;
  std::uint16_t count = 0;
  while (at < len && count < 18) {
    std::size_t n = len - at;
    if (n > 30) {
      n = 30;
      for (std::size_t i = 30; i > 0; --i) {
        char c = msg[at + i - 1];
        if (c == ' ' || c == '-') {
          n = i;
          break;
        }
      }
    }
    std::memcpy(lines[count], msg.data + at, n);
    lines[count][n] = 0;
    ++count;
    at += n;
  }
  return count;
}

void ShowMessageWindow(std::uint8_t position, std::uint16_t w, std::uint16_t h,
                       MessageLineProc line, const void* context, const text::KeySet& keys,
                       std::uint16_t& key) {
  // The state is put aside before anything changes it. The three kinds have separate stacks, so
  // the pops at the end need not mirror this order.
  PushScreenColors();
  PushCursorPos();
  PushCursorSize();
  SetCursorSize(0);
  SetAttribute(kMessageForeground, kMessageBackground, kMessageAttr);
  std::uint16_t left, top;
  MessageBoxCorner(position, left, top);
  // Left and right each have a border and a blank column, top and bottom a border and a blank row.
  // With w = 23 and h = 2 at position 6, the box covers columns 44 to 70 and rows 3 to 8, with
  // text from column 46 in rows 5 and 6.
  auto right = static_cast<std::uint16_t>(left + w + 3);
  auto bottom = static_cast<std::uint16_t>(top + h + 3);
  SavedArea saved;
  // Must precede the clearing, which would otherwise be what gets saved.
  SaveArea(left, top, right, bottom, saved);
  ClearArea(left, top, right, bottom);
  DrawBox(SingleBox, left, top, right, bottom);
  for (std::uint16_t i = 1; i <= h; ++i) {
    char text[256] = {};
    // Line numbers start at 1. The callback gets one byte less than the zeroed buffer, so a
    // terminating 0 remains for strlen.
    line(context, i, text::CharsRef(text, sizeof text - 1));
    // A line never runs over the box's right side.
    std::size_t n = std::strlen(text);
    if (n > w) n = w;
    WriteAt(static_cast<std::uint16_t>(left + 2), static_cast<std::uint16_t>(top + 1 + i), text,
            static_cast<std::uint16_t>(n));
    platform::EchoMessageLine(text, n);
  }
  key = support::ReadKey(keys);
  RestoreArea(saved, left, top);
  PopCursorPos();
  PopCursorSize();
  PopScreenColors();
}

void MessageBoxText(std::uint8_t position, text::CharsView msg, const text::KeySet& keys,
                    std::uint16_t& key) {
  char lines[18][31];
  std::uint16_t h = BreakMessage(msg, lines);
  // The least width; the longest line can widen the box to 30, the limit set by BreakMessage.
  std::uint16_t w = 23;
  for (std::uint16_t i = 0; i < h; ++i) {
    auto n = static_cast<std::uint16_t>(std::strlen(lines[i]));
    if (n > w) w = n;
  }
  ShowMessageWindow(
      position, w, h,
      [](const void* ctx, std::uint16_t i, text::CharsRef out) {
        // The lambda captures nothing and reaches the lines through ctx. They are local to this
        // call, which works because the window is closed before ShowMessageWindow returns.
        text::Assign(text::CharsView(static_cast<const char(*)[31]>(ctx)[i - 1], 31), out);
      },
      lines, keys, key);
}

// Answers true to abort and false to go on; CapKey makes c count as C.
bool WindowedErrorQuery(text::CharsView message) {
  text::Chars<600> msg;
  text::Concat(message, kQuerySuffix, msg);
  std::uint16_t key = 0;
  MessageBoxText(6, msg, support::AnyKey, key);
  return support::CapKey(key) != 'C';
}

void PushScreenColors() { Push(kColours, Foreground(), Background()); }

void PopScreenColors() {
  std::uint16_t fg, bg;
  if (Pop(kColours, fg, bg)) SetColors(static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg));
}

void PushCursorSize() { Push(kSizes, CursorSize(), 0); }

void PopCursorSize() {
  std::uint16_t size, unused;
  if (Pop(kSizes, size, unused)) SetCursorSize(size);
}

void PushCursorPos() {
  // Used as they are if GetCursorPos cannot read the console's answer, so the pop then goes to the
  // upper left corner.
  std::uint16_t col = 1, row = 1;
  GetCursorPos(col, row);
  Push(kPositions, col, row);
}

void PopCursorPos() {
  std::uint16_t col, row;
  if (!Pop(kPositions, col, row)) return;
  GotoXY(col, row);
  // The layer's note of the last write is reset as well; otherwise it would still point behind
  // text written since the push.
  SetLastWritePos(col, row);
}

void GetCursorPos(std::uint16_t& col, std::uint16_t& row) {
  if (Method() != VideoMethod::kAnsi) {
    platform::VideoRegs r;
    r.ah = 0x03;
    platform::Int10(r);
    col = static_cast<std::uint16_t>(r.dl + 1);
    row = static_cast<std::uint16_t>(r.dh + 1);
    return;
  }
  AnsiSend(text::CharsView("6n"));
  char answer[10] = {};
  std::size_t n = 0;
  // Stops at a carriage return or after nine kept characters. ESC is a control character and is
  // dropped, while the bracket is kept and skipped below.
  while (n < 9) {
    char c = AnswerChar();
    if (c == '\r') break;
    auto u = static_cast<unsigned char>(c);
    if (u == 8 || (u >= 32 && u <= 126)) answer[n++] = c;
  }
  std::size_t skip = 0;
  while (skip < n && (answer[skip] == 0x1b || answer[skip] == '[')) ++skip;
  // Row from the first two characters, column from the fourth and fifth.
  char rowText[3] = {answer[skip], skip + 1 < n ? answer[skip + 1] : '\0', 0};
  char colText[3] = {skip + 3 < n ? answer[skip + 3] : '\0', skip + 4 < n ? answer[skip + 4] : '\0', 0};
  std::uint16_t r = 0, c = 0;
  // On an unreadable answer the text itself is reported, and col and row keep what the caller put
  // in.
  if (!text::TextToCard(rowText, 0, r) || !text::TextToCard(colText, 0, c)) {
    support::ReportError(text::CharsView(answer));
    return;
  }
  col = c;
  row = r;
}

std::uint16_t CursorSize() {
  platform::VideoRegs r;
  r.ah = 0x03;
  platform::Int10(r);
  if (r.ch & 0x20) return 0;
  if (r.ch <= r.cl) return static_cast<std::uint16_t>(r.cl - r.ch + 1);
  return 2;
}

// Has to run before InitScreenInterface, which copies the two box sets filled here, and before the
// first push, because resetting prims empties the stacks.
void InitWindowPrims() {
  std::memcpy(SingleBox, kSingleLineBox, sizeof SingleBox);
  std::memcpy(DoubleBox, kDoubleLineBox, sizeof DoubleBox);
  prims = Prims{};
  support::ErrorQuery = WindowedErrorQuery;
  // After the reset of prims, which would set it back to 0, and before RestoreCursor is installed,
  // which relies on it.
  prims.initialCursor = CursorSize();
  support::InstallTermProc(RestoreCursor);
}

}  // namespace screen
