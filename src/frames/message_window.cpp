// Message windows: a list of text lines in a small frame of its own over the calling frame,
// run by the dialogue until Enter, Esc or F10, then the calling frame refreshed.
#include <cstring>

#include "frames/colours.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/frame_builders.h"
#include "frames/frame_stack.h"
#include "lists/text_reflow.h"
#include "platform/memory.h"
#include "platform/video_output.h"
#include "screen/screen_interface.h"
#include "text/strings.h"

namespace frames {
namespace {

// The window for placement over a frame of width w and height h (0-based, like the frame's).
Rect Placement(const FrameRecord& frm, std::uint8_t placement) {
  const int w = frm.right - frm.left + 1, h = frm.bottom - frm.top + 1;
  int left = frm.left + w / 4, right = frm.right - w / 4;
  if (placement == 2 || placement == 6 || placement == 7) {
    left = frm.right - w / 2;
    right = frm.right - 4;
  } else if (placement >= 3 && placement <= 5) {
    left = frm.left + 4;
    right = frm.left + w / 2;
  }
  int top = frm.top + h / 4, bottom = frm.bottom - h / 4;
  if (placement == 0 || placement == 4 || placement == 6) {
    top = frm.top + 4;
    bottom = frm.top + h / 2;
  } else if (placement == 1 || placement == 5 || placement == 7) {
    top = frm.bottom - h / 2;
    bottom = frm.bottom - 4;
  }
  auto clamp = [](int v) { return static_cast<std::uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); };
  // A window left of the frame's edge (or of the screen's) is as empty as one with no width.
  if (left < 0 || top < 0) return Rect{1, 1, 0, 0};
  return Rect{clamp(left), clamp(top), clamp(right), clamp(bottom)};
}

// The lines as a list of their own, each paragraph reflowed to width.
lists::List Wrapped(lists::List lines, std::uint16_t width) {
  lists::List copy = 0;
  if (lists::IsList(lines))
    lists::Copy(lines, copy);
  else
    lists::NewList(copy);
  std::uint16_t line = 1;
  while (line <= Count(copy)) {
    const std::uint16_t before = line;
    std::uint16_t cursorLine = 0, cursorCol = 0;
    std::int32_t lineDelta = 0, charDelta = 0, cursorOffset = 0;
    lists::ReflowParagraph(copy, 0, width, line, cursorLine, cursorCol, lineDelta, charDelta,
                           cursorOffset);
    if (line <= before) break;  // no progress: the rest stays as it is
  }
  return copy;
}

// Where the terminal is too small for the screen, or there is none, the window may be out of
// sight or cut: its lines go to standard error as well, as a message box's do.
void EchoLines(lists::List lines) {
  if (!lists::IsList(lines)) return;
  const std::uint16_t n = lists::ListLength(lines);
  for (std::uint32_t i = 1; i <= n; ++i) {
    platform::Address addr = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    lists::GetElmtAddr(lines, i, addr, size, kind);
    if (addr == 0 || kind != lists::kString) continue;
    const char* p = static_cast<const char*>(platform::Ptr(addr));
    platform::EchoMessageLine(p, strnlen(p, size), true);
  }
}

}  // namespace

void ShowMessageWindow(FrameRecord& frm, std::uint8_t placement, text::CharsView message) {
  lists::List lines = 0;
  lists::NewList(lines);
  char line[kSegmentTextLength + 1] = {};
  text::Assign(message, text::CharsRef(line, kSegmentTextLength));
  lists::Insert(text::CharsView(line, sizeof line), lists::kString, lines, 1);
  ShowTextWindow(frm, placement, lines);
  lists::DisposeList(lines);
}

void ShowTextWindow(FrameRecord& frm, std::uint8_t placement, lists::List lines) {
  EchoLines(lines);
  PushCursor(frm);
  const Rect r = Placement(frm, placement);
  // A box needs at least one column and one row inside it to show anything.
  if (r.top >= r.bottom || r.left + 1 >= r.right) {
    PopCursor(frm);
    return;
  }
  Frame box = nullptr;
  NewFrame(frm.window, box);
  if (box == nullptr) {
    PopCursor(frm);
    return;
  }
  const auto width = static_cast<std::uint16_t>(r.right - r.left - 1);
  lists::List text = Wrapped(lines, width < kSegmentTextLength ? width : kSegmentTextLength);
  const int count = Count(text);
  int bottom = r.top + count + 1;
  if (bottom > r.bottom) bottom = r.bottom;
  if (bottom < r.top + 3) bottom = r.top + 3;
  const int lastRow = screen::ScreenInterface.height(frm.window) - 1;
  if (bottom > lastRow) bottom = lastRow;
  box->left = r.left;
  box->right = r.right;
  box->top = r.top;
  box->bottom = static_cast<std::uint16_t>(bottom);
  box->kind = format::FrameKind::kInput;
  // The window's text and box in the caller's message colours.
  CopyRole(frm, kMessages, *box, kNormalText);
  CopyRole(frm, kMessages, *box, kBorder);
  CopyRole(frm, kMessages, *box, kMessages);
  AddTextLines(*box, text);
  lists::DisposeList(text);
  ShowFrame(*box, 0, 0, 0, 0);
  Command command;
  ControlFrame(*box, 0, "", false, command);
  DisposeFrame(box);
  PopCursor(frm);
  RefreshFrame(frm);
}

}  // namespace frames
