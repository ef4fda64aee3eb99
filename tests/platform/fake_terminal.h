// A small terminal for the renderer's tests: it understands exactly the sequences a terminal
// must understand for the renderer (cursor moves, erase, SGR colours, UTF-8 text, autowrap off)
// and keeps the picture they make, so a test can compare that picture with video memory.
//
// A profile makes it a terminal of a kind that lacks something: erasing in the default colours
// (no back-colour erase), no 90-97 (eight colours: bold is what brightens, until 22 or 0), the
// attributes bold, underline and reverse, and single-byte characters with a line-drawing set
// (ESC ( 0, or ESC ) 0 and SO) in place of UTF-8, where 80h-9Fh are C1 controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeCell {
  char32_t glyph = ' ';
  int fg = 37, bg = 40;
  bool blink = false;
  bool operator==(const FakeCell&) const = default;
};

struct FakeProfile {
  bool bce = true;
  bool brightForms = true;
  bool attributes = false;  // SGR 1, 4, 7 and 22
  bool utf8 = true;
  bool latin1 = false;      // without UTF-8: A0h-FFh are ISO 8859-1
};

// Bold, underline and reverse of a cell (attributes profiles).
struct FakeLook {
  bool bold = false, underline = false, reverse = false;
  bool operator==(const FakeLook&) const = default;
};

class FakeTerminal {
 public:
  FakeTerminal(int cols, int rows, FakeProfile profile = {})
      : cols_(cols), rows_(rows), cells_(cols * rows), looks_(cols * rows), profile_(profile) {}

