// The terminal's capabilities: its terminfo entry through libtinfo, the locale's character set.
#include "platform/terminal_caps.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <strings.h>

// Last: term.h defines macros with common names (lines, columns, bell ...).
#include <term.h>

namespace platform {
namespace {

std::optional<TerminalCaps> chosen;

// Terminals known to take the cursor-shape sequence (ESC [ n SP q) whose entries may lack Ss.
bool KnownCursorShapes(const std::string& name) {
  static constexpr const char* kPrefixes[] = {"xterm", "rxvt", "tmux", "vte", "gnome", "konsole",
                                              "alacritty", "kitty", "foot", "wezterm", "iterm",
                                              "contour", "ms-terminal", "st-"};
  for (const char* p : kPrefixes) {
    if (name.compare(0, std::strlen(p), p) == 0) return true;
  }
  return false;
}

// A terminfo string without its padding ("$<2>"), which is meant for a delay, not to be sent.
std::string WithoutPadding(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      std::size_t end = s.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string StringCap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

bool HasUtf8Name(const char* locale) {
  return ::strcasestr(locale, "utf-8") != nullptr || ::strcasestr(locale, "utf8") != nullptr;
}

// The locale the environment names for the character type, as the C library chooses it; null
// for none.
const char* CharacterTypeLocaleName() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != 0) return v;
  }
  return nullptr;
}

}  // namespace

std::string LocaleCodeset() {
  // A name that says UTF-8 is a UTF-8 locale when it is installed, and taken as one when it is
  // not: the locale's files are not worth loading at every start to hear the same.
  const char* name = CharacterTypeLocaleName();
  if (name != nullptr && HasUtf8Name(name)) return "UTF-8";
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    codeset = nl_langinfo(CODESET);
  } else {
    // A locale that is named but not installed, and whose name does not say UTF-8.
    codeset = "ANSI_X3.4-1968";
  }
  // The rest of the program works in the C locale: its bytes are code page 437.
  std::setlocale(LC_CTYPE, saved.c_str());
  return codeset;
}

TerminfoEntry ReadTerminfo(const char* term) {
  TerminfoEntry e;
  if (term == nullptr || *term == 0) return e;
  e.name = term;
  int err = 0;
  if (setupterm(const_cast<char*>(term), STDOUT_FILENO, &err) != 0) return e;  // ERR
  e.found = true;
  // The flag and the number through their variables: looked up by name, the first of them
  // would have the library build its table of all names first.
  e.bce = back_color_erase > 0;
  e.colors = max_colors;
  if (e.colors < 0) e.colors = -1;
  e.smcup = StringCap("smcup");
  e.cursorShape = StringCap("Ss");
  e.kmous = StringCap("kmous");
  e.xm = StringCap("XM");
  e.acsc = StringCap("acsc");
  e.smacs = StringCap("smacs");
  e.rmacs = StringCap("rmacs");
  e.enacs = StringCap("enacs");
  del_curterm(cur_term);
  return e;
}

TerminalCaps CapsFor(const TerminfoEntry& entry, const std::string& codeset, bool monoWanted) {
  TerminalCaps caps;
  if (codeset == "UTF-8") {
    caps.charset = Charset::kUtf8;
  } else if (codeset == "ISO-8859-1") {
    caps.charset = Charset::kLatin1;
  } else {
    caps.charset = Charset::kAscii;
  }
  if (entry.found) {
    caps.backColourErase = entry.bce;
    caps.colours = entry.colors >= 16 ? ColourModel::kSixteen
                   : entry.colors >= 8 ? ColourModel::kEight
                                       : ColourModel::kMono;
    caps.alternateScreen = !entry.smcup.empty();
    caps.cursorShape = !entry.cursorShape.empty() || KnownCursorShapes(entry.name);
    caps.mouse = !entry.kmous.empty() || !entry.xm.empty();
    // Sequences of sane length only: the give-back sequence is kept in a fixed buffer for the
    // signal handlers, and must not be cut.
    const auto sane = [](const std::string& seq) { return seq.size() <= 32; };
    if (caps.charset != Charset::kUtf8 && !entry.smacs.empty() && !entry.rmacs.empty() &&
        sane(entry.smacs) && sane(entry.rmacs) && sane(entry.enacs)) {
      for (std::size_t i = 0; i + 1 < entry.acsc.size(); i += 2) {
        const auto vt = static_cast<unsigned char>(entry.acsc[i]);
        const auto shown = static_cast<unsigned char>(entry.acsc[i + 1]);
        // Only printable characters: anything else would reach the terminal as a control.
        if (vt < 128 && shown >= 0x20 && shown < 0x7F) caps.lineDrawing[vt] = static_cast<char>(shown);
      }
      caps.enterLineDrawing = WithoutPadding(entry.smacs);
      caps.exitLineDrawing = WithoutPadding(entry.rmacs);
      caps.enableLineDrawing = WithoutPadding(entry.enacs);
    }
  }
  if (monoWanted) caps.colours = ColourModel::kMono;
  // Erasing paints a colour, never an attribute: without colours every blank is written.
  if (caps.colours == ColourModel::kMono) caps.backColourErase = false;
  return caps;
}

bool GnuScreenWindow(const char* term, const char* sty) {
  return term != nullptr && std::strncmp(term, "screen", 6) == 0 && sty != nullptr && *sty != 0;
}

const TerminalCaps& TerminalCapabilities() {
  if (!chosen) {
    const char* video = std::getenv("VB_VIDEO");
    const bool mono = video != nullptr && ::strcasecmp(video, "mono") == 0;
    const char* term = std::getenv("TERM");
    chosen = CapsFor(ReadTerminfo(term), LocaleCodeset(), mono);
    if (GnuScreenWindow(term, std::getenv("STY"))) chosen->mouse = false;
  }
  return *chosen;
}

std::string TakeOverSequence(const TerminalCaps& caps) {
  std::string s = caps.alternateScreen ? "\x1b[?1049h\x1b[?7l" : "\x1b[?7l";
  if (caps.HasLineDrawing()) s += caps.enableLineDrawing;
  return s;
}

std::string GiveBackSequence(const TerminalCaps& caps) {
  std::string s = caps.HasLineDrawing() ? caps.exitLineDrawing : "";
  s += caps.cursorShape ? "\x1b[0m\x1b[0 q" : "\x1b[0m";
  s += "\x1b[?25h\x1b[?7h";
  // 999 stands for the last line, which a cursor move does not pass.
  s += caps.alternateScreen ? "\x1b[?1049l" : "\x1b[2J\x1b[999;1H";
  return s;
}

bool MonochromeScreenWanted() {
  const char* video = std::getenv("VB_VIDEO");
  if (video != nullptr && ::strcasecmp(video, "mono") == 0) return true;
  if (!chosen && ::isatty(0) != 1) return false;
  return TerminalCapabilities().colours == ColourModel::kMono;
}

}  // namespace platform
