// The renderer: only-changed-cells output of video memory as terminal sequences.
#include "platform/renderer.h"

#include <array>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/line_drawing.h"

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

// The monochrome display's reading of an attribute byte.
constexpr int kIntense = 1, kUnderline = 2, kBlinking = 4, kReverse = 8, kInvisible = 16;
int MonoAttributes(std::uint8_t a) {
  if ((a & 0x77) == 0) return kInvisible;
  int bits = (a & 0x80) ? kBlinking : 0;
  if ((a & 0x70) == 0x70) {
    bits |= kReverse;
  } else if ((a & 0x07) == 0x01) {
    bits |= kUnderline;
  }
  if (a & 0x08) bits |= kIntense;
  return bits;
}

void AppendParams(const std::vector<int>& params, std::string& out) {
  if (params.empty()) return;
  out += "\x1b[";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += ';';
    AppendNumber(static_cast<unsigned>(params[i]), out);
  }
  out += 'm';
}

// Bright foregrounds through bold, which a later normal one must take back (22): a terminal
// with eight colours may show 90-97 as bold that 30-37 do not end.
void AppendSgrEight(int from, std::uint8_t to, std::string& out) {
  std::vector<int> p;
  const int fg = 30 + AnsiColor(to & 7);
  if (from < 0) {
    p.push_back(0);
    if (to & 0x08) p.push_back(1);
    p.push_back(fg);
    p.push_back(BgCode(to));
    if (to & 0x80) p.push_back(5);
  } else {
    const auto f = static_cast<std::uint8_t>(from);
    if ((f & 0x08) != (to & 0x08)) p.push_back(to & 0x08 ? 1 : 22);
    if ((f & 0x07) != (to & 0x07)) p.push_back(fg);
    if ((f & 0x70) != (to & 0x70)) p.push_back(BgCode(to));
    if ((f & 0x80) != (to & 0x80)) p.push_back(to & 0x80 ? 5 : 25);
  }
  AppendParams(p, out);
}

void AppendSgrMono(int from, std::uint8_t to, std::string& out) {
  const int want = MonoAttributes(to) & ~kInvisible;
  const int had = from < 0 ? -1 : MonoAttributes(static_cast<std::uint8_t>(from)) & ~kInvisible;
  if (want == had) return;
  std::vector<int> p;
  // Turning one off: from nothing, since not every such terminal knows 22, 24, 25 and 27.
  const bool reset = had < 0 || (had & ~want) != 0;
  if (reset) p.push_back(0);
  const int add = reset ? want : want & ~had;
  if (add & kIntense) p.push_back(1);
  if (add & kUnderline) p.push_back(4);
  if (add & kBlinking) p.push_back(5);
  if (add & kReverse) p.push_back(7);
  AppendParams(p, out);
}

}  // namespace

int AnsiColor(int pcColor) {
  static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[pcColor & 7];
}

