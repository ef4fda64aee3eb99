// The colours of screen cells as a terminal shows them: reads a pane captured with its escape
// sequences (`tmux capture-pane -p -e`) and prints, for n cells from 1-based column col of row
// row, each cell's PC foreground and background as "fg,bg", separated by blanks.
//
//   pane_cells COL ROW N < capture
//
// ANSI colours are mapped back to the PC's order (ANSI 1 red is PC 4, ANSI 4 blue is PC 1, ...;
// the bright forms are 8 to 15); the terminal's default colours count as light grey on black.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Cell {
  int fg = 7, bg = 0;
};

void ApplySgr(const std::vector<int>& params, Cell& state) {
  if (params.empty()) {
    state = Cell();
    return;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      state = Cell();
    } else if (p >= 30 && p <= 37) {
      state.fg = kAnsiToPc[p - 30];
    } else if (p >= 90 && p <= 97) {
      state.fg = kAnsiToPc[p - 90] + 8;
    } else if (p >= 40 && p <= 47) {
      state.bg = kAnsiToPc[p - 40];
    } else if (p >= 100 && p <= 107) {
      state.bg = kAnsiToPc[p - 100] + 8;
    } else if (p == 39) {
      state.fg = 7;
    } else if (p == 49) {
      state.bg = 0;
    } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      const int n = params[i + 2];
      const int pc = n < 8 ? kAnsiToPc[n] : n < 16 ? kAnsiToPc[n - 8] + 8 : n;
      (p == 38 ? state.fg : state.bg) = pc;
      i += 2;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pane_cells COL ROW N < capture\n");
    return 2;
  }
  const int col = std::atoi(argv[1]), row = std::atoi(argv[2]), n = std::atoi(argv[3]);
  std::string input;
  for (int c; (c = std::getchar()) != EOF;) input.push_back(static_cast<char>(c));
  Cell state;
  int r = 1, x = 1;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto b = static_cast<unsigned char>(input[i]);
    if (b == 0x1b && i + 1 < input.size() && input[i + 1] == '[') {
      std::vector<int> params;
      std::size_t j = i + 2;
      int value = -1;
      for (; j < input.size(); ++j) {
        const char c = input[j];
        if (c >= '0' && c <= '9') {
          value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (c == ';') {
          params.push_back(value < 0 ? 0 : value);
          value = -1;
        } else {
          break;
        }
      }
      if (value >= 0) params.push_back(value);
      if (j < input.size() && input[j] == 'm') ApplySgr(params, state);
      i = j;
      continue;
    }
    if (b == '\n') {
      ++r;
      x = 1;
      continue;
    }
    if ((b & 0xC0) == 0x80) continue;  // inside a UTF-8 character
    if (r == row && x >= col && x < col + n)
      out.push_back(std::to_string(state.fg) + "," + std::to_string(state.bg));
    ++x;
  }
  // Cells the capture does not reach (trimmed line ends) are shown as "-".
  while (static_cast<int>(out.size()) < n) out.push_back("-");
  for (std::size_t i = 0; i < out.size(); ++i) std::printf("%s%s", i ? " " : "", out[i].c_str());
  std::printf("\n");
  return 0;
}
