// What the terminal can do, from its terminfo entry and the locale, read once at start.
//
// The renderer and the terminal session ask these questions: does erasing paint the current
// background (back-colour erase), how many colours are there (none: the monochrome attributes
// go out as bold, underline and reverse), is there an alternate screen, may the cursor shape
// and mouse reporting be asked for, and which characters can be shown (UTF-8, or the
// terminal's line-drawing set and plain ASCII). A TERM that terminfo does not know, or none,
// gets the set that suits xterm and its kin.
#pragma once

#include <string>

namespace platform {

// How the sixteen PC colours reach the terminal.
enum class ColourModel : unsigned char {
  kSixteen,  // 30-37 and 90-97
  kEight,    // 30-37, the bright foregrounds through bold
  kMono,     // no colours: intense, underline, reverse and blinking as SGR 1, 4, 7 and 5
};

// How the characters of code page 437 reach the terminal.
enum class Charset : unsigned char {
  kUtf8,    // every glyph as UTF-8
  kLatin1,  // ISO 8859-1 where it has the glyph, line drawing as below
  kAscii,   // printable ASCII; line drawing through the terminal's set or + - |
};

// What a terminfo entry says, as data: tests build their own, ReadTerminfo reads the host's.
struct TerminfoEntry {
  std::string name;         // TERM
  bool found = false;       // the database has it
  bool bce = false;         // back-colour erase
  int colors = -1;          // -1: no colours
  std::string smcup;        // alternate screen
  std::string cursorShape;  // the extended capability Ss
  std::string kmous;        // mouse key
  std::string xm;           // the extended capability XM (mouse mode)
  std::string acsc;         // line-drawing pairs: the VT100 character, then the terminal's
  std::string smacs, rmacs, enacs;
};

struct TerminalCaps {
  bool backColourErase = true;
  ColourModel colours = ColourModel::kSixteen;
  bool alternateScreen = true;
  bool cursorShape = true;
  bool mouse = true;
  Charset charset = Charset::kUtf8;
  // Line drawing (kLatin1, kAscii): the terminal's character for each VT100 one ('q', 'x',
  // 'l' ...), 0 where it has none; and the sequences that switch to it, back, and enable it.
  char lineDrawing[128] = {};
  std::string enterLineDrawing, exitLineDrawing, enableLineDrawing;

  bool HasLineDrawing() const { return !enterLineDrawing.empty(); }
};

// The locale's character set as nl_langinfo names it ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968").
std::string LocaleCodeset();

// The host's terminfo entry for term (found false when there is none, or term is empty).
TerminfoEntry ReadTerminfo(const char* term);

// What the renderer may use on a terminal so described. monoWanted: VB_VIDEO=mono.
TerminalCaps CapsFor(const TerminfoEntry& entry, const std::string& codeset, bool monoWanted);

// Is the terminal GNU screen's window (TERM screen..., and screen's session variable STY set)?
// With mouse reporting on, screen keeps a lone Esc back until the next key, which then comes
// with it as Alt plus that key; there the mouse stays off.
bool GnuScreenWindow(const char* term, const char* sty);

// The capabilities of the terminal the program runs on: TERM, the locale and VB_VIDEO, read the
// first time they are asked for.
const TerminalCaps& TerminalCapabilities();

// The bytes that take the terminal over for the screen (alternate screen where there is one,
// autowrap off, line drawing enabled) and those that give it back (attributes, cursor,
// autowrap; the main screen again, or without one the screen cleared and the cursor on its
// last line, so the shell goes on below nothing of the program's).
std::string TakeOverSequence(const TerminalCaps& caps);
std::string GiveBackSequence(const TerminalCaps& caps);

// Should the emulated screen be the monochrome text mode (7)? With VB_VIDEO=mono, or when the
// keys come from a terminal without colours, so that the system draws with display attributes
// that such a terminal can show.
bool MonochromeScreenWanted();

}  // namespace platform
