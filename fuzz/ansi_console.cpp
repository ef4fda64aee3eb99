// Fuzz target: the ANSI console's parser on its own. Arbitrary bytes are written to it; then
// the cursor it reports lies on the screen, and a reset, a clear and a known text written after
// them land exactly where the sequences put them, whatever sequence the input left half read.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "platform/ansi_console.h"
#include "platform/bios_video.h"

namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;

void Write(const std::string& s) { platform::AnsiConsoleWrite(s.data(), s.size()); }

// The cursor as the console reports it (1-based), after any answers the input asked for.
void Cursor(int& row, int& col) {
  char c = 0;
  while (platform::AnsiConsoleTakeAnswer(c)) {
  }
  Write("\x1b[6n");
  std::string answer;
  while (platform::AnsiConsoleTakeAnswer(c)) answer.push_back(c);
  FUZZ_CHECK(std::sscanf(answer.c_str(), "\x1b[%d;%dR", &row, &col) == 2);
  FUZZ_CHECK(!answer.empty() && answer.back() == '\r');
}

char Cell(int row, int col) { return static_cast<char>(platform::VideoMemory()[2 * (row * kCols + col)]); }
int Attr(int row, int col) { return platform::VideoMemory()[2 * (row * kCols + col) + 1]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = (platform::InitVideoHardware(kCols, kRows), true);
  (void)ready;
  platform::InitAnsiConsole();
  platform::AnsiConsoleWrite(reinterpret_cast<const char*>(data), size);
  int row = 0, col = 0;
  Cursor(row, col);
  FUZZ_CHECK(row >= 1 && row <= kRows && col >= 1 && col <= kCols);

  Write("\x1b[0m\x1b[2J\x1b[1;1Hprobe\x1b[25;80HZ");
  Cursor(row, col);
  FUZZ_CHECK(row == kRows && col == kCols);  // the last cell written: no scroll
  FUZZ_CHECK(std::string({Cell(0, 0), Cell(0, 1), Cell(0, 2), Cell(0, 3), Cell(0, 4)}) == "probe");
  FUZZ_CHECK(Cell(kRows - 1, kCols - 1) == 'Z');
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      FUZZ_CHECK(Attr(r, c) == 0x07);
      if ((r == 0 && c < 5) || (r == kRows - 1 && c == kCols - 1)) continue;
      FUZZ_CHECK(Cell(r, c) == ' ');
    }
  Write("\x1b[3;10H\x1b[s\x1b[20;70H\x1b[u\x1b[2C");
  Cursor(row, col);
  FUZZ_CHECK(row == 3 && col == 12);
  return 0;
}
