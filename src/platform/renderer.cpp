// The renderer: only-changed-cells output of video memory as terminal sequences.
#include "platform/renderer.h"

#include <array>
#include <string>

#include "platform/cp437.h"

namespace platform {

namespace {

void AppendNumber(unsigned n, std::string& out) {
  char digits[10];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (k > 0) out.push_back(digits[--k]);
}

// Blanks in a row from which erasing (ESC [ n X and a move on) is shorter than writing them.
constexpr int kEraseRun = 10;

// A cell as the terminal would show it: 00h and 20h are the same blank.
std::uint32_t Key(const std::uint8_t* cell) {
  std::uint8_t ch = cell[0] == 0 ? ' ' : cell[0];
  return static_cast<std::uint32_t>(ch) | static_cast<std::uint32_t>(cell[1]) << 8;
}

std::size_t GlyphBytes(std::uint8_t ch) {
  char buf[4];
  return Cp437ToUtf8(ch, buf);
}

void AppendGlyph(std::uint8_t ch, std::string& out) {
  char buf[4];
  out.append(buf, Cp437ToUtf8(ch, buf));
}

int FgCode(std::uint8_t a) {
  int f = a & 0x0F;
  return (f < 8 ? 30 : 90) + AnsiColor(f & 7);
}
int BgCode(std::uint8_t a) { return 40 + AnsiColor((a >> 4) & 7); }

}  // namespace

int AnsiColor(int pcColor) {
  static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[pcColor & 7];
}

void Renderer::AppendSgr(int from, std::uint8_t to, std::string& out) {
  if (from == to) return;
  out += "\x1b[";
  if (from < 0) {
    out += "0;";
    AppendNumber(static_cast<unsigned>(FgCode(to)), out);
    out += ';';
    AppendNumber(static_cast<unsigned>(BgCode(to)), out);
    if (to & 0x80) out += ";5";
    out += 'm';
    return;
  }
  auto f = static_cast<std::uint8_t>(from);
  bool first = true;
  auto param = [&](int n) {
    if (!first) out += ';';
    first = false;
    AppendNumber(static_cast<unsigned>(n), out);
  };
  if ((f & 0x0F) != (to & 0x0F)) param(FgCode(to));
  if ((f & 0x70) != (to & 0x70)) param(BgCode(to));
  if ((f & 0x80) != (to & 0x80)) param(to & 0x80 ? 5 : 25);
  out += 'm';
}

void Renderer::AppendMove(int fromCol, int fromRow, int col, int row, std::string& out) {
  if (fromCol == col && fromRow == row) return;
  // Candidates, each valid from what is known of the cursor; the shortest wins.
  std::string best = "\x1b[";
  if (row == 0 && col == 0) {
    best += 'H';
  } else {
    AppendNumber(static_cast<unsigned>(row + 1), best);
    if (col != 0) {
      best += ';';
      AppendNumber(static_cast<unsigned>(col + 1), best);
    }
    best += 'H';
  }
  auto consider = [&](const std::string& s) {
    if (s.size() < best.size()) best = s;
  };
  if (fromRow == row && fromCol >= 0) {
    if (col == 0) consider("\r");
    std::string s = "\x1b[";
    if (col > fromCol) {
      if (col - fromCol > 1) AppendNumber(static_cast<unsigned>(col - fromCol), s);
      s += 'C';
    } else {
      if (fromCol - col > 1) AppendNumber(static_cast<unsigned>(fromCol - col), s);
      s += 'D';
    }
    consider(s);
    s = "\x1b[";
    AppendNumber(static_cast<unsigned>(col + 1), s);
    s += 'G';
    consider(s);
  }
  if (fromCol == col && fromRow >= 0) {
    std::string s = "\x1b[";
    AppendNumber(static_cast<unsigned>(row + 1), s);
    s += 'd';
    consider(s);
  }
  out += best;
}

void Renderer::Reset(std::uint16_t cols, std::uint16_t rows, std::uint16_t termCols,
                     std::uint16_t termRows) {
  cols_ = cols;
  rows_ = rows;
  shown_.assign(static_cast<std::size_t>(cols) * rows, kUnknown);
  curCol_ = curRow_ = -1;
  attr_ = -1;
  cursorVisible_ = -1;
  cursorShape_ = -1;
  termCols_ = termCols;
  termRows_ = termRows;
  clear_ = true;
}

void Renderer::Resize(std::uint16_t termCols, std::uint16_t termRows) {
  termCols_ = termCols;
  termRows_ = termRows;
  Invalidate();
}

void Renderer::Invalidate() {
  shown_.assign(shown_.size(), kUnknown);
  curCol_ = curRow_ = -1;
  attr_ = -1;
  cursorVisible_ = -1;
  cursorShape_ = -1;
  clear_ = true;
}

void Renderer::ClearAll(const std::uint8_t* cells, std::string& out) {
  // Erasing paints the current background, so the commonest attribute goes first and every
  // cell that is a blank in it is then already right.
  std::array<std::uint32_t, 256> count{};
  std::size_t n = static_cast<std::size_t>(cols_) * rows_;
  for (std::size_t i = 0; i < n; ++i) ++count[cells[i * 2 + 1]];
  std::uint8_t fill = 0x07;
  for (int a = 0; a < 256; ++a) {
    if (count[a] > count[fill]) fill = static_cast<std::uint8_t>(a);
  }
  AppendSgr(attr_, fill, out);
  attr_ = fill;
  out += "\x1b[2J";
  shown_.assign(n, ' ' | static_cast<std::uint32_t>(fill) << 8);
  clear_ = false;
}

bool Renderer::Clipped() const { return termCols_ < cols_ || termRows_ < rows_; }

void Renderer::AppendNotice(std::string& out) {
  // Below the screen when the terminal is tall enough, else on its last row.
  const int row = termRows_ > rows_ ? rows_ : termRows_ - 1;
  if (row < 0) return;
  const std::string have = std::to_string(termCols_) + "x" + std::to_string(termRows_);
  const std::string need = std::to_string(cols_) + "x" + std::to_string(rows_);
  std::string text =
      "Terminal " + have + " shows part of the " + need + " screen; make it at least that large.";
  // A narrow terminal gets the short form, so that the size needed is still on the row.
  if (text.size() > static_cast<std::size_t>(termCols_))
    text = "Terminal " + have + "; make it at least " + need + ".";
  text.resize(termCols_, ' ');  // the whole row, so that nothing of the screen stays on it
  AppendMove(-1, -1, 0, row, out);
  AppendSgr(attr_, 0x70, out);
  out += text;
  attr_ = 0x70;
  curCol_ = curRow_ = -1;
}

void Renderer::Paint(const std::uint8_t* cells, const VideoCursor& cursor, std::uint8_t mode,
                     std::string& out) {
  if (clear_) {
    ClearAll(cells, out);
    if (Clipped()) AppendNotice(out);
  }
  int shownCols = cols_ < termCols_ ? cols_ : termCols_;
  int shownRows = rows_ < termRows_ ? rows_ : termRows_;
  // A terminal too small for the screen keeps its last row for the notice.
  if (Clipped() && termRows_ <= rows_) shownRows = termRows_ - 1;
  for (int r = 0; r < shownRows; ++r) {
    const std::uint8_t* row = cells + static_cast<std::size_t>(r) * cols_ * 2;
    std::uint32_t* seen = &shown_[static_cast<std::size_t>(r) * cols_];
    for (int c = 0; c < shownCols; ++c) {
      std::uint32_t want = Key(row + c * 2);
      if (seen[c] == want) continue;
      if (curRow_ != r || curCol_ != c) {
        // Writing the unchanged cells between here and there may be shorter than a move.
        bool through = curRow_ == r && curCol_ >= 0 && curCol_ < c;
        std::size_t throughBytes = 0;
        for (int g = curCol_; through && g < c; ++g) {
          through = (seen[g] >> 8) == static_cast<std::uint32_t>(attr_);
          throughBytes += GlyphBytes(static_cast<std::uint8_t>(seen[g]));
        }
        std::string move;
        AppendMove(curCol_, curRow_, c, r, move);
        if (through && throughBytes <= move.size()) {
          for (int g = curCol_; g < c; ++g) AppendGlyph(static_cast<std::uint8_t>(seen[g]), out);
        } else {
          out += move;
        }
        curCol_ = c;
        curRow_ = r;
      }
      auto attr = static_cast<std::uint8_t>(want >> 8);
      AppendSgr(attr_, attr, out);
      attr_ = attr;
      // A long run of changed blanks (a field's bar, a cleared line) is erased in one sequence,
      // which fills with the background just set and leaves the cursor where it is.
      int end = c;
      while ((want & 0xFF) == ' ' && end < shownCols && seen[end] != want &&
             Key(row + end * 2) == want)
        ++end;
      if (end - c >= kEraseRun) {
        out += "\x1b[";
        AppendNumber(static_cast<unsigned>(end - c), out);
        out += "X";
        for (int g = c; g < end; ++g) seen[g] = want;
        c = end - 1;
        continue;
      }
      AppendGlyph(static_cast<std::uint8_t>(want), out);
      seen[c] = want;
      // With autowrap off the cursor stays in the last column; not every terminal agrees on
      // where exactly, so it counts as unknown.
      curCol_ = c + 1 < termCols_ ? c + 1 : -1;
    }
  }
  PaintCursor(cursor, mode, out);
}

void Renderer::PaintCursor(const VideoCursor& cursor, std::uint8_t mode, std::string& out) {
  bool inside = cursor.col < cols_ && cursor.row < rows_ && cursor.col < termCols_ &&
                cursor.row < termRows_;
  bool visible = inside && (cursor.start & 0x20) == 0;
  if (!visible) {
    if (cursorVisible_ != 0) out += "\x1b[?25l";
    cursorVisible_ = 0;
    if (followHidden_ && inside) {
      AppendMove(curCol_, curRow_, cursor.col, cursor.row, out);
      curCol_ = cursor.col;
      curRow_ = cursor.row;
    }
    return;
  }
  AppendMove(curCol_, curRow_, cursor.col, cursor.row, out);
  curCol_ = cursor.col;
  curRow_ = cursor.row;
  int bottom = mode == 7 ? 13 : 7;
  int height = cursor.start <= cursor.end ? cursor.end - cursor.start + 1 : 2;
  int shape = height * 2 > bottom + 1 ? 1 : 3;  // blinking block, blinking underline
  if (shape != cursorShape_) {
    out += "\x1b[";
    AppendNumber(static_cast<unsigned>(shape), out);
    out += " q";
    cursorShape_ = shape;
  }
  if (cursorVisible_ != 1) out += "\x1b[?25h";
  cursorVisible_ = 1;
}

}  // namespace platform
