// The key session of the end-to-end terminal check: writes the code of every key to the log
// file named on its command line (the screen covers the terminal meanwhile), reads a console
// line after l, and ends on q (normally), k (a crash), or whatever ends it from outside.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/bios_video.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/video_output.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: terminal_session LOG-FILE\n", stderr);
    return 2;
  }
  std::FILE* log = std::fopen(argv[1], "w");
  if (log == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  platform::InitProcess();
  platform::InitTerminal();
  platform::InitConsole();
  platform::InitVideoHardware();
  platform::InitVideoOutput();
  platform::InitKeyboard(0);
  std::fprintf(log, "ready %d\n", static_cast<int>(getpid()));
  std::fflush(log);
  for (;;) {
    int code = platform::DosReadChar();
    if (code == 0) code = 256 + platform::DosReadChar();
    std::fprintf(log, "key %d\n", code);
    std::fflush(log);
    if (code == 'q') platform::Exit(0);
    if (code == 'k') raise(SIGSEGV);
    if (code == 'l') {
      char line[80];
      std::uint32_t got = 0;
      platform::ConsoleRead(0, line, sizeof line, got);
      std::fputs("line ", log);
      for (std::uint32_t i = 0; i < got; ++i) {
        if (line[i] == '\r') {
          std::fputs("\\r", log);
        } else if (line[i] == '\n') {
          std::fputs("\\n", log);
        } else {
          std::fputc(line[i], log);
        }
      }
      std::fputc('\n', log);
      std::fflush(log);
    }
  }
}
