// Golden screens and their diff. The colours are letters in a second block rather than codes
// beside the text, so that the text block reads as the screen does and a changed colour shows
// as one changed row of letters.
#include "driver/case_screen.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"

namespace driver {

namespace {

constexpr const char* kColourNames[16] = {
    "black",      "blue",        "green",      "cyan",       "red",        "magenta",
    "brown",      "light grey",  "dark grey",  "light blue", "light green", "light cyan",
    "light red",  "light magenta", "yellow",   "white"};

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < s.size()) {
    const std::size_t end = s.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(s.substr(start));
      break;
    }
    lines.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string GoldenScreen(const std::uint8_t* cells, std::uint16_t cols, std::uint16_t rows) {
  std::string out;
  for (std::size_t r = 0; r < rows; ++r) {
    std::size_t keep = out.size();
    for (std::size_t c = 0; c < cols; ++c) {
      const std::uint8_t ch = cells[(r * cols + c) * 2];
      char buf[4];
      out.append(buf, platform::Cp437ToUtf8(ch, buf));
      if (ch != ' ' && ch != 0) keep = out.size();
    }
    out.resize(keep);
    out += '\n';
  }
  // Letters in the order the attributes first appear, row by row.
  int letterOf[256];
  for (int& l : letterOf) l = -1;
  std::vector<std::uint8_t> used;
  out += "--- colours ---\n";
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      const std::uint8_t a = cells[(r * cols + c) * 2 + 1];
      if (letterOf[a] < 0) {
        letterOf[a] = static_cast<int>(used.size());
        used.push_back(a);
      }
      // More attributes than letters on one screen: the rest share '?', the key says so.
      const int l = letterOf[a];
      out += l < static_cast<int>(sizeof kLetters - 1) ? kLetters[l] : '?';
    }
    out += '\n';
  }
  out += "--- letters ---\n";
  static const char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < used.size(); ++i) {
    const std::uint8_t a = used[i];
    out += i < sizeof kLetters - 1 ? kLetters[i] : '?';
    out += " = ";
    out += kHex[a >> 4];
    out += kHex[a & 15];
    out += ' ';
    out += kColourNames[a & 15];
    out += " on ";
    out += kColourNames[(a >> 4) & 7];
    if ((a & 0x80) != 0) out += ", blinking";
    out += '\n';
  }
  return out;
}

std::string LineDiff(const std::string& expected, const std::string& actual,
                     std::size_t maxLines) {
  const std::vector<std::string> a = Lines(expected), b = Lines(actual);
  const std::size_t n = a.size(), m = b.size();
  // The longest common subsequence of lines, from the ends: screens are a few dozen lines. A
  // file far larger than any screen (named by mistake) is compared line by line instead, so
  // that its table cannot take all memory.
  constexpr std::size_t kMostCells = std::size_t{1} << 20;
  const bool small = (n + 1) * (m + 1) <= kMostCells;
  std::vector<std::vector<std::uint32_t>> lcs(small ? n + 1 : 0,
                                              std::vector<std::uint32_t>(small ? m + 1 : 0, 0));
  for (std::size_t i = small ? n : 0; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  std::string out;
  std::size_t shown = 0, more = 0;
  const auto add = [&](char sign, std::size_t number, const std::string& line) {
    if (shown == maxLines) {
      ++more;
      return;
    }
    ++shown;
    out += sign + std::to_string(number) + ": " + line + "\n";
  };
  std::size_t i = 0, j = 0;
  if (!small) {
    for (; i < n || j < m; ++i, ++j) {
      if (i < n && j < m && a[i] == b[j]) continue;
      if (i < n) add('-', i + 1, a[i]);
      if (j < m) add('+', j + 1, b[j]);
    }
    i = n;
    j = m;
  }
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      ++i;
      ++j;
    } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
      // Removals first within a change, as a reader expects "-old" before "+new".
      if (i < n && lcs[i + 1][j] == lcs[i][j + 1]) {
        add('-', i + 1, a[i]);
        ++i;
      } else {
        add('+', j + 1, b[j]);
        ++j;
      }
    } else {
      add('-', i + 1, a[i]);
      ++i;
    }
  }
  if (more > 0) out += "... and " + std::to_string(more) + " more\n";
  return out;
}

}  // namespace driver
