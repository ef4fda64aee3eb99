// What the line entry and the numeric entry share: the width of the line they edit and the
// cursor shape they keep while editing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/screen_interface.h"

namespace entry {

// Field texts hold at most 80 characters.
inline constexpr std::size_t kEntryTextLength = 80;

// width, or capacity when width is 0; at most the capacity and the screen columns from column
// on (the last column included).
inline std::uint16_t EntryWidth(screen::Window window, std::size_t capacity, std::uint16_t width,
                                std::uint16_t column) {
  std::size_t w = width == 0 || width > capacity ? capacity : width;
  const std::uint16_t columns = screen::ScreenInterface.width(window);
  const std::size_t room = column == 0 ? columns : (column <= columns ? columns - column + 1 : 0);
  return static_cast<std::uint16_t>(w < room ? w : room);
}

// Sets the cursor shape for the time of an entry and puts the old one back at its end.
class CursorShape {
 public:
  CursorShape(screen::Window window, std::uint16_t shape)
      : window_(window), saved_(screen::ScreenInterface.cursorSize(window)) {
    Set(shape);
  }
  ~CursorShape() { screen::ScreenInterface.setCursorSize(window_, saved_); }
  CursorShape(const CursorShape&) = delete;
  CursorShape& operator=(const CursorShape&) = delete;
  void Set(std::uint16_t shape) { screen::ScreenInterface.setCursorSize(window_, shape); }

 private:
  screen::Window window_;
  std::uint16_t saved_;
};

}  // namespace entry
