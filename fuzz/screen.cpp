// Fuzz target: the screen layers under any sequence of calls with any arguments. The input
// chooses the screen size, the mode and the output method, then a run of operations (writes,
// clears, boxes, lines, saved areas, scrolls, colours, the three stacks, the screen interface
// hooks, raw console bytes) whose coordinates, sizes and texts come straight from the bytes;
// every few operations the renderer paints video memory for a terminal of a size the input
// picks too. A cell touched outside video memory, the shadow screen or a saved copy shows up
// under AddressSanitizer; the stacks are left balanced, so a heap that does not go back to its
// free total is a leak.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ansi_console.h"
#include "platform/bios_video.h"
#include "platform/memory.h"
#include "platform/renderer.h"
#include "screen/screen_interface.h"
#include "screen/video_layer.h"
#include "screen/window_prims.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  // Coordinates mostly near the screen, sometimes anywhere in 16 bits.
  std::uint16_t Coord() {
    std::uint8_t b = Byte();
    if (b >= 0xF0) return static_cast<std::uint16_t>(Byte() << 8 | Byte());
    return b;
  }
  bool Done() const { return at >= size; }
};

const char* const kMethods[] = {"", "ROM", "ANSI", "DMA", "DMAWAIT"};
const std::uint8_t kModes[] = {3, 7, 0, 2, 4, 0x12, 0x13};

