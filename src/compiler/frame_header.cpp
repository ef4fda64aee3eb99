// The frame header and the command area: frame links, field mark, frame kind, replace mode,
// the DATA and HELP lists, and the hand-over to the WINDOW, COLORS and FIELDS sections.
#include <cstring>

#include "compiler/compiler.h"
#include "compiler/compiler_state.h"
#include "text/strings.h"

namespace compiler {

namespace {

bool HasRun(char c) {
  text::CharsView line = CurrentLine();
  std::size_t len = line.Len();
  std::size_t run = 0;
  for (std::size_t i = 0; i < len; ++i) {
    run = line[i] == c ? run + 1 : 0;
    if (run == 20) return true;
  }
  return false;
}

// From the current line on, the first line with twenty "=" in a row becomes the current line.
// Either way the next read starts on the line after the current one.
bool FindSeparator() {
  std::uint16_t savedLine = frame.lineNo;
  char saved[kLineCapacity];
  std::memcpy(saved, CurrentLine().data, kLineCapacity);
  for (;;) {
    if (frame.lineNo > 0 && HasRun('=')) {
      frame.pos = kLineCapacity;
      return true;
    }
    if (frame.lineNo >= frame.lineCount) break;
    ++frame.lineNo;
    LoadLine(frame.lines, frame.lineNo);
  }
  frame.lineNo = savedLine;
  std::memcpy(CurrentLine().data, saved, kLineCapacity);
  frame.pos = kLineCapacity;
  return false;
}

bool ReadFrameName(text::CharsRef frameName) {
  GetToken(frame.lines, frame.lineNo, frame.pos, frame.token, frame.delim);
  if (frame.delim != kEndOfLine || frame.token[0] == 0) {
    return Fail("Frame name incorrect or missing; must have ':' in col 0");
  }
  // A longer name is cut to the length of a frame name whatever room the caller has.
  CopyText(frame.token, frameName);
  if (frameName.cap > kFrameNameLength) frameName[kFrameNameLength] = 0;
  return true;
}

bool ReadFieldMark() {
  if (frame.delim != ':') return false;
  GetToken(frame.lines, frame.lineNo, frame.pos, frame.token, frame.delim);
  std::size_t len = text::CharsView(frame.token).Len();
  if (len == 1) {
    run.fieldMark = frame.token[0];
    return true;
  }
  // The end of the source is no character: it would leave every later frame of the run
  // without a usable field mark.
  if (len == 0 && frame.delim != ' ' && frame.delim != kEndOfLine && frame.delim != kEndOfSource) {
    // Any delimiter character, "#" or "^" say, can be the field mark.
    run.fieldMark = frame.delim;
    ReadDelimiter(frame.delim);
    return true;
  }
  return false;
}

// A ":{" ... "}" block of whole lines; "}" ends the last line or stands in column 0.
bool ReadTextList(lists::List list) {
  if (!OpenSection()) return false;
  for (;;) {
    if (frame.lineNo >= frame.lineCount) return Fail("Command sections must end with \"}\"");
    ++frame.lineNo;
    LoadLine(frame.lines, frame.lineNo);
    text::CharsRef line = CurrentLine();
    if (line[0] == '}') break;
    char stored[kLineCapacity + 1] = {};
    std::memcpy(stored, line.data, line.Len());
    text::StripTrailing(' ', stored);
    std::size_t len = text::CharsView(stored).Len();
    bool last = len > 0 && stored[len - 1] == '}';
    if (last) stored[len - 1] = 0;
    lists::Insert(stored, lists::kString, list, 0xFFFF);
    if (last) break;
  }
  frame.pos = kLineCapacity;
  return true;
}

// A help list of one or two lines whose first line is a single word names the help frame.
void ApplyHelpFrameRule() {
  std::uint16_t n = lists::ListLength(frame.helpText);
  if (n < 1 || n > 2) return;
  char first[kLineCapacity + 1] = {};
  std::int16_t kind = 0;
  lists::GetElmt(frame.helpText, 1, first, kind);
  text::CompressBlanks(first);
  text::RemoveChar('}', first);
  std::size_t len = text::CharsView(first).Len();
  if (len > kFrameNameLength || std::memchr(first, ' ', len) != nullptr) return;
  text::Assign(first, frame.helpFrame);
  lists::Delete(frame.helpText, 1, 1);
}

bool Is(text::CharsView keyword) { return text::Equal(frame.token, keyword); }

}  // namespace

bool CompileFrameCommands(text::CharsRef frameName) {
  frame.replace = false;
  GetTokenUpper(frame.token, frame.delim);
  if (CurrentLine()[0] == ':' && frame.token[0] == 0) {
    if (!ReadFrameName(frameName)) return false;
    if (!FindSeparator()) return true;  // no command area: everything after is frame text
  } else {
    if (frameName.cap > 0) frameName[0] = 0;
    if (!FindSeparator()) return Fail("Frame must start with either ==== or frame name");
  }

  static const char* const kLinkKeywords[kLinkCount] = {"FRAMEABOVE", "FRAMEBELOW", "FRAMELEFT",
                                                        "FRAMERIGHT"};
  for (;;) {
    GetKeyword(frame.token, frame.delim);
    bool isLink = false;
    for (std::size_t i = 0; i < kLinkCount; ++i) {
      if (text::Equal(frame.token, text::CharsView(kLinkKeywords[i], std::strlen(kLinkKeywords[i])))) {
        if (!ReadLinkName(frame.links[i])) {
          return Fail("Invalid designation of Frame Above, Below, Left, or Right");
        }
        isLink = true;
      }
    }
    if (isLink) continue;
    if (Is("PARENTFRAME")) {
      if (!ReadLinkName(frame.parentFrame)) return Fail("Bad Parent Frame");
    } else if (Is("NORMALNEXT")) {
      if (!ReadLinkName(frame.nextFrame)) return Fail("normal next frame name is missing");
    } else if (Is("FIELDMARK")) {
      if (!ReadFieldMark()) return Fail("Bad FieldMark");
    } else if (Is("WINDOW")) {
      if (!CompileWindowSection()) return false;
    } else if (Is("DATA")) {
      if (!ReadTextList(frame.data)) {
        return frame.failed ? false : Fail("data list is missing or format is invalid");
      }
    } else if (Is("HELP")) {
      if (!ReadTextList(frame.helpText)) {
        return frame.failed ? false : Fail("help list is missing or format is invalid");
      }
      ApplyHelpFrameRule();
    } else if (Is("COLORS")) {
      if (!CompileColorSection()) return false;
    } else if (Is("FIELDS")) {
      if (!CompileFieldSection()) return false;
    } else if (HasRun('-')) {
      if (frameName.Len() == 0) {
        return FailWithoutLine("Frame name incorrect or missing; must have ':' in col 0");
      }
      return true;
    } else if (CurrentLine()[0] == ':' && frame.token[0] == 0) {
      if (!ReadFrameName(frameName)) return false;
    } else if (Is("HITANYKEY")) {
      frame.kind = format::FrameKind::kHitAnyKey;
    } else if (Is("DISPLAYONLY")) {
      frame.kind = format::FrameKind::kDisplayOnly;
    } else if (Is("INPUTSCREEN")) {
      frame.kind = format::FrameKind::kInput;
    } else if (Is("REPLACE")) {
      frame.replace = true;
    } else {
      return Fail("unrecognized command");
    }
  }
}

}  // namespace compiler