  // Feeds bytes; false (with the reason in error()) at anything it does not understand.
  bool Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b && !profile_.utf8 && i + 2 < bytes.size() &&
          (bytes[i + 1] == '(' || bytes[i + 1] == ')')) {
        (bytes[i + 1] == '(' ? g0Lines_ : g1Lines_) = bytes[i + 2] == '0';
        i += 3;
      } else if (b == 0x1b) {
        if (!Sequence(bytes, i)) return false;
      } else if (!profile_.utf8 && (b == 0x0E || b == 0x0F)) {
        shifted_ = b == 0x0E;
        ++i;
      } else if (!profile_.utf8 && b >= 0x80 && b < 0xA0) {
        return Fail("C1 control " + std::to_string(b));
      } else if (!profile_.utf8 && b >= 0xA0 && !profile_.latin1) {
        return Fail("8-bit character " + std::to_string(b));
      } else if (!profile_.utf8) {
        ++i;
        Put((shifted_ ? g1Lines_ : g0Lines_) ? LineGlyph(static_cast<char>(b)) : b);
      } else if (b == '\r') {
        col_ = 0;
        ++i;
      } else if (b < 0x20 || b == 0x7f) {
        return Fail("raw control byte " + std::to_string(b));
      } else {
        char32_t u = 0;
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (i + n > bytes.size()) return Fail("cut UTF-8");
        u = n == 1 ? b : b & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k) u = u << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        i += n;
        Put(u);
      }
    }
    return true;
  }

  const FakeCell& At(int col, int row) const { return cells_[row * cols_ + col]; }
  const FakeLook& LookAt(int col, int row) const { return looks_[row * cols_ + col]; }
  bool InLineDrawing() const { return shifted_ ? g1Lines_ : g0Lines_; }
  int col() const { return col_; }
  int row() const { return row_; }
  bool cursorVisible() const { return cursorVisible_; }
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }

  static char32_t LineGlyph(char c) {
    static constexpr char kFrom[] = "qxlkmjtuvwn";
    static constexpr char32_t kTo[] = U"─│┌┐└┘├┤┴┬┼";
    for (int k = 0; kFrom[k] != 0; ++k) {
      if (kFrom[k] == c) return kTo[k];
    }
    return static_cast<unsigned char>(c);
  }

  // Erasing: with back-colour erase in the current colours, else in the default ones.
  FakeCell Blank() const { return profile_.bce ? FakeCell{' ', fg_, bg_, blink_} : FakeCell{}; }
  FakeLook BlankLook() const { return profile_.bce ? look_ : FakeLook{}; }

  void Put(char32_t u) {
    if (row_ < rows_ && col_ < cols_) looks_[row_ * cols_ + col_] = look_;
    if (row_ < rows_ && col_ < cols_) cells_[row_ * cols_ + col_] = FakeCell{u, fg_, bg_, blink_};
    if (col_ < cols_ - 1) ++col_;  // autowrap off: the last column is overwritten in place
  }

  bool Sequence(const std::string& s, std::size_t& i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') return Fail("ESC without [");
    std::size_t j = i + 2;
    bool priv = j < s.size() && s[j] == '?';
    if (priv) ++j;
    std::vector<int> p;
    int cur = -1;
    for (; j < s.size(); ++j) {
      char c = s[j];
      if (c >= '0' && c <= '9') {
        cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
      } else if (c == ';') {
        p.push_back(cur);
        cur = -1;
      } else {
        break;
      }
    }
    p.push_back(cur);
    if (j >= s.size()) return Fail("cut sequence");
    char f = s[j];
    i = j + 1;
    auto arg = [&](std::size_t k, int dflt) { return k < p.size() && p[k] >= 0 ? p[k] : dflt; };
    if (priv) {
      if (f != 'h' && f != 'l') return Fail("private mode");
      if (arg(0, 0) == 25) cursorVisible_ = f == 'h';
      return true;
    }
    switch (f) {
      case 'H':
        row_ = arg(0, 1) - 1;
        col_ = arg(1, 1) - 1;
        return true;
      case 'C':
        col_ += arg(0, 1);
        return true;
      case 'D':
        col_ -= arg(0, 1);
        return true;
      case 'G':
        col_ = arg(0, 1) - 1;
        return true;
      case 'd':
        row_ = arg(0, 1) - 1;
        return true;
      case 'X':  // erase characters: blanks in the current colours, the cursor stays
        for (int k = 0; k < arg(0, 1) && col_ + k < cols_; ++k) {
          if (row_ < rows_) cells_[row_ * cols_ + col_ + k] = Blank();
          if (row_ < rows_) looks_[row_ * cols_ + col_ + k] = BlankLook();
        }
        return true;
      case 'J':
        if (arg(0, 0) != 2) return Fail("only 2J");
        for (auto& c : cells_) c = Blank();
        for (auto& l : looks_) l = BlankLook();
        return true;
      case 'm':
        for (std::size_t k = 0; k < p.size(); ++k) {
          int n = arg(k, 0);
          if (n == 0) {
            fg_ = 37;
            bg_ = 40;
            blink_ = false;
            look_ = FakeLook{};
          } else if (n >= 90 && n <= 97 && !profile_.brightForms) {
            return Fail("SGR " + std::to_string(n) + " on a terminal of eight colours");
          } else if (profile_.attributes && (n == 1 || n == 22)) {
            look_.bold = n == 1;
          } else if (profile_.attributes && (n == 4 || n == 7)) {
            (n == 4 ? look_.underline : look_.reverse) = true;
          } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
            fg_ = n;
          } else if (n >= 40 && n <= 47) {
            bg_ = n;
          } else if (n == 5 || n == 25) {
            blink_ = n == 5;
          } else {
            return Fail("SGR " + std::to_string(n));
          }
        }
        return true;
      case 'q':
        return true;  // cursor shape: ESC [ n SP q, the blank was read as the final
      case ' ':
        if (i < s.size() && s[i] == 'q') ++i;
        return true;
      default:
        return Fail(std::string("final ") + f);
    }
  }

  int cols_, rows_;
  std::vector<FakeCell> cells_;
  std::vector<FakeLook> looks_;
  FakeProfile profile_;
  FakeLook look_;
  bool g0Lines_ = false, g1Lines_ = false, shifted_ = false;
  int col_ = 0, row_ = 0;
  int fg_ = 37, bg_ = 40;
  bool blink_ = false;
  bool cursorVisible_ = true;
  std::string error_;
};