void Renderer::AppendSgr(int from, std::uint8_t to, std::string& out, ColourModel model) {
  if (from == to) return;
  if (model == ColourModel::kEight) return AppendSgrEight(from, to, out);
  if (model == ColourModel::kMono) return AppendSgrMono(from, to, out);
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

void Renderer::SetCaps(const TerminalCaps& caps) {
  caps_ = caps;
  Invalidate();
}

void Renderer::SetAttr(std::uint8_t attr, std::string& out) {
  AppendSgr(attr_, attr, out, caps_.colours);
  attr_ = attr;
}

char Renderer::NarrowGlyph(std::uint32_t key, bool& lineSet) const {
  lineSet = false;
  const auto ch = static_cast<std::uint8_t>(key);
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  const char32_t u = Cp437ToUnicode(ch);
  if (caps_.charset == Charset::kLatin1 && u >= 0xA0 && u <= 0xFF) return static_cast<char>(u);
  if (const char vt = Cp437LineDrawing(ch)) {
    if (caps_.HasLineDrawing() && caps_.lineDrawing[static_cast<unsigned char>(vt)] != 0) {
      lineSet = true;
      return caps_.lineDrawing[static_cast<unsigned char>(vt)];
    }
    if (const char plain = LineDrawingAscii(vt)) return plain;
  }
  return '?';
}

void Renderer::NormalSet(std::string& out) {
  if (lineSet_) out += caps_.exitLineDrawing;
  lineSet_ = false;
}

void Renderer::AppendCell(std::uint32_t key, std::string& out) {
  // An invisible cell of a monochrome display shows nothing, a hidden entry's text included.
  if (caps_.colours == ColourModel::kMono && (MonoAttributes(static_cast<std::uint8_t>(key >> 8)) & kInvisible))
    key = (key & ~0xFFu) | ' ';
  if (caps_.charset == Charset::kUtf8) {
    AppendGlyph(static_cast<std::uint8_t>(key), out);
    return;
  }
  bool lineSet = false;
  const char c = NarrowGlyph(key, lineSet);
  if (lineSet && !lineSet_) out += caps_.enterLineDrawing;
  if (!lineSet) NormalSet(out);
  lineSet_ = lineSet;
  out += c;
}

std::size_t Renderer::CellBytes(std::uint32_t key) const {
  if (caps_.charset == Charset::kUtf8 && caps_.colours != ColourModel::kMono)
    return GlyphBytes(static_cast<std::uint8_t>(key));
  // Never worth writing through when the character set or a blank might change on the way.
  bool lineSet = false;
  NarrowGlyph(key, lineSet);
  return lineSet == lineSet_ && caps_.colours != ColourModel::kMono ? 1 : 1000;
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
  lineSet_ = false;
}

void Renderer::ClearAll(const std::uint8_t* cells, std::string& out) {
  std::size_t n = static_cast<std::size_t>(cols_) * rows_;
  if (!caps_.backColourErase) {
    // Erasing paints the terminal's default colours, which no cell has: every cell is written.
    out += "\x1b[0m\x1b[2J";
    attr_ = -1;
    shown_.assign(n, kUnknown);
    clear_ = false;
    return;
  }
  // Erasing paints the current background, so the commonest attribute goes first and every
  // cell that is a blank in it is then already right.
  std::array<std::uint32_t, 256> count{};
  for (std::size_t i = 0; i < n; ++i) ++count[cells[i * 2 + 1]];
  std::uint8_t fill = 0x07;
  for (int a = 0; a < 256; ++a) {
    if (count[a] > count[fill]) fill = static_cast<std::uint8_t>(a);
  }
  SetAttr(fill, out);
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
  SetAttr(0x70, out);
  NormalSet(out);
  out += text;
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
          throughBytes += CellBytes(seen[g]);
        }
        std::string move;
        AppendMove(curCol_, curRow_, c, r, move);
        if (through && throughBytes <= move.size()) {
          for (int g = curCol_; g < c; ++g) AppendCell(seen[g], out);
        } else {
          out += move;
        }
        curCol_ = c;
        curRow_ = r;
      }
      SetAttr(static_cast<std::uint8_t>(want >> 8), out);
      // A long run of changed blanks (a field's bar, a cleared line) is erased in one sequence,
      // which fills with the background just set and leaves the cursor where it is.
      int end = c;
      while ((want & 0xFF) == ' ' && end < shownCols && seen[end] != want &&
             Key(row + end * 2) == want)
        ++end;
      if (end - c >= kEraseRun && caps_.backColourErase) {
        out += "\x1b[";
        AppendNumber(static_cast<unsigned>(end - c), out);
        out += "X";
        for (int g = c; g < end; ++g) seen[g] = want;
        c = end - 1;
        continue;
      }
      AppendCell(want, out);
      seen[c] = want;
      // With autowrap off the cursor stays in the last column; not every terminal agrees on
      // where exactly, so it counts as unknown.
      curCol_ = c + 1 < termCols_ ? c + 1 : -1;
    }
  }
  // Back in the usual characters between paints: whatever else reaches the terminal is text.
  NormalSet(out);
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
  if (shape != cursorShape_ && caps_.cursorShape) {
    out += "\x1b[";
    AppendNumber(static_cast<unsigned>(shape), out);
    out += " q";
    cursorShape_ = shape;
  }
  if (cursorVisible_ != 1) out += "\x1b[?25h";
  cursorVisible_ = 1;
}

}  // namespace platform
