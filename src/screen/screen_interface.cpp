// The default screen interface: the whole screen through the video layer and WindowPrims.
#include "screen/screen_interface.h"

#include <cstring>

#include "lists/gen_list.h"
#include "screen/messages.h"
#include "screen/video_layer.h"
#include "screen/window_prims.h"
#include "support/keyboard_ops.h"

namespace screen {

ScreenHooks ScreenInterface;
char BoxSets[2][9];
std::uint16_t ScrollBarState[2][2];

namespace {

std::uint8_t AttributeNumber() {
  switch (AttributeSet()) {
    case kPlain: return 0;
    case kBold: return 1;
    case kUnderscored: return 2;
    case kBlinking: return 3;
    case kReverseVideo: return 4;
    default: return 0;
  }
}

std::uint8_t HookBackground(Window) { return Background(); }
void HookClear(Window, std::uint16_t l, std::uint16_t t, std::uint16_t r, std::uint16_t b) {
  ClearArea(l, t, r, b);
}
void HookBox(Window, text::CharsView box, std::uint16_t l, std::uint16_t t, std::uint16_t r,
             std::uint16_t b) {
  DrawBox(box, l, t, r, b);
}
void HookWrite(Window, std::uint16_t col, std::uint16_t row, const char* text, std::uint16_t len) {
  if (text == nullptr) return;
  if (len == 0) {
    std::size_t n = std::strlen(text);
    len = static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n);
  }
  WriteAt(col, row, text, len);
}
std::uint16_t HookWidth(Window) { return Columns(); }
std::uint16_t HookHeight(Window) { return Rows(); }
std::uint8_t HookForeground(Window) { return Foreground(); }
std::uint16_t HookCursorSize(Window) { return CursorSize(); }
void HookGetCursor(Window, std::uint16_t& col, std::uint16_t& row) { GetCursorPos(col, row); }
void HookSetCursor(Window, std::uint16_t col, std::uint16_t row) { GotoXY(col, row); }

// The title and the number are for implementations that show them; the text goes alone into
// a one-line message.
std::uint16_t HookMessage(Window, const char* text, const char*, std::uint16_t) {
  lists::List lines = 0;
  lists::NewList(lines);
  lists::Insert(text::CharsView(text != nullptr ? text : "", text != nullptr ? std::strlen(text) + 1 : 1),
                lists::kString, lines, 1);
  std::uint16_t key = 0;
  MessageBox(6, lines, support::AnyKey, key);
  lists::DisposeList(lines);
  return key;
}

std::uint8_t HookAttribute(Window) { return AttributeNumber(); }
void HookSwapColours(Window) { SwapColors(); }
bool HookReserved(Window, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                  std::uint16_t) {
  return false;
}
bool HookScroll(Window, std::uint16_t l, std::uint16_t t, std::uint16_t r, std::uint16_t b,
                std::int16_t n) {
  ScrollArea(l, t, r, b, n);
  return true;
}
void HookSetBackground(Window, std::uint8_t colour) {
  SetAttribute(Foreground(), colour, AttributeNumber());
}
void HookSetCursorSize(Window, std::uint16_t n) { SetCursorSize(n); }
void HookSetForeground(Window, std::uint8_t colour) {
  SetAttribute(colour, Background(), AttributeNumber());
}
void HookSetAttribute(Window, std::uint8_t attr) {
  SetAttribute(Foreground(), Background(), attr);
}

// Bar 0 runs along the row held in bar 1's second value, between the columns of its own two
// values; bar 1 runs down the column held in bar 0's second value, between the rows of its
// own. The two markers sit at a third and two thirds of the inner length.
void HookDrawScrollBar(Window, std::uint8_t which) {
  if (which > 1) return;
  std::uint16_t from = static_cast<std::uint16_t>(ScrollBarState[which][0] + 1);
  std::uint16_t to = static_cast<std::uint16_t>(ScrollBarState[which][1] - 1);
  if (ScrollBarState[which][1] == 0 || to < from) return;
  std::uint16_t len = static_cast<std::uint16_t>(to - from + 1);
  std::uint16_t marks[2] = {static_cast<std::uint16_t>(from + len / 3),
                            static_cast<std::uint16_t>(from + (2 * len) / 3)};
  const char marker = '\xC5';
  if (which == 0) {
    std::uint16_t row = ScrollBarState[1][1];
    DrawLine(from, row, to, row, '\xC4');  // one cell when from = to
    for (std::uint16_t m : marks) WriteAt(m, row, &marker, 1);
  } else {
    std::uint16_t col = ScrollBarState[0][1];
    DrawLine(col, from, col, to, '\xB3');
    for (std::uint16_t m : marks) WriteAt(col, m, &marker, 1);
  }
}

void HookSetScrollBar(Window, std::uint8_t which, std::uint16_t a, std::uint16_t b) {
  if (which > 1) return;
  ScrollBarState[which][0] = a;
  ScrollBarState[which][1] = b;
}

}  // namespace

void InitScreenInterface() {
  ScreenInterface = ScreenHooks{
      HookBackground,    HookClear,         HookBox,           HookWrite,
      HookWidth,         HookHeight,        HookForeground,    HookCursorSize,
      HookGetCursor,     HookSetCursor,     HookMessage,       HookAttribute,
      HookSwapColours,   HookReserved,      HookScroll,        HookSetBackground,
      HookSetCursorSize, HookSetForeground, HookSetAttribute,  HookDrawScrollBar,
      HookSetScrollBar,
  };
  std::memcpy(BoxSets[0], SingleBox, 9);
  std::memcpy(BoxSets[1], DoubleBox, 9);
  std::memset(ScrollBarState, 0, sizeof ScrollBarState);
}

}  // namespace screen