void Operation(Input& in) {
  using namespace screen;
  char text[300];
  switch (in.Byte() % 20) {
    case 0: {
      std::uint16_t col = in.Coord(), row = in.Coord();
      std::uint16_t len = static_cast<std::uint16_t>(in.Byte() + (in.Byte() & 1));
      for (std::uint16_t i = 0; i < len && i < sizeof text; ++i) text[i] = static_cast<char>(in.Byte());
      WriteAt(col, row, text, len < sizeof text ? len : sizeof text);
      break;
    }
    case 1: {
      std::uint16_t l = in.Coord(), t = in.Coord(), r = in.Coord(), b = in.Coord();
      ClearArea(l, t, r, b);
      break;
    }
    case 2: {
      char box[9];
      for (char& c : box) c = static_cast<char>(in.Byte());
      std::uint16_t l = in.Coord(), t = in.Coord(), r = in.Coord(), b = in.Coord();
      DrawBox(text::CharsView(box, sizeof box), l, t, r, b);
      break;
    }
    case 3: {
      std::uint16_t x1 = in.Coord(), y1 = in.Coord(), x2 = in.Coord(), y2 = in.Coord();
      DrawLine(x1, y1, x2, y2, static_cast<char>(in.Byte()));
      break;
    }
    case 4: {
      std::uint16_t l = in.Coord(), t = in.Coord(), r = in.Coord(), b = in.Coord();
      SavedArea saved;
      SaveArea(l, t, r, b, saved);
      std::uint16_t nl = in.Coord(), nt = in.Coord();
      RestoreArea(saved, nl, nt);
      break;
    }
    case 5: {
      std::uint16_t l = in.Coord(), t = in.Coord(), r = in.Coord(), b = in.Coord();
      ScrollArea(l, t, r, b, static_cast<std::int16_t>(in.Byte() << 8 | in.Byte()));
      break;
    }
    case 6: {
      std::uint8_t fg = in.Byte(), bg = in.Byte();
      SetColors(fg, bg);
      break;
    }
    case 7: {
      std::uint8_t fg = in.Byte(), bg = in.Byte(), attr = in.Byte();
      SetAttribute(fg, bg, attr);
      break;
    }
    case 8: SetAttrByte(in.Byte()); break;
    case 9: {
      std::uint16_t col = in.Coord(), row = in.Coord();
      GotoXY(col, row);
      break;
    }
    case 10: SetCursorSize(in.Coord()); break;
    case 11: {
      PushScreenColors();
      PushCursorSize();
      PushCursorPos();
      SetColors(in.Byte(), in.Byte());
      SetCursorSize(in.Byte());
      std::uint16_t col = in.Coord(), row = in.Coord();
      GotoXY(col, row);
      PopCursorPos();
      PopCursorSize();
      PopScreenColors();
      break;
    }
    case 12: {
      std::uint16_t col = 0, row = 0;
      GetCursorPos(col, row);
      break;
    }
    case 13: {
      std::size_t n = in.Byte();
      for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(in.Byte());
      platform::AnsiConsoleWrite(text, n);
      break;
    }
    case 14: {
      std::uint16_t col = in.Coord(), row = in.Coord();
      std::size_t n = in.Byte();
      for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(in.Byte() | 1);
      text[n] = 0;
      ScreenInterface.write(kBaseWindow, col, row, text, 0);
      break;
    }
    case 15: {
      std::uint8_t which = in.Byte() & 3;
      std::uint16_t a = in.Coord(), b = in.Coord();
      ScreenInterface.setScrollBar(kBaseWindow, which, a, b);
      ScreenInterface.drawScrollBar(kBaseWindow, in.Byte() & 3);
      break;
    }
    case 16: {
      std::uint16_t l = in.Coord(), t = in.Coord(), r = in.Coord(), b = in.Coord();
      ScreenInterface.scroll(kBaseWindow, l, t, r, b, static_cast<std::int16_t>(in.Byte() - 128));
      break;
    }
    case 17: ScreenInterface.setAttribute(kBaseWindow, in.Byte()); break;
    case 18: SwapColors(); break;
    default: {
      std::uint16_t l = in.Coord(), t = in.Coord(), r = in.Coord(), b = in.Coord();
      ScreenInterface.box(kBaseWindow, BoxSets[in.Byte() & 1], l, t, r, b);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Input in{data, size};
  std::uint8_t shape = in.Byte();
  std::uint8_t choice = in.Byte();
  std::uint8_t extra = in.Byte();
  std::uint16_t cols = static_cast<std::uint16_t>(80 + (shape & 7) * 25);  // 80 .. 255
  std::uint16_t rows = static_cast<std::uint16_t>(25 + (shape >> 3) * 7);  // 25 .. 242
  while (static_cast<std::uint32_t>(cols) * rows > platform::kMaxCells) --rows;

  platform::InitMemory(1024);
  storage::InitVStorage();
  storage::InitDosMemory();
  support::InitErrorReport();
  support::ReportError = [](text::CharsView) {};
  platform::InitVideoHardware(cols, rows);
  std::uint8_t mode = kModes[(choice >> 3) % sizeof kModes];
  if (mode != 3) {
    platform::VideoRegs r;
    r.al = mode;
    platform::Int10(r);
  }
  platform::InitAnsiConsole();
  const char* method = kMethods[choice % 5];
  screen::InitVideo(text::CharsView(method, std::char_traits<char>::length(method) + 1));
  screen::InitWindowPrims();
  screen::InitScreenInterface();
  const std::uint32_t before = platform::FreeTotal();
  bool shadowBefore = screen::ShadowScreen() != 0;

  platform::Renderer renderer;
  renderer.Reset(cols, rows, static_cast<std::uint16_t>(1 + extra), static_cast<std::uint16_t>(1 + (extra >> 2)));
  std::string out;
  for (int op = 0; !in.Done() && op < 400; ++op) {
    Operation(in);
    if (op % 8 == 7) {
      out.clear();
      renderer.Paint(platform::VideoMemory(), platform::CursorState(), platform::VideoMode(), out);
    }
  }
  out.clear();
  renderer.Paint(platform::VideoMemory(), platform::CursorState(), platform::VideoMode(), out);

  // Only the shadow screen, made on first use, stays allocated.
  std::uint32_t shadow = !shadowBefore && screen::ShadowScreen() != 0
                             ? static_cast<std::uint32_t>(screen::ShadowColumns()) *
                                   screen::ShadowRows() * 2
                             : 0;
  if (shadow != 0) storage::VDeallocate(screen::ShadowScreen(), static_cast<std::uint16_t>(shadow));
  if (platform::FreeTotal() != before) std::abort();
  return 0;
}
