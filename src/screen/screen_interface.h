// The screen interface: the table of replaceable procedures through which frames, editors and
// the driver draw.
//
// Every hook takes a window handle first. The default table ignores it and draws on the whole
// screen in absolute 1-based coordinates through the video layer and WindowPrims; another
// implementation (windows with their own origin and clipping, another device) replaces the
// entries.
#pragma once

#include <cstdint>

#include "text/chars.h"

namespace screen {

using Window = void*;
inline constexpr Window kBaseWindow = nullptr;

struct ScreenHooks {
  std::uint8_t (*background)(Window w);
  void (*clear)(Window w, std::uint16_t left, std::uint16_t top, std::uint16_t right,
                std::uint16_t bottom);
  void (*box)(Window w, text::CharsView box, std::uint16_t left, std::uint16_t top,
              std::uint16_t right, std::uint16_t bottom);
  // len 0: the text up to its terminating 0 byte.
  void (*write)(Window w, std::uint16_t col, std::uint16_t row, const char* text,
                std::uint16_t len);
  std::uint16_t (*width)(Window w);
  std::uint16_t (*height)(Window w);
  std::uint8_t (*foreground)(Window w);
  std::uint16_t (*cursorSize)(Window w);
  void (*getCursor)(Window w, std::uint16_t& col, std::uint16_t& row);
  void (*setCursor)(Window w, std::uint16_t col, std::uint16_t row);
  // text and title are 0-terminated; answers the key that closed the message.
  std::uint16_t (*message)(Window w, const char* text, const char* title, std::uint16_t number);
  // 0 plain, 1 bold, 2 underscored, 3 blinking, 4 reverse video.
  std::uint8_t (*attribute)(Window w);
  void (*swapColours)(Window w);
  bool (*reserved)(Window w, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d,
                   std::uint16_t e);
  bool (*scroll)(Window w, std::uint16_t left, std::uint16_t top, std::uint16_t right,
                 std::uint16_t bottom, std::int16_t n);
  void (*setBackground)(Window w, std::uint8_t colour);
  // n scan lines counted up from the bottom one; 0 hides the cursor.
  void (*setCursorSize)(Window w, std::uint16_t n);
  void (*setForeground)(Window w, std::uint8_t colour);
  void (*setAttribute)(Window w, std::uint8_t attr);
  void (*drawScrollBar)(Window w, std::uint8_t which);
  void (*setScrollBar)(Window w, std::uint8_t which, std::uint16_t a, std::uint16_t b);
};

extern ScreenHooks ScreenInterface;

// The single-line and double-line box sets, in that order (frames take their defaults here).
extern char BoxSets[2][9];

// Two values per scroll bar, for the bars selected by 0 and 1.
extern std::uint16_t ScrollBarState[2][2];

// The default table, the box sets and empty scroll bars.
void InitScreenInterface();

}  // namespace screen
