// The ANSI console of the emulated PC: what the system writes to standard output when its
// video method is ANSI lands here and is played into video memory, as a console driver that
// understands escape sequences would do, so that the one renderer shows it.
//
// Understood: text (CR, LF, BS and BEL too; text wraps at the right edge and scrolls at the
// bottom, but as on a terminal a character in the last column leaves the cursor there until
// the next one, so writing the last cell of the screen does not scroll it), ESC [ r ; c H or f, A B C D, 2J, K, s and u, m with 0 1 4 5 7 8, 30-37 and 40-47 in
// the ANSI colour order, and 6n, whose answer ESC [ rr ; cc R and a carriage return waits in a
// queue for the next key reads, in the form the system reads back. Anything else is dropped
// whole; an ESC starts a new sequence wherever it comes.
#pragma once

#include <cstddef>

namespace platform {

void AnsiConsoleWrite(const char* data, std::size_t len);

// The next byte of a pending cursor position report; false when none is waiting.
bool AnsiConsoleTakeAnswer(char& c);

// Tests: every byte written to the console is also handed to tap (nullptr: none).
using AnsiConsoleTap = void (*)(const char* data, std::size_t len);
void SetAnsiConsoleTap(AnsiConsoleTap tap);

// Colours 7 on 0, cursor at the top left, no sequence half read, no answer waiting.
void InitAnsiConsole();

}  // namespace platform
