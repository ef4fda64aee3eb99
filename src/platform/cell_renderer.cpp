// Changed runs of cells as JSON lines.
#include "platform/cell_renderer.h"

#include "platform/cp437.h"

namespace platform {

namespace {

void AppendNumber(unsigned n, std::string& out) { out += std::to_string(n); }

// A glyph inside a JSON string: code page 437 has no control characters among its glyphs
// (00h is a blank), but '"' and '\' need their escapes.
void AppendGlyph(std::uint8_t ch, std::string& out) {
  if (ch == '"' || ch == '\\') {
    out += '\\';
    out += static_cast<char>(ch);
    return;
  }
  char buf[4];
  const std::size_t n = Cp437ToUtf8(ch, buf);
  if (n == 1 && static_cast<unsigned char>(buf[0]) < 0x20)
    out += ' ';
  else
    out.append(buf, n);
}

}  // namespace

void CellRenderer::Reset(std::uint16_t cols, std::uint16_t rows) {
  cols_ = cols;
  rows_ = rows;
  shown_.assign(static_cast<std::size_t>(cols) * rows, 0);
  all_ = true;
  cursorRow_ = cursorCol_ = cursorShape_ = -1;
}

void CellRenderer::Paint(const std::uint8_t* cells, const VideoCursor& cursor, std::uint8_t mode,
                         std::string& out) {
  std::string runs;
  for (int r = 0; r < rows_; ++r) {
    const std::size_t base = static_cast<std::size_t>(r) * cols_;
    int c = 0;
    while (c < cols_) {
      const std::uint16_t want =
          static_cast<std::uint16_t>(cells[(base + c) * 2] | cells[(base + c) * 2 + 1] << 8);
      if (!all_ && shown_[base + c] == want) {
        ++c;
        continue;
      }
      const std::uint8_t attr = static_cast<std::uint8_t>(want >> 8);
      if (!runs.empty()) runs += ',';
      runs += '[';
      AppendNumber(static_cast<unsigned>(r), runs);
      runs += ',';
      AppendNumber(static_cast<unsigned>(c), runs);
      runs += ',';
      AppendNumber(attr, runs);
      runs += ",\"";
      while (c < cols_) {
        const std::size_t at = base + c;
        const std::uint16_t cell =
            static_cast<std::uint16_t>(cells[at * 2] | cells[at * 2 + 1] << 8);
        if ((cell >> 8) != attr || (!all_ && shown_[at] == cell)) break;
        AppendGlyph(static_cast<std::uint8_t>(cell & 0xFF), runs);
        shown_[at] = cell;
        ++c;
      }
      runs += "\"]";
    }
  }
  const bool inside = cursor.col < cols_ && cursor.row < rows_;
  int shape = 0;
  if (inside && (cursor.start & 0x20) == 0) {
    // As on the terminal: a cursor taller than half its cell is a block.
    const int bottom = mode == 7 ? 13 : 7;
    const int height = cursor.start <= cursor.end ? cursor.end - cursor.start + 1 : 2;
    shape = height * 2 > bottom + 1 ? 1 : 2;
  }
  const bool cursorMoved =
      cursor.row != cursorRow_ || cursor.col != cursorCol_ || shape != cursorShape_;
  if (runs.empty() && !cursorMoved && !all_) return;
  out += '{';
  if (all_) {
    out += "\"size\":[";
    AppendNumber(cols_, out);
    out += ',';
    AppendNumber(rows_, out);
    out += "],";
  }
  if (!runs.empty()) {
    out += "\"cells\":[";
    out += runs;
    out += "],";
  }
  out += "\"cursor\":[";
  AppendNumber(cursor.row, out);
  out += ',';
  AppendNumber(cursor.col, out);
  out += ',';
  AppendNumber(static_cast<unsigned>(shape), out);
  out += "]}\n";
  all_ = false;
  cursorRow_ = cursor.row;
  cursorCol_ = cursor.col;
  cursorShape_ = shape;
}

}  // namespace platform
