// Changed runs of cells as terse updates: glyphs at the viewer's position, commands only for
// what changed.
#include "platform/cell_renderer.h"

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr char kEsc = '\x1B';

// The shortest run of one glyph that a repeat command pays for.
constexpr int kMinRepeat = 5;

void Command(std::string& out, unsigned n, char letter) {
  out += kEsc;
  out += std::to_string(n);
  out += letter;
}

void Command(std::string& out, unsigned a, unsigned b, char letter) {
  out += kEsc;
  out += std::to_string(a);
  out += ';';
  out += std::to_string(b);
  out += letter;
}

// A glyph as UTF-8; code page 437 has no control characters among its glyphs, and 00h (the
// only one that maps below a blank) is sent as a blank.
void AppendGlyph(std::uint8_t ch, std::string& out) {
  char buf[4];
  const std::size_t n = Cp437ToUtf8(ch, buf);
  if (n == 1 && static_cast<unsigned char>(buf[0]) < 0x20)
    out += ' ';
  else
    out.append(buf, n);
}

std::size_t Digits(unsigned n) { return std::to_string(n).size(); }

}  // namespace

void CellRenderer::Reset(std::uint16_t cols, std::uint16_t rows) {
  cols_ = cols;
  rows_ = rows;
  shown_.assign(static_cast<std::size_t>(cols) * rows, 0x0720);
  all_ = true;
  row_ = col_ = 0;
  attr_ = 7;
  shape_ = 0;
}

// The cheapest command that takes the viewer's position to row, col.
void CellRenderer::MoveTo(int row, int col, std::string& out) {
  if (row == row_ && col == col_) return;
  if (row != row_) {
    Command(out, static_cast<unsigned>(row), static_cast<unsigned>(col), 'H');
  } else {
    const unsigned by = static_cast<unsigned>(col > col_ ? col - col_ : col_ - col);
    if (by == 1) {
      // One column, as a typed character or a Backspace moves the cursor: one byte.
      out += col > col_ ? '\t' : '\b';
    } else if (2 + Digits(by) <= 2 + Digits(static_cast<unsigned>(col))) {
      Command(out, by, col > col_ ? 'C' : 'D');
    } else {
      Command(out, static_cast<unsigned>(col), 'G');
    }
  }
  row_ = row;
  col_ = col;
}

void CellRenderer::Paint(const std::uint8_t* cells, const VideoCursor& cursor, std::uint8_t mode,
                         std::string& out) {
  const std::size_t start = out.size();
  if (all_) {
    // The viewer starts from a blank screen of this size, so blank cells need not be sent;
    // the first paint still brings every cell.
    Command(out, cols_, rows_, 'S');
    shown_.assign(shown_.size(), 0x0720);
    row_ = col_ = 0;
    attr_ = 7;
    shape_ = 0;
  }
  auto cellAt = [cells](std::size_t at) {
    return static_cast<std::uint16_t>(cells[at * 2] | cells[at * 2 + 1] << 8);
  };
  for (int r = 0; r < rows_; ++r) {
    const std::size_t base = static_cast<std::size_t>(r) * cols_;
    int c = 0;
    while (c < cols_) {
      const std::uint16_t want = cellAt(base + c);
      if (shown_[base + c] == want) {
        ++c;
        continue;
      }
      // A gap of one or two unchanged cells in the attribute at hand costs less sent again
      // than skipped.
      if (r == row_ && c > col_ && c - col_ <= 2) {
        bool cheap = true;
        for (int g = col_; g < c && cheap; ++g) {
          const std::uint16_t cell = cellAt(base + g);
          cheap = (cell >> 8) == attr_ && (cell & 0xFF) >= 0x20 && (cell & 0xFF) < 0x7F &&
                  (g != col_ || out.size() != start || (cell & 0xFF) != '{');
        }
        if (cheap)
          for (int g = col_; g < c; ++g) out += static_cast<char>(cellAt(base + g) & 0xFF);
        if (cheap) col_ = c;
      }
      MoveTo(r, c, out);
      if ((want >> 8) != attr_) {
        attr_ = want >> 8;
        Command(out, static_cast<unsigned>(attr_), 'm');
      }
      if (out.size() == start && (want & 0xFF) == '{') {
        // An update must not look like one of the server's JSON messages.
        Command(out, static_cast<unsigned>(r), static_cast<unsigned>(c), 'H');
      }
      // The run: changed cells of this attribute, a repeated glyph as one command.
      while (c < cols_) {
        const std::uint16_t cell = cellAt(base + c);
        if ((cell >> 8) != attr_ || shown_[base + c] == cell) break;
        int same = 1;
        while (c + same < cols_ && cellAt(base + c + same) == cell &&
               shown_[base + c + same] != cell)
          ++same;
        AppendGlyph(static_cast<std::uint8_t>(cell & 0xFF), out);
        if (same >= kMinRepeat) {
          Command(out, static_cast<unsigned>(same - 1), 'b');
        } else {
          same = 1;
        }
        for (int k = 0; k < same; ++k) shown_[base + c + k] = cell;
        c += same;
        col_ = c;
      }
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
  // A hidden cursor's place is nobody's concern: the position stays where the last run left it.
  if (shape != 0) MoveTo(cursor.row, cursor.col, out);
  if (shape != shape_) {
    shape_ = shape;
    Command(out, static_cast<unsigned>(shape), 'q');
  }
  all_ = false;
  if (out.size() != start) out += '\n';
}

}  // namespace platform
