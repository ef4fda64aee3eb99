// The WINDOW section (position, boxes, caption, heading, overlay) and the COLORS section
// (role colours and the colour codes of frame text).
#include <cstring>

#include "compiler/compiler_state.h"
#include "text/codec.h"
#include "text/strings.h"

namespace compiler {

// Copied whole by SetBox, so each table has to fill exactly kBoxLength bytes; the last one listed
// is the terminating 0.
const char kSingleBox[window::kBoxLength] = {'\xDA', '\xC4', '\xBF', '\xB3', '\xB3',
                                             '\xC0', '\xC4', '\xD9', 0};
const char kDoubleBox[window::kBoxLength] = {'\xC9', '\xCD', '\xBB', '\xBA', '\xBA',
                                             '\xC8', '\xCD', '\xBC', 0};
// All bytes are zero, so SetBox with this table wipes the box that was set before.
const char kNoBox[window::kBoxLength] = {};

namespace {

// The index is the colour number that ReadColourValue returns, so BROWN gives 6 and YELLOW gives
// 14. Reordering the names would change the meaning of existing sources.
constexpr const char* kColourNames[16] = {
    "BLACK",    "BLUE",      "GREEN",      "CYAN",      "RED",  "MAGENTA",      "BROWN",  "LIGHTGREY",
    "DARKGREY", "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN", "PINK", "LIGHTMAGENTA", "YELLOW", "BRIGHTWHITE"};

// CompileColorSection casts the index found here to Role, so the names must stay in the order of
// that enumeration.
constexpr const char* kRoleNames[kRoleCount] = {"POINTERBAR", "SELECTEDTEXT", "NORMALTEXT",
                                                "BORDER",     "MESSAGES",     "PROMPTS"};

struct AttributeName {
  const char* name;
  std::uint8_t code;
};
// The code is stored with the name because two spellings share code 2, which makes the index
// useless as a code from the fourth entry on.
constexpr AttributeName kAttributeNames[] = {{"PLAIN", 0},    {"BOLD", 1},        {"UNDERSCORED", 2},
                                             {"UNDERLINED", 2}, {"BLINKING", 3}, {"REVERSEVIDEO", 4}};

bool TokenIs(const char* word) {
  return text::Equal(frame.token, text::CharsView(word, std::strlen(word)));
}

bool Is(text::CharsView keyword) { return text::Equal(frame.token, keyword); }

void SetBox(char (&box)[window::kBoxLength], const char (&from)[window::kBoxLength]) {
  std::memcpy(box, from, window::kBoxLength);
}

// ENTRYBOX and EXITBOX: the next token gives the nine box characters.
void ReadBox(char (&box)[window::kBoxLength]) {
  // With nothing left on the line after the keyword the box is cleared; reading a token here would
  // take it from a later line.
  if (frame.delim == kEndOfLine) {
    SetBox(box, kNoBox);
    return;
  }
  GetTokenUpper(frame.token, frame.delim);
  CopyText(frame.token, box);
}

// Reads ": (left, top, right, bottom)". ReadCoordinate turns the 1-based numbers of the source
// into 0-based ones, so (1, 1, 80, 25) is stored as 0, 0, 79, 24, and a 0 in the source fails.
bool ReadPosition() {
  if (frame.delim != ':') return Fail("colon after position or heading key word is missing");
  constexpr const char* kBad = "Either numbers or separators are invalid, check format";
  GetTokenUpper(frame.token, frame.delim);
  if (frame.delim != '(') return Fail(text::CharsView(kBad, std::strlen(kBad)));
  std::uint16_t c[4] = {};
  // The delimiter after each number is checked as well, so three numbers fail at the early ")" and
  // five fail at the comma after the fourth.
  const char expected[4] = {',', ',', ',', ')'};
  for (int i = 0; i < 4; ++i) {
    if (!ReadCoordinate(c[i]) || frame.delim != expected[i]) {
      return Fail(text::CharsView(kBad, std::strlen(kBad)));
    }
  }
  frame.left = c[0];
  frame.top = c[1];
  frame.right = c[2];
  frame.bottom = c[3];
  // Only a reversed pair is refused. Equal coordinates pass, which allows a window one column wide
  // or one row high.
  if (c[0] > c[2] || c[1] > c[3]) {
    return Fail("Upper left corner is not above and left of the lower right");
  }
  return true;
}

// Tries the token as a number first and as a colour name only if it is none. A number above 15
// therefore fails at once, and value is written only on success.
bool ReadColourValue(std::uint8_t& value) {
  std::uint16_t n = 0;
  if (text::TextToCard(frame.token, 0, n)) {
    if (n > 15) return Fail("Colors must be valid name or number < 16:");
    value = static_cast<std::uint8_t>(n);
    return true;
  }
  for (std::uint8_t i = 0; i < 16; ++i) {
    if (TokenIs(kColourNames[i])) {
      value = i;
      return true;
    }
  }
  return Fail("Colors must be valid name or number < 16:");
}

// "(foreground, background) attribute". hasAttribute is false when the attribute word was
// left out; an attribute word that reads as empty gives the no-attribute value 5.
bool ReadColourStatement(Colour& colour, bool& hasAttribute) {
  auto bad = [] { return Fail("Color statements must be of form := (number, number) attribute"); };
  GetTokenUpper(frame.token, frame.delim);
  // Nothing but the bracket may follow the "=": a word before "(" makes the token non-empty and is
  // refused.
  if (frame.token[0] != 0 || frame.delim != '(') return bad();
  GetTokenUpper(frame.token, frame.delim);
  if (frame.delim != ',') return bad();
  // ReadColourValue has already reported its own message, so the failure is passed on without
  // calling bad().
  if (!ReadColourValue(colour.foreground)) return false;
  GetTokenUpper(frame.token, frame.delim);
  if (frame.delim != ')') return bad();
  if (!ReadColourValue(colour.background)) return false;
  // ReadDelimiter leaves a non-delimiter unread, so an attribute word is still there for
  // GetKeyword below.
  ReadDelimiter(frame.delim);
  hasAttribute = false;
  if (frame.delim == kEndOfLine) return true;
  GetKeyword(frame.token, frame.delim);
  // The attribute word has to be the last thing on its line; any other delimiter after it is
  // refused.
  if (frame.delim != kEndOfLine) return bad();
  if (frame.token[0] == 0) {
    colour.attribute = kNoAttribute;
    hasAttribute = true;
    return true;
  }
  for (const AttributeName& a : kAttributeNames) {
    if (TokenIs(a.name)) {
      colour.attribute = a.code;
      hasAttribute = true;
      return true;
    }
  }
  return bad();
}

bool ReadRole(Role role) {
  // Starting from the role's present colour matters because ReadColourStatement leaves the
  // attribute untouched when the word is omitted. Working on a copy keeps the role unchanged if
  // the statement fails.
  Colour c = run.roles[role];
  bool hasAttribute = false;
  if (!ReadColourStatement(c, hasAttribute)) return false;
  // An omitted attribute word keeps the role's attribute.
  run.roles[role] = c;
  // NORMALTEXT also sets the base colour. A no-attribute value is stored in the role but not
  // passed on, so the base keeps the attribute it had.
  if (role == kNormalText) {
    run.base.foreground = c.foreground;
    run.base.background = c.background;
    if (c.attribute != kNoAttribute) run.base.attribute = c.attribute;
  }
  return true;
}

// Sets the colours of one code character. run.codes and run.codeColours run in parallel: the
// position of the character in the first is the index of its colours in the second. A known code
// is recoloured in place, a new one is appended while there is room.
bool ReadColourCode(char code) {
  std::size_t count = text::CharsView(run.codes).Len();
  std::size_t i = 0;
  while (i < count && run.codes[i] != code) ++i;
  if (i == count && count < kCodeCapacity) {
    run.codes[count] = code;
    // A full table has no terminating 0; its length is then bounded by the capacity alone.
    if (count + 1 < kCodeCapacity) run.codes[count + 1] = 0;
    // A new code takes the attribute NORMALTEXT has at this moment. A NORMALTEXT statement further
    // down does not change it, so the order of statements counts.
    run.codeColours[i].attribute = run.roles[kNormalText].attribute;
  }
  Colour c;
  bool hasAttribute = false;
  if (!ReadColourStatement(c, hasAttribute)) return false;
  if (i == kCodeCapacity) return true;  // no room for another code: the statement is only checked
  run.codeColours[i].foreground = c.foreground;
  run.codeColours[i].background = c.background;
  // Unlike in ReadRole, c does not start from the stored colours, so its attribute may be used
  // only when the statement gave one.
  if (hasAttribute && c.attribute != kNoAttribute) run.codeColours[i].attribute = c.attribute;
  return true;
}

}  // namespace

// Handles one keyword per pass. The helpers leave the last delimiter they read in frame.delim, and
// "}" there ends the loop. Keywords apply in source order, so a later one overrides an earlier
// one: DOUBLEBOX followed by EXITBOX replaces only the exit box.
bool CompileWindowSection() {
  if (!OpenSection()) return Fail("Command sections must start with \":{\"");
  do {
    GetKeyword(frame.token, frame.delim);
    if (Is("POSITION")) {
      if (!ReadPosition()) return false;
    } else if (Is("NOBOX")) {
      SetBox(frame.entryBox, kNoBox);
      SetBox(frame.exitBox, kNoBox);
    } else if (Is("SINGLEBOX")) {
      SetBox(frame.entryBox, kSingleBox);
      SetBox(frame.exitBox, kSingleBox);
    } else if (Is("DOUBLEBOX")) {
      SetBox(frame.entryBox, kDoubleBox);
      SetBox(frame.exitBox, kSingleBox);
    } else if (Is("ENTRYBOX")) {
      ReadBox(frame.entryBox);
    } else if (Is("EXITBOX")) {
      ReadBox(frame.exitBox);
    } else if (Is("CAPTION")) {
      if (frame.delim == kEndOfLine) {
        frame.caption[0] = 0;
      } else {
        // GetToken rather than GetTokenUpper, because a caption keeps its case.
        GetToken(frame.lines, frame.lineNo, frame.pos, frame.token, frame.delim);
        CopyText(frame.token, frame.caption);
      }
    } else if (Is("OVERLAY")) {
      frame.clearFirst = false;
    } else if (Is("CLEARFIRST")) {
      frame.clearFirst = true;
    } else if (Is("HEADINGLINE") || Is("HEADING")) {
      if (frame.delim != ':') return Fail("colon after position or heading key word is missing");
      // The heading number is read as a plain cardinal, not through ReadCoordinate, so it does not
      // get the shift to 0-based that positions get.
      if (!ReadCardinal(frame.heading)) {
        return Fail("Either numbers or separators are invalid, check format");
      }
    } else if (frame.token[0] == 0) {
      // An empty token is normal before "}" or between keywords. At the end of the source it must
      // fail, since no "}" can come any more to end the loop.
      if (frame.delim == kEndOfSource) return Fail("Command sections must end with \"}\"");
    } else {
      return Fail("Invalid keyword in windows subsection command");
    }
  } while (frame.delim != '}');
  return true;
}

bool CompileColorSection() {
  if (!OpenSection()) return Fail("Command sections must start with \":{\"");
  do {
    GetKeyword(frame.token, frame.delim);
    // The end of the source is an unclosed section, not a statement without its "=".
    if (frame.token[0] == 0 && frame.delim == kEndOfSource) {
      return Fail("Command sections must end with \"}\"");
    }
    // "}" is let through because the closing brace arrives here as the delimiter of an empty
    // token.
    if (frame.delim != '=' && frame.delim != ' ' && frame.delim != '}') {
      return Fail("Designate colors with \"=\"");
    }
    int role = -1;
    for (int r = 0; r < kRoleCount; ++r) {
      if (TokenIs(kRoleNames[r])) role = r;
    }
    std::size_t len = text::CharsView(frame.token).Len();
    if (role >= 0) {
      if (!ReadRole(static_cast<Role>(role))) return false;
    } else if (len == 1) {
      // A token of one character that is no role name is itself the colour code being defined.
      if (!ReadColourCode(frame.token[0])) return false;
    } else if (len == 0) {
      // An empty statement: nothing to do.
    } else {
      return Fail("Color statements must be of form := (number, number) attribute");
    }
  } while (frame.delim != '}');
  return true;
}

void InitColours() {
  run.roles[kNormalText] = {7, 1, 0};
  run.roles[kBorder] = {11, 1, 0};
  run.roles[kSelectedText] = {13, 1, 1};
  run.roles[kPointerBar] = {0, 4, 4};
  run.roles[kMessages] = {0, 6, 0};
  run.roles[kPrompts] = {0, 3, 4};
  // Copies the NORMALTEXT role, so it must follow the assignment of that role above.
  run.base = run.roles[kNormalText];
  // Clearing the whole table first leaves a 0 behind the four codes set below, which is where
  // ReadColourCode finds the end of the list and appends.
  std::memset(run.codes, 0, sizeof run.codes);
  const char codes[] = {'\xF7', '\x17', '\xE1', '\xEA'};
  const Colour colours[] = {{7, 8, 3}, {1, 0, 2}, {15, 0, 1}, {0, 7, 4}};
  // Codes and colours are paired by index. A source statement for one of these four characters
  // changes its entry instead of adding a second one.
  for (std::size_t i = 0; i < 4; ++i) {
    run.codes[i] = codes[i];
    run.codeColours[i] = colours[i];
  }
}

}  // namespace compiler
