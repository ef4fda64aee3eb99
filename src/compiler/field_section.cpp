// The FIELDS section: one field record per declaration, with the prompt and editor lists that
// declarations add to, and the warnings a declaration is worth.
#include <cstring>
#include <string>

#include "compiler/compiler_state.h"
#include "frames/field_kinds.h"
#include "text/codec.h"
#include "text/strings.h"

namespace compiler {

namespace {

constexpr const char* kBadNumbers = "Either numbers or separators are invalid, check format";
constexpr const char* kNoRange = "Max and min acceptable values in brackets are missing";
constexpr const char* kNoEditorLines = "number of lines for the editor field is missing";

bool FailWith(const char* message) { return Fail(text::CharsView(message, std::strlen(message))); }

// Compares the whole token, and word must be upper case, so the token has to come from
// GetTokenUpper.
bool TokenIs(const char* word) {
  return text::Equal(frame.token, text::CharsView(word, std::strlen(word)));
}

using format::FieldKind;
using Record = format::FieldRecord;

template <std::size_t N>
void SetText(char (&dst)[N], text::CharsView s) {
  CopyText(s, text::CharsRef(dst, N));
}

// A name of full length has no terminator in the record, so the view's bounded length decides
// where it ends.
std::string StoredName(const Record& r) {
  return std::string(r.name, text::CharsView(r.name).Len());
}

// Does the field's range take no value?
bool EmptyRange(const Record& r) {
  // Only number fields have bounds. Equal bounds are no empty range: 5..5 still takes 5, while
  // 5..1 takes nothing.
  if (!frames::IsNumber(r.kind)) return false;
  return r.kind == FieldKind::kReal ? r.realMin > r.realMax : r.intMin > r.intMax;
}

// What a stored declaration on line is worth a word about: a name cut to the length of a
// field name (written is the name as the source gives it), a range that takes no value.
void WarnAboutRecord(const Record& r, std::uint16_t line, const std::string& written) {
  if (written.size() > field::kNameLength) {
    WarnAboutDeclaration(line, "field name " + written + " is cut to its first 16 characters, " +
                                   StoredName(r));
  }
  if (EmptyRange(r)) {
    WarnAboutDeclaration(line, "field " + StoredName(r) +
                                   ": the minimum of its range is larger than the maximum");
  }
}

// The open group of choices: its size and the place of the next choice; 0 = no group.
struct Group {
  // CompileFieldSection keeps one Group across its declarations, and ReadType moves place on with
  // each CHOICE.
  std::uint16_t size = 0;
  std::uint16_t place = 0;
};

// One bound: a "-" read as its own token is put in front; for a REAL bound a "." followed by
// a digit belongs to the number as its fraction.
void ReadBound(bool real, char (&number)[kTokenCapacity]) {
  // For a REAL "-1.5..9" the first token is empty and ends at "-", then "1" ends at a dot followed
  // by the digit 5, so the bound becomes "-1.5". In "1..9" the dot is followed by another dot and
  // stays a separator. The parts are gathered in number because each read overwrites frame.token.
  GetTokenUpper(frame.token, frame.delim);
  number[0] = 0;
  if (frame.token[0] == 0 && frame.delim == '-') {
    number[0] = '-';
    number[1] = 0;
    GetTokenUpper(frame.token, frame.delim);
  }
  text::Append(number, frame.token);
  text::CharsView line = CurrentLine();
  char next = line[frame.pos];
  if (real && frame.delim == '.' && frame.token[0] != 0 && next >= '0' && next <= '9') {
    text::Append(number, ".");
    GetTokenUpper(frame.token, frame.delim);
    text::Append(number, frame.token);
  }
}

// Reads both bounds before it stores either in r. A minimum above the maximum is no error here;
// WarnAboutRecord reports it once the record is stored.
bool ReadRange(bool real, Record& r) {
  if (frame.delim != '[') return FailWith(kNoRange);
  char number[kTokenCapacity];
  ReadBound(real, number);
  // A dot that ends the first bound must be the first of two. The second is stepped over so that
  // the next bound starts right behind it.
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
    r.realMax = maxReal;
    r.realMin = minReal;
  } else {
    if (!text::TextToLong(number, 0, maxLong)) {
      if (frame.delim == ']') return FailWith(kNoRange);
      maxLong = 0;
    }
    r.intMax = maxLong;
    r.intMin = minLong;
  }
  // Moves on from the bracket to the delimiter behind it, because ReadSubcommands first looks at
  // frame.delim to see whether "}" closes the section.
  ReadDelimiter(frame.delim);
  return true;
}

bool ReadEditor(Record& r) {
  std::uint16_t n = 0;
  GetTokenUpper(frame.token, frame.delim);
  if (!text::TextToCard(frame.token, 0, n) || frame.delim != ' ') return FailWith(kNoEditorLines);
  GetTokenUpper(frame.token, frame.delim);
  if (!TokenIs("LINES") && !TokenIs("LINE")) return FailWith(kNoEditorLines);
  r.lines = n;
  r.editorState[0] = 0;
  r.editorState[1] = 1;
  r.editorState[2] = 1;
  lists::List editorText = 0;
  lists::NewList(editorText);
  lists::InsertBlock(&editorText, sizeof editorText, lists::kSubList, frame.editors, 0xFFFF);
  // The new list was appended, so the length is its 1-based place in frame.editors: 1 for the
  // first editor field, 2 for the second.
  r.editorText = lists::ListLength(frame.editors);
  return true;
}

// The words after the type on the declaration's line.
bool ReadSubcommands(Record& r) {
  // PROMPT is only noted while the words are read, since its text is the next line and loading
  // that at once would lose the rest of this one. In "PROMPT REQUIRED" both words therefore count.
  // Words that match no subcommand are passed over.
  bool prompt = false;
  bool editor = r.kind == FieldKind::kEditor;
  if (frame.delim != '}') {
    do {
      ReadDelimiter(frame.delim);
      if (frame.delim == kEndOfLine) break;
      GetTokenUpper(frame.token, frame.delim);
      if (TokenIs("REQUIRED")) {
        r.required = true;
      } else if (TokenIs("PROMPT")) {
        prompt = true;
      } else if (TokenIs("HELP")) {
        if (frame.delim == kEndOfLine) return FailWith("frame name for help is missing");
        GetToken(frame.lines, frame.lineNo, frame.pos, frame.token, frame.delim);
        SetText(r.helpFrame, frame.token);
      } else if (editor && TokenIs("READONLY")) {
        r.readOnly = true;
      } else if (editor && TokenIs("MAXLINES")) {
        std::uint16_t n = 0;
        if (!ReadCardinal(n)) return FailWith(kNoEditorLines);
        r.maxLines = n;
      }
    } while (frame.delim != kEndOfLine && frame.delim != '}' && frame.delim != kEndOfSource);
  }
  if (prompt) {
    if (frame.delim == '}' || frame.lineNo + 1 >= frame.lineCount) {
      return FailWith("prompt text is missing");
    }
    ++frame.lineNo;
    LoadLine(frame.lines, frame.lineNo);
    lists::Insert(CurrentLine(), lists::kString, frame.prompts, 0xFFFF);
    r.prompt = lists::ListLength(frame.prompts);
    // Puts the position at the end of the prompt line, so that its text is not read as the next
    // declaration.
    frame.pos = static_cast<std::uint16_t>(CurrentLine().Len());
  }
  return true;
}

// kGroup means the declaration only opened a group and stores no record; with kFailed the error
// has already been recorded.
enum class Declared { kRecord, kGroup, kFailed };

Declared ReadType(Record& r, Group& group, std::uint16_t selector) {
  GetTokenUpper(frame.token, frame.delim);
  if (TokenIs("STRING")) {
    r.kind = FieldKind::kString;
  } else if (TokenIs("GOTO")) {
    r.kind = FieldKind::kGoto;
    r.selector = selector;
    GetToken(frame.lines, frame.lineNo, frame.pos, frame.token, frame.delim);
    SetText(r.target, frame.token);
  } else if (TokenIs("INTEGER") || TokenIs("REAL")) {
    // Remembered here because ReadRange overwrites the token.
    bool real = TokenIs("REAL");
    r.kind = real ? FieldKind::kReal : FieldKind::kInteger;
    if (!ReadRange(real, r)) return Declared::kFailed;
  } else if (TokenIs("GROUP")) {
    std::uint16_t n = 0;
    // A size of 0 is refused because Group uses it to mean that no group is open.
    if (!ReadCardinal(n) || n == 0) {
      FailWith(kBadNumbers);
      return Declared::kFailed;
    }
    group.size = n;
    group.place = 1;
    return Declared::kGroup;
  } else if (TokenIs("CHOICE")) {
    if (group.size == 0) {
      FailWith("Choice fields must be inside groups");
      return Declared::kFailed;
    }
    r.kind = FieldKind::kChoice;
    r.selector = selector;
    r.groupSize = group.size;
    r.place = group.place;
    // The first choice of a group starts out selected. After "GROUP 3" the choices get places 1, 2
    // and 3; the third moves place to 4, which closes the group, so a fourth CHOICE is an error.
    r.selected = group.place == 1;
    if (++group.place > group.size) group = Group{};
  } else if (TokenIs("EDITOR")) {
    r.kind = FieldKind::kEditor;
    if (!ReadEditor(r)) return Declared::kFailed;
  } else if (TokenIs("DISPLAY") || TokenIs("DISPLAYONLY")) {
    r.kind = FieldKind::kDisplay;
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

// Each pass reads one declaration: the selector in parentheses, the name, the type and then its
// subcommands. The section ends either at a "}" where a declaration would start or at one that
// closes a declaration's line.
bool CompileFieldSection() {
  if (!OpenSection()) return Fail("Command sections must start with \":{\"");
  Group group;
  do {
    Record r;
    GetTokenUpper(frame.token, frame.delim);
    if (frame.token[0] != 0 || frame.delim != '(') {
      if (frame.delim == '}') return true;
      if (frame.delim == kEndOfSource) return FailWith("Command sections must end with \"}\"");
      return FailWith("Field subcommands must start with \"(\"");
    }
    GetToken(frame.lines, frame.lineNo, frame.pos, frame.token, frame.delim);
    std::uint16_t selector = 0;
    // A single character is stored as its code, so "(A)" gives 65 and "(7)" gives 55, while "()"
    // gives 0. Longer text must be a number: "(13)" gives 13. The cast keeps codes above 127 from
    // turning negative.
    if (text::CharsView(frame.token).Len() <= 1 && frame.delim == ')') {
      selector = static_cast<unsigned char>(frame.token[0]);
    } else if (!text::TextToCard(frame.token, 0, selector)) {
      return FailWith("field selector must be a single character");
    }
    GetTokenUpper(frame.token, frame.delim);
    if (frame.delim != '\'') return FailWith("field name (may be null) in quotes must be supplied");
    SetText(r.name, frame.token);
    // Line and name are saved now because ReadType overwrites the token and a PROMPT moves lineNo
    // on, and the warnings must point at the declaration itself.
    const std::uint16_t line = frame.lineNo;
    const std::string written(frame.token, text::CharsView(frame.token).Len());
    Declared d = ReadType(r, group, selector);
    if (d == Declared::kFailed) return false;
    if (d == Declared::kRecord) {
      if (!ReadSubcommands(r)) return false;
      std::uint8_t stored[field::kSize];
      format::EncodeFieldRecord(r, stored);
      lists::InsertBlock(stored, field::kSize, kRecordKind, frame.fields, 0xFFFF);
      WarnAboutRecord(r, line, written);
    }
  } while (frame.delim != '}');
  return true;
}

}  // namespace compiler
