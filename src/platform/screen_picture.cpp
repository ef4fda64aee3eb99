// The screen as SVG, from the cells of video memory.
#include "platform/screen_picture.h"

#include "platform/cp437.h"

namespace platform {

namespace {

// Text takes its colour from the low nibble of the attribute and can reach each of the 16 entries;
// a background comes from bits 4 to 6, so it stays within the first eight.
constexpr const char* kPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// The escaping is enough for text between tags but not for an attribute value, because quotes get
// no entity. A zero byte turns into a space since XML does not allow NUL even as a character
// reference.
void AppendEscaped(std::uint8_t c, std::string& out) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case 0: out += ' '; return;
    default: {
      char buf[4];
      out.append(buf, Cp437ToUtf8(c, buf));
    }
  }
}

void AppendNumber(int n, std::string& out) { out += std::to_string(n); }

}  // namespace

// The mask keeps the index inside the table for whatever number comes in: 16 gives entry 0 and 17
// gives entry 1.
const char* PcColourRgb(int pcColour) { return kPalette[pcColour & 15]; }

// Rectangles go straight into out while the text runs gather in texts, which is appended after the
// last row. SVG paints in document order, so glyphs end up above the backgrounds, even where a
// tall glyph reaches into the next row.
std::string ScreenPicture(const std::uint8_t* cells, std::uint16_t cols, std::uint16_t rows,
                          const std::string& title) {
  const int width = cols * kPictureCellWidth, height = rows * kPictureCellHeight;
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  AppendNumber(width, out);
  out += "\" height=\"";
  AppendNumber(height, out);
  out += "\" viewBox=\"0 0 ";
  AppendNumber(width, out);
  out += ' ';
  AppendNumber(height, out);
  out += "\" font-family=\"'DejaVu Sans Mono', Menlo, Consolas, monospace\" font-size=\"15\">\n<title>";
  for (const char c : title) AppendEscaped(static_cast<std::uint8_t>(c), out);
  out += "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";
  std::string texts;
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t* row = cells + static_cast<std::size_t>(r) * cols * 2;
    // The backgrounds: one rectangle per run of cells of one background colour.
    const auto background = [row](int c) { return (row[c * 2 + 1] >> 4) & 7; };
    for (int c = 0; c < cols;) {
      const int bg = background(c);
      int end = c + 1;
      while (end < cols && background(end) == bg) ++end;
      // Black needs no rectangle, as the full-size black one written first already lies beneath.
      if (bg != 0) {
        out += "<rect x=\"";
        AppendNumber(c * kPictureCellWidth, out);
        out += "\" y=\"";
        AppendNumber(r * kPictureCellHeight, out);
        out += "\" width=\"";
        AppendNumber((end - c) * kPictureCellWidth, out);
        out += "\" height=\"";
        AppendNumber(kPictureCellHeight, out);
        out += "\" fill=\"";
        out += kPalette[bg];
        out += "\"/>\n";
      }
      c = end;
    }
    // The characters: one text run per run of cells of one attribute.
    for (int c = 0; c < cols;) {
      const std::uint8_t attr = row[c * 2 + 1];
      int end = c;
      bool blank = true;
      // The run ends at a change in the whole attribute byte, so a new background or blink bit
      // splits it even when the foreground stays the same.
      while (end < cols && (end == c || row[end * 2 + 1] == attr)) {
        const std::uint8_t ch = row[end * 2];
        if (ch != ' ' && ch != 0 && ch != 0xFF) blank = false;
        ++end;
      }
      const int x = c * kPictureCellWidth, n = end - c;
      if (!blank) {
        // textLength keeps the run on its cells whatever the font's advance is.
        texts += "<text x=\"";
        AppendNumber(x, texts);
        texts += "\" y=\"";
        // The baseline sits 14 pixels into the cell (18 * 3 / 4 is 13 in integers, plus 1), so row
        // 0 writes at y 14 and row 1 at y 32.
        AppendNumber(r * kPictureCellHeight + kPictureCellHeight * 3 / 4 + 1, texts);
        texts += "\" textLength=\"";
        AppendNumber(n * kPictureCellWidth, texts);
        texts += "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"";
        texts += kPalette[attr & 15];
        texts += "\" xml:space=\"preserve\">";
        for (int k = c; k < end; ++k) AppendEscaped(row[k * 2], texts);
        texts += "</text>\n";
      }
      c = end;
    }
  }
  out += texts;
  out += "</svg>\n";
  return out;
}

}  // namespace platform
