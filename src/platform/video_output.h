// Showing video memory: the terminal session of the renderer, screen snapshots and headless
// runs.
//
// The renderer writes to /dev/tty and to nothing else. It starts lazily, the first time a key
// is about to be read with something drawn or a terminal to read from, so a run that never
// asks for a key (a batch compilation without errors) leaves the terminal as it was. A run
// without a terminal (standard input not one, or no /dev/tty) is headless: video memory is
// kept as always, message box lines are also written to standard error, and snapshots work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/terminal_caps.h"

namespace platform {

// The keyboard calls this each time before it waits for a key: appends a snapshot to the
// VB_SCREEN_DUMP file if one is named, starts the renderer if there is a terminal, and flushes.
void VideoBeforeKeyRead();

// Sends what changed, when the renderer has started; a pending resize repaints everything.
// The keyboard calls it too when its wait was interrupted by a signal (a resize arrives so).
void FlushVideo();

// True when the screen is shown on a terminal (the renderer has started).
bool VideoShown();
// True when there is no terminal to show the screen on.
bool VideoHeadless();

// Console text written to fd while the screen is shown would be painted over: it is kept
// (true) and written out after the terminal is restored. false: write it as usual.
bool HoldConsoleOutput(int fd, const char* data, std::size_t len);

// A line of a message box, written to standard error in headless runs so that logs show it,
// and when the terminal is smaller than the screen, which may hide the box. textWindow: the
// line is a frame's text window's rather than a message box's.
void EchoMessageLine(const char* text, std::size_t len, bool textWindow = false);
// With on, for a dialogue whose screen is never shown (the line dialogue): message box lines go
// to standard error in every run, and text windows' lines in none, since that dialogue writes
// their text itself. InitVideoOutput turns it off.
void EchoMessagesAlways(bool on);
// Is there a terminal, and is it smaller than the screen?
bool TerminalTooSmall();

// The renderer's part of the terminal restore: the last flush, attributes, cursor, autowrap
// and the main screen back, then the console text kept meanwhile. Runs once; harmless when
// the renderer never started.
void RestoreVideoTerminal();
// The same from a crash signal: only async-signal-safe calls, no flush.
void EmergencyRestoreVideoTerminal();
// From a stop signal (async-signal-safe): the main screen back and the mouse off, the session
// kept for ResumeVideoTerminal. false while output is being written: the stop signal is then
// raised again as soon as it is out.
bool EmergencySuspendVideoTerminal();
// After a stop: the alternate screen and the mouse again, and the whole screen repainted.
void ResumeVideoTerminal();

// VB_CURSOR=follow: the terminal's cursor stands where the screen's cursor is even while the
// system hides it, and the dialogue puts it on the current field.
bool CursorFollowsFocus();

// Forgets any session (without restoring) and reads VB_SCREEN_DUMP, VB_CURSOR and VB_MOUSE
// again.
void InitVideoOutput();

// The screen goes to fd as changed runs of cells, one update line per flush (cell_renderer.h),
// for a viewer that draws the cells itself; no terminal is touched. Call after
// InitVideoOutput; the descriptor is the output's from then on.
void ShowScreenAsCells(int fd);

// Tests: the terminal becomes a sink of termCols x termRows, with the capabilities given
// (xterm's by default), that receives every byte the renderer would write to /dev/tty. nullptr
// goes back to the real terminal.
using TerminalSink = void (*)(const char* data, std::size_t len);
void SetTerminalSink(TerminalSink sink, std::uint16_t termCols, std::uint16_t termRows,
                     const TerminalCaps& caps = TerminalCaps{});
// Tests: the terminal was resized to termCols x termRows.
void SimulateTerminalResize(std::uint16_t termCols, std::uint16_t termRows);

// The screen as text: one UTF-8 line per row, trailing blanks dropped, each ended by "\n".
// This is the body of a snapshot.
std::string ScreenText();

}  // namespace platform
