// The console: DOS handles 0, 1 and 2 as the DOS file layer passes them on.
//
// Writes to handles 1 and 2 go to standard output and standard error with the host's line end:
// the CR LF that the system writes becomes LF (a CR at the end of one write waits for the
// next). While the emulated screen covers the terminal the text is kept and written out when
// the terminal is restored. Handle 0 reads return at most one line, its LF turned into CR LF, from the same input
// that key reads use; from a terminal they are line reads with echo and editing.
//
// Results are errno values (0 on success), which the DOS file layer maps onto DOS error codes.
#pragma once

#include <cstdint>

namespace platform {

inline bool IsConsoleHandle(std::uint16_t handle) { return handle <= 2; }

// Handle 0 is the console too: what is written to it goes to standard output.
int ConsoleWrite(std::uint16_t handle, const void* data, std::uint32_t count, std::uint32_t& written);

// Handle 0 only (others give EBADF). got is 0 only when count is 0: at the end of the input
// the program ends by the end-of-input rule of the keyboard.
int ConsoleRead(std::uint16_t handle, void* data, std::uint32_t count, std::uint32_t& got);

// Convenience for the system's own messages: the whole text to handle 1 or 2.
void ConsoleWriteText(std::uint16_t handle, const char* text);

// Writes out what was gathered and a CR held back at the end of a write.
void FlushConsole();
// While on, text for files and pipes is gathered into large writes (batch work writes a line
// for every frame) and written out by FlushConsole, before a read of handle 0, when it grows
// large, and at the end of the process; terminals are written at once. An error of a gathered
// write is the result of the call that writes it out.
void SetConsoleBuffered(bool on);

// Output descriptors for handles 1 and 2 (tests point them at pipes); clears held-back CRs.
void InitConsole(int outFd = 1, int errFd = 2);

}  // namespace platform
