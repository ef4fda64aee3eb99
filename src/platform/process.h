// The way out of the program: normal termination with an exit code, and the host signals that
// lead to it.
//
// Every end of the program runs the same sequence once: the exit hook (the driver's termination
// procedures), then the terminal restore. std::exit, the end of main and Exit() all reach it.
// SIGINT, SIGTERM, SIGHUP, SIGPIPE and every other signal whose default ends the process
// without a core (SIGUSR1, SIGALRM, SIGXCPU, ...) are deferred: the handler only notes the
// signal, and the next safe point (a key read, a console read or write, CheckSignals) ends the
// program normally, so termination procedures still close files; the exit status is 128 plus
// the signal number (130 for Ctrl-C). A second such signal before that point ends the program
// at once. Crash signals restore the terminal in a signal-safe way and are raised again.
//
// A stop (Ctrl-Z or SIGTSTP) gives the terminal back as it was found and then stops; SIGCONT
// makes the next safe point take it again and repaint the screen. SIGXFSZ is ignored, so that
// a write beyond the file-size limit fails and is reported as a full disk is.
//
// The handlers are installed without SA_RESTART so that a waiting read returns EINTR; code in
// this directory that reads a terminal or a pipe retries after CheckSignals.
#pragma once

#include <cstddef>

namespace platform {

inline constexpr int kExitInterrupted = 130;  // Ctrl-C

using ExitHook = void (*)();

// Sets the procedure that normal termination runs first; returns the previous one. If Exit is
// called again while the hook runs (a termination procedure ends the program), the hook is
// called once more so that it can finish what is still pending, and the program ends then.
ExitHook SetExitHook(ExitHook hook);

// Normal termination with an exit code.
[[noreturn]] void Exit(int code);

// Installs the signal handlers and the process exit handler (once per process) and forgets
// pending signals.
void InitProcess();

// A safe point: ends the program by normal termination when a deferred signal has arrived.
void CheckSignals();

// Copies n bytes with copy (memcpy unless given), where either side may lie in a mapping of a
// file. A bus error while copying (the file was cut shorter behind the program's back) answers
// false instead of ending the process; what was copied by then is undefined. Any other crash
// signal ends the program as always.
using CopyProc = void* (*)(void*, const void*, std::size_t);
bool CopyGuarded(void* to, const void* from, std::size_t n, CopyProc copy = nullptr);

}  // namespace platform
