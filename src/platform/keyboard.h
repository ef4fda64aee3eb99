// The keyboard as DOS function 08h, and the console line read that shares its input.
//
// From a terminal, keys come through the key decoder in raw mode; from a pipe or a file the
// bytes pass unchanged, so a test writes DOS key codes directly ("\0P" is Down, "\r" Enter).
// Ctrl-C at the terminal ends the program by normal termination with exit status 130; Ctrl-Z
// keeps its signal and stops the program (the terminal given back first, see process.h). When the
// input ends, "Keyboard input ended." goes to standard error and the program ends by normal
// termination with exit status 3.
#pragma once

#include <cstdint>
#include <string>

#include "platform/key_decoder.h"

namespace platform {

inline constexpr int kExitInputEnded = 3;

// DOS function 08h: one byte without echo; an extended key is 0 followed by its scan code.
// Before each key (not before the scan code of an extended key) the screen is flushed and its
// snapshot taken.
std::uint8_t DosReadChar();

// A read of at most count bytes of one line (LF delivered as CR LF); what does not fit stays
// for the next read. Never 0 for count > 0: at the end of the input the program ends.
std::uint32_t ReadConsoleLine(char* data, std::uint32_t count);

// The mouse event that came with the mouse key (0, kMouseScan) read last: false when that key
// came without one (from a pipe).
bool LastMouseEvent(MouseEvent& event);
// A scripted keyboard: while one is set, it is asked for more input bytes each time the program
// waits for a key or a line and nothing is queued, instead of a read of the input; false when
// the script has no more (the input then ends, as a pipe's does). The screen is in video memory
// at that moment, as the user would see it, so a script can look at it first.
using KeyScript = bool (*)(std::string& bytes);
void SetKeyScript(KeyScript script);
// The keys on the keyboard's descriptor are a terminal's bytes although it is no terminal (a
// pipe from a viewer that sends what a terminal would): they go through the key decoder, and
// no terminal mode is set.
void DecodeKeysAsTerminal();
// Reads keys from fd (standard input at start-up; tests pass a pipe) and forgets queued input.
void InitKeyboard(int fd = 0);

}  // namespace platform
