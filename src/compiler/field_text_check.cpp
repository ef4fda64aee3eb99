// Field text that reads as a placeholder: the text between a field's marks is its initial
// value, so "#____#" starts the field holding four underscores. A number field then refuses
// every digit and cannot be left, a REQUIRED string counts as filled and the results keep the
// underscores. The compiler accepts such text (it may be meant) but says what it does.
#include <string>

#include "compiler/compiler.h"
#include "compiler/compiler_state.h"

namespace compiler {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from i on; true when at least one came.
bool Digits(const std::string& s, std::size_t& i) {
  const std::size_t from = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i > from;
}

// A number as it is written for an INTEGER field (a sign and digits) or a REAL one (also a
// point with digits on either side, and an exponent after "E").
bool IsNumber(const std::string& s, bool real) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool digits = Digits(s, i);
  if (real && i < s.size() && s[i] == '.') {
    ++i;
    digits = Digits(s, i) || digits;
  }
  if (!digits) return false;
  if (real && i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (!Digits(s, i)) return false;
  }
  return i == s.size();
}

// One character, not a blank, written at least twice and nothing else.
bool IsRepeated(const std::string& s) {
  return s.size() >= 2 && s.find_first_not_of(s[0]) == std::string::npos;
}

std::string Trimmed(text::CharsView text) {
  std::size_t first = 0, end = text.Len();
  while (first < end && text.data[first] == ' ') ++first;
  while (end > first && text.data[end - 1] == ' ') --end;
  return std::string(text.data + first, end - first);
}

}  // namespace

void CheckFieldText(const format::FieldRecord& record, text::CharsView text) {
  if (CompileWarning == nullptr) return;
  const std::string value = Trimmed(text);
  if (value.empty()) return;
  const char* why = nullptr;
  switch (record.kind) {
    case format::FieldKind::kInteger:
    case format::FieldKind::kReal:
      if (IsNumber(value, record.kind == format::FieldKind::kReal)) return;
      why = " is no number";
      break;
    case format::FieldKind::kString:
    case format::FieldKind::kDisplay:
      if (!IsRepeated(value)) return;
      why = " is one character repeated";
      break;
    case format::FieldKind::kChoice:
    case format::FieldKind::kGoto:
    case format::FieldKind::kEditor:
    case format::FieldKind::kNone:
      // The text of a CHOICE or GOTO field is its label; an EDITOR field's text only marks its
      // width, its lines start empty.
      return;
  }
  const std::size_t nameLength = text::CharsView(record.name).Len();
  static constexpr char kRest[] =
      "; the text between the field marks is the field's initial value, and blanks make an "
      "empty field";
  // Built in one buffer: a source of many frames gives a warning for every such field.
  std::string message;
  message.reserve(64 + nameLength + value.size() + sizeof kRest);
  message += "field ";
  if (nameLength == 0) message += "''"; else message.append(record.name, nameLength);
  message += ": its text \"";
  message += value;
  message += '"';
  message += why;
  message += kRest;
  CompileWarning(frame.lineNo, text::CharsView(message.c_str(), message.size() + 1));
}

}  // namespace compiler
