// The terminal on standard input: its key mode and the one routine that puts it back.
//
// Key reads put the terminal into raw mode (entered with TCSANOW, left with TCSADRAIN, so keys
// typed ahead are kept); line reads use the mode the terminal had at start-up. RestoreTerminal
// puts back first the screen (the renderer's attributes, cursor and main screen), then any
// registered step, newest first, and last the terminal mode, once for every time the terminal
// was taken over; every way out of the program calls it.
#pragma once

namespace platform {

// emergency: called from a signal handler; the step may only use async-signal-safe calls
// (write on a descriptor, no allocation, no locks).
using RestoreStep = void (*)(bool emergency);

// Adds a step to the restore routine and arms it. A step that has nothing to undo returns.
void AddRestoreStep(RestoreStep step);

// Arms the restore routine: the terminal has been changed since the last restore.
void ArmTerminalRestore();

// Runs the restore routine if it is armed (normal form).
void RestoreTerminal();

// The same from a signal handler: only async-signal-safe calls.
void EmergencyRestoreTerminal();

// For a stop signal (async-signal-safe): the screen and the terminal mode as at start-up, so
// that the shell finds its terminal as it left it. false while output to the terminal is being
// written: the stop signal then comes again once it is out.
bool SuspendTerminalForStop();
// The program goes on after a stop: the key mode and the screen are taken back and repainted.
void ResumeTerminalAfterStop();

// Is the descriptor a terminal (the keyboard decodes only then)?
bool IsTerminal(int fd);

// Raw mode for key reads on fd, and the start-up mode for line reads. Both remember the mode
// the terminal had when it was first taken over, which RestoreTerminal puts back.
void EnterKeyMode(int fd);
void EnterLineMode(int fd);

// Forgets the steps and the saved mode (tests).
void InitTerminal();

}  // namespace platform
