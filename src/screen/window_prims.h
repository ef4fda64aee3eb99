// WindowPrims: the screen primitives windows and frames are built from.
//
// Boxes and lines, saving a rectangle of the screen and putting it back, scrolling, a boxed
// message window for one text, and three stacks that save and restore the colours, the cursor
// size and the cursor position around a temporary change. Everything works on the video
// layer's shadow screen, so it works with every output method. Coordinates are 1-based.
#pragma once

#include <cstdint>

#include "storage/vstorage.h"
#include "text/chars.h"
#include "text/sets.h"

namespace screen {

// Box character sets: top left, top, top right, left side, right side, bottom left, bottom,
// bottom right, and a terminating 0.
inline constexpr char kSingleLineBox[9] = {'\xDA', '\xC4', '\xBF', '\xB3', '\xB3',
                                           '\xC0', '\xC4', '\xD9', 0};
inline constexpr char kDoubleLineBox[9] = {'\xC9', '\xCD', '\xBB', '\xBA', '\xBA',
                                           '\xC8', '\xCD', '\xBC', 0};
extern char SingleBox[9];
extern char DoubleBox[9];

// Default message colours.
inline constexpr std::uint8_t kMessageForeground = 7, kMessageBackground = 0, kMessageAttr = 0;

// A rectangle copied out of the shadow screen by SaveArea, consumed by RestoreArea.
struct SavedArea {
  std::uint16_t width = 0;  // in columns
  std::uint16_t size = 0;   // width x height x 2 bytes
  storage::Handle copy = 0;
};

void DrawBox(text::CharsView box, std::uint16_t left, std::uint16_t top, std::uint16_t right,
             std::uint16_t bottom);
void DrawLine(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2, char ch);
void SaveArea(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
              SavedArea& saved);
void RestoreArea(SavedArea& saved, std::uint16_t left, std::uint16_t top);
// Up by n lines (n > 0) or down by -n lines (n < 0).
void ScrollArea(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                std::int16_t n);

// The top left corner of a message box at position 0..7 (above 7: position 6's).
void MessageBoxCorner(std::uint8_t position, std::uint16_t& left, std::uint16_t& top);
// The message window both message boxes use: colours, cursor size and position saved, the
// cursor hidden, the default message colours; a single-line box with inner width w and height
// h at position, line i (1..h, from line) on row top + 1 + i from column left + 2; then a key
// from keys; then the screen and the saved state put back. In headless runs the lines also go
// to standard error.
using MessageLineProc = void (*)(const void* context, std::uint16_t i, text::CharsRef line);
void ShowMessageWindow(std::uint8_t position, std::uint16_t w, std::uint16_t h,
                       MessageLineProc line, const void* context, const text::KeySet& keys,
                       std::uint16_t& key);
// Shows text broken into lines of at most 30 characters in a box and waits for a key in keys.
void MessageBoxText(std::uint8_t position, text::CharsView text, const text::KeySet& keys,
                    std::uint16_t& key);
// Breaks text as MessageBoxText does: at most 18 lines of at most 30 characters; lines
// receives each line as a string. Returns the number of lines.
std::uint16_t BreakMessage(text::CharsView text, char (&lines)[18][31]);

void PushScreenColors();
void PopScreenColors();
void PushCursorSize();
void PopCursorSize();
void PushCursorPos();
void PopCursorPos();

void GetCursorPos(std::uint16_t& col, std::uint16_t& row);
// The cursor height in scan lines, 0 when hidden.
std::uint16_t CursorSize();

// The windowed error query (installed in ErrorQuery at start-up): true ends the program.
bool WindowedErrorQuery(text::CharsView message);

// Box sets and message colours set, stacks emptied, the windowed error query installed, the
// cursor size noted and its restore registered as a termination procedure.
void InitWindowPrims();

}  // namespace screen
