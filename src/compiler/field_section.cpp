// The FIELDS section: one 65-byte field record per declaration, with the prompt and editor
// lists that declarations add to.
#include <cstring>

#include "compiler/compiler_state.h"
#include "text/codec.h"
#include "text/strings.h"

namespace compiler {

namespace {

constexpr const char* kBadNumbers = "Either numbers or separators are invalid, check format";
constexpr const char* kNoRange = "Max and min acceptable values in brackets are missing";
constexpr const char* kNoEditorLines = "number of lines for the editor field is missing";

bool FailWith(const char* message) { return Fail(text::CharsView(message, std::strlen(message))); }

bool TokenIs(const char* word) {
  return text::Equal(frame.token, text::CharsView(word, std::strlen(word)));
}

// Bytes start as zero, so a part that a declaration does not set reads as 0. Words and longs are
// stored low byte first.
struct Record {
  unsigned char b[field::kSize] = {};
  void Word(std::size_t at, std::uint16_t w) {
    b[at] = static_cast<unsigned char>(w & 0xFF);
    b[at + 1] = static_cast<unsigned char>(w >> 8);
  }
  void Long(std::size_t at, std::int32_t v) {
    // The unsigned copy makes the shifts well defined for a negative bound: -2 is stored as FE FF
    // FF FF.
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(u >> (8 * i));
  }
  void Real(std::size_t at, double x) { std::memcpy(b + at, &x, sizeof x); }
  void Text(std::size_t at, std::size_t cap, text::CharsView s) {
    CopyText(s, text::CharsRef(reinterpret_cast<char*>(b + at), cap));
  }
};

// The open group of choices: its size and the place of the next choice; 0 = no group.
struct Group {
  std::uint16_t size = 0;
  std::uint16_t place = 0;
};

// One bound: a "-" read as its own token is put in front; for a REAL bound a "." followed by
// a digit belongs to the number as its fraction.
void ReadBound(bool real, char (&number)[kTokenCapacity]) {
  // For "-5" the first read gives an empty token with "-" as delimiter and the second gives "5",
  // which join to "-5".
  GetTokenUpper(frame.token, frame.delim);
  number[0] = 0;
  if (frame.token[0] == 0 && frame.delim == '-') {
    number[0] = '-';
    number[1] = 0;
    GetTokenUpper(frame.token, frame.delim);
  }
  text::Append(number, frame.token);
  text::CharsView line = CurrentLine();
  // frame.pos stands just after the delimiter, so this peek tells a fraction from a range. In
  // "0.5..1" the "." is followed by "5" and the number becomes "0.5"; in "1..5" it is followed by
  // another ".", and the number stays "1".
  char next = line[frame.pos];
  if (real && frame.delim == '.' && frame.token[0] != 0 && next >= '0' && next <= '9') {
    text::Append(number, ".");
    GetTokenUpper(frame.token, frame.delim);
    text::Append(number, frame.token);
  }
}

bool ReadRange(bool real, Record& r) {
  // The "[" must already be the delimiter read with the type word, as in "INTEGER[1..10]".
  if (frame.delim != '[') return FailWith(kNoRange);
  char number[kTokenCapacity];
  ReadBound(real, number);
  // ReadBound took the first "." of ".." as the delimiter, so the second is checked and stepped
  // over here. Another single separator needs no step: "[1-10]" gives 1 and 10, the "-" being used
  // up as the delimiter of the first bound.
  if (frame.delim == '.') {
    if (text::CharsView(CurrentLine())[frame.pos] != '.') return FailWith(kBadNumbers);
    ++frame.pos;
  }
  std::int32_t minLong = 0, maxLong = 0;
  double minReal = 0, maxReal = 0;
  if (real ? !text::TextToReal(number, 0, minReal) : !text::TextToLong(number, 0, minLong)) {
    return FailWith(kBadNumbers);
  }
  ReadBound(real, number);
  if (real) {
    if (!text::TextToReal(number, 0, maxReal) || frame.delim != ']') return FailWith(kBadNumbers);
    r.Real(field::kRealMax, maxReal);
    r.Real(field::kRealMin, minReal);
  } else {
    if (!text::TextToLong(number, 0, maxLong)) {
      if (frame.delim == ']') return FailWith(kNoRange);
      maxLong = 0;
    }
    r.Long(field::kIntMax, maxLong);
    r.Long(field::kIntMin, minLong);
  }
  // Moves from "]" to what follows it, so that ReadSubcommands sees a "}" standing there as the
  // end of the section.
  ReadDelimiter(frame.delim);
  return true;
}

bool ReadEditor(Record& r) {
  std::uint16_t n = 0;
  GetTokenUpper(frame.token, frame.delim);
  // The count must be parted from the next word by blanks alone: "5 LINES" passes, while "5,
  // LINES" leaves "," as the delimiter and fails.
  if (!text::TextToCard(frame.token, 0, n) || frame.delim != ' ') return FailWith(kNoEditorLines);
  GetTokenUpper(frame.token, frame.delim);
  if (!TokenIs("LINES") && !TokenIs("LINE")) return FailWith(kNoEditorLines);
  // This is a count of lines for now. CloseSegment in the frame text turns it into the bottom row
  // once the field's row is known.
  r.Word(field::kLines, n);
  r.Word(field::kEditorState, 0);
  r.Word(field::kEditorState + 2, 1);
  r.Word(field::kEditorState + 4, 1);
  lists::List editorText = 0;
  // Each editor field gets its own empty list, whose handle becomes an element of frame.editors.
  // The record keeps the number of that element, counted from 1, which is the list's length after
  // the insert.
  lists::NewList(editorText);
  lists::InsertBlock(&editorText, sizeof editorText, lists::kSubList, frame.editors, 0xFFFF);
  r.Word(field::kEditorText, lists::ListLength(frame.editors));
  return true;
}

// The words after the type on the declaration's line.
bool ReadSubcommands(Record& r) {
  bool prompt = false;
  bool editor = r.b[field::kType] == 'E';
  if (frame.delim != '}') {
    do {
      // GetToken would load the next line when this one is used up and take the next declaration
      // for a subcommand, so the end of the line is looked for first.
      ReadDelimiter(frame.delim);
      if (frame.delim == kEndOfLine) break;
      GetTokenUpper(frame.token, frame.delim);
      // A word that matches none of these is passed over without an error. READONLY and MAXLINES
      // count for editor fields alone.
      if (TokenIs("REQUIRED")) {
        r.b[field::kRequired] = 1;
      } else if (TokenIs("PROMPT")) {
        prompt = true;
      } else if (TokenIs("HELP")) {
        // The name has to be on the same line, since GetToken would otherwise fetch it from the
        // next one. It is read without upper-casing, so its case is kept.
        if (frame.delim == kEndOfLine) return FailWith("frame name for help is missing");
        GetToken(frame.lines, frame.lineNo, frame.pos, frame.token, frame.delim);
        r.Text(field::kHelpFrame, field::kHelpFrameLength, frame.token);
      } else if (editor && TokenIs("READONLY")) {
        r.b[field::kReadOnly] = 1;
      } else if (editor && TokenIs("MAXLINES")) {
        std::uint16_t n = 0;
        if (!ReadCardinal(n)) {
          r.Word(field::kMaxLines, 0);
          return FailWith(kNoEditorLines);
        }
        r.Word(field::kMaxLines, n);
      }
    } while (frame.delim != kEndOfLine && frame.delim != '}' && frame.delim != kEndOfSource);
  }
  // Handled after the loop because loading the prompt line replaces the current line; words after
  // PROMPT are still read that way. The prompt line may not be the last line of the source.
  if (prompt) {
    if (frame.delim == '}' || frame.lineNo + 1 >= frame.lineCount) {
      return FailWith("prompt text is missing");
    }
    ++frame.lineNo;
    LoadLine(frame.lines, frame.lineNo);
    lists::Insert(CurrentLine(), lists::kString, frame.prompts, 0xFFFF);
    // Prompts are numbered from 1, so 0 in the record means that the field has none.
    r.Word(field::kPrompt, lists::ListLength(frame.prompts));
    // The whole line was the prompt, so the position goes to its end and the next read starts on
    // the following line.
    frame.pos = static_cast<std::uint16_t>(CurrentLine().Len());
  }
  return true;
}

// kGroup means that the declaration only set up the group and no record is to be stored. With
// kFailed the error has already been set.
enum class Declared { kRecord, kGroup, kFailed };

Declared ReadType(Record& r, Group& group, std::uint16_t selector) {
  GetTokenUpper(frame.token, frame.delim);
  if (TokenIs("STRING")) {
    r.b[field::kType] = 'S';
  } else if (TokenIs("GOTO")) {
    r.b[field::kType] = 'J';
    r.Word(field::kSelector, selector);
    GetToken(frame.lines, frame.lineNo, frame.pos, frame.token, frame.delim);
    r.Text(field::kTarget, field::kTargetLength, frame.token);
  } else if (TokenIs("INTEGER") || TokenIs("REAL")) {
    // Kept in a variable because ReadRange overwrites frame.token.
    bool real = TokenIs("REAL");
    r.b[field::kType] = real ? 'R' : 'I';
    if (!ReadRange(real, r)) return Declared::kFailed;
  } else if (TokenIs("GROUP")) {
    std::uint16_t n = 0;
    if (!ReadCardinal(n) || n == 0) {
      FailWith(kBadNumbers);
      return Declared::kFailed;
    }
    // "GROUP 3" lets the next three CHOICE fields take places 1, 2 and 3.
    group.size = n;
    group.place = 1;
    return Declared::kGroup;
  } else if (TokenIs("CHOICE")) {
    if (group.size == 0) {
      FailWith("Choice fields must be inside groups");
      return Declared::kFailed;
    }
    r.b[field::kType] = 'C';
    r.Word(field::kSelector, selector);
    r.Word(field::kGroupSize, group.size);
    r.Word(field::kPlace, group.place);
    // The first choice of a group starts out selected.
    r.b[field::kSelected] = group.place == 1 ? 1 : 0;
    // After the last place the group is closed: with size 3, the third choice moves the place to 4
    // and resets it, so a fourth CHOICE fails until another GROUP is declared.
    if (++group.place > group.size) group = Group{};
  } else if (TokenIs("EDITOR")) {
    r.b[field::kType] = 'E';
    if (!ReadEditor(r)) return Declared::kFailed;
  } else if (TokenIs("DISPLAY") || TokenIs("DISPLAYONLY")) {
    r.b[field::kType] = 'D';
  } else if (frame.token[0] == 0) {
    if (frame.delim == kEndOfSource) {
      FailWith("Command sections must end with \"}\"");
      return Declared::kFailed;
    }
  } else {
    FailWith("invalid field type or keyword");
    return Declared::kFailed;
  }
  return Declared::kRecord;
}

}  // namespace

bool CompileFieldSection() {
  if (!OpenSection()) return Fail("Command sections must start with \":{\"");
  Group group;
  do {
    // A fresh record for each declaration keeps bytes of the previous one out.
    Record r;
    GetTokenUpper(frame.token, frame.delim);
    if (frame.token[0] != 0 || frame.delim != '(') {
      if (frame.delim == '}') return true;
      if (frame.delim == kEndOfSource) return FailWith("Command sections must end with \"}\"");
      return FailWith("Field subcommands must start with \"(\"");
    }
    GetToken(frame.lines, frame.lineNo, frame.pos, frame.token, frame.delim);
    std::uint16_t selector = 0;
    // A single character stands for its own code, so "(5)" gives 53, not 5. Two or more characters
    // are read as a number: "(13)" gives 13. An empty "()" gives 0.
    if (text::CharsView(frame.token).Len() <= 1 && frame.delim == ')') {
      selector = static_cast<unsigned char>(frame.token[0]);
    } else if (!text::TextToCard(frame.token, 0, selector)) {
      return FailWith("field selector must be a single character");
    }
    GetTokenUpper(frame.token, frame.delim);
    // GetToken stops at the closing quote, which then is the delimiter. An empty name therefore
    // passes, while a name in double quotes or none fails here.
    if (frame.delim != '\'') return FailWith("field name (may be null) in quotes must be supplied");
    r.Text(field::kName, field::kNameLength, frame.token);
    Declared d = ReadType(r, group, selector);
    if (d == Declared::kFailed) return false;
    if (d == Declared::kRecord) {
      if (!ReadSubcommands(r)) return false;
      // The order of the records matters: the nth opening field mark in the frame text belongs to
      // the nth record.
      lists::InsertBlock(r.b, field::kSize, kRecordKind, frame.fields, 0xFFFF);
    }
  } while (frame.delim != '}');
  return true;
}

}  // namespace compiler
