// A picture of the emulated text screen as SVG: the cells' background colours as rectangles
// and each run of cells of one colour as one text run in a monospaced font, in the PC's own
// colours. Characters go out as the code page 437 glyphs the terminal would show.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Cell size of the picture in pixels.
inline constexpr int kPictureCellWidth = 9;
inline constexpr int kPictureCellHeight = 18;

// The RGB colour ("#RRGGBB") of PC colour 0..15.
const char* PcColourRgb(int pcColour);
// cells: cols x rows pairs of character and attribute, as video memory holds them. title (plain
// text) becomes the picture's title. Blinking cells are shown steady.
std::string ScreenPicture(const std::uint8_t* cells, std::uint16_t cols, std::uint16_t rows,
                          const std::string& title);

}  // namespace platform
