// Reading a case file: one step per line, a line of keys and quoted texts pressed in order.
#include "driver/case_file.h"

#include <algorithm>

#include "driver/run_results.h"
#include "support/key_names.h"

namespace driver {

namespace {

// Turns the text of a case file into a list of test cases, stopping at the first fault. The text
// is cut into lines, and a line's first word decides whether it opens a case, adds a setting or a
// checking step to the case opened last, or is read as keys and quoted texts. The small readers
// consume a view from its front, so each call goes on where the one before stopped. A reason for
// failure passes up through why, and the outermost function puts the file name and line number
// before it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The first word of s, s left at the rest.
std::string_view Word(std::string_view& s) {
  // Both ends are trimmed here and the rest again below, so callers can test the rest with empty()
  // alone. With no word left, the result is empty.
  s = Trim(s);
  std::size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  const std::string_view w = s.substr(0, end);
  s = Trim(s.substr(end));
  return w;
}

// A name that is a file's or a case's: letters, digits, '-', '_' and '.', not beginning with a
// dot, so that a screen's name stays a file inside the golden folder.
bool IsPlainName(std::string_view s) {
  if (s.empty() || s.size() > 64 || s.front() == '.') return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_' || c == '.';
  });
}

// A quoted text at the start of s ("..." with \" \\ and \n), s left after it; false with why.
bool Quoted(std::string_view& s, std::string& out, std::string& why) {
  out.clear();
  // Starts at 1 because callers have already seen the opening quote at 0. For "a\"b" Enter, the
  // backslash at 2 adds a quote and skips 3, b is added from 4, the quote at 5 closes, and s is
  // left as " Enter".
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      s = s.substr(i + 1);
      return true;
    }
    if (c == '\\') {
      // A backslash at the very end gives 0 here, which matches no escape, so it is refused
      // without reading past the view.
      const char n = i + 1 < s.size() ? s[i + 1] : 0;
      if (n != '"' && n != '\\' && n != 'n') {
        why = "a quoted text knows only the escapes \\\", \\\\ and \\n";
        return false;
      }
      out += n == 'n' ? '\n' : n;
      ++i;
    } else {
      out += c;
    }
  }
  why = "the quoted text has no closing \"";
  return false;
}

// The rest of a line as a value: quoted when it begins with a quote (for blanks at its ends),
// otherwise as it stands.
bool Value(std::string_view s, std::string& out, std::string& why) {
  s = Trim(s);
  // An empty value is accepted, so FRAME.FIELD= expects an empty text; a caller that needs some
  // text must check for it.
  if (s.empty() || s.front() != '"') {
    out = std::string(s);
    return true;
  }
  if (!Quoted(s, out, why)) return false;
  if (!Trim(s).empty()) {
    why = "nothing may follow the quoted text";
    return false;
  }
  return true;
}

// A line of keys and texts: each word a key name or a quoted text.
bool KeyLine(std::string_view s, int line, TestCase& c, std::string& why) {
  s = Trim(s);
  while (!s.empty()) {
    CaseStep step;
    step.line = line;
    if (s.front() == '"') {
      std::string typed;
      if (!Quoted(s, typed, why)) return false;
      if (typed.empty()) {
        why = "an empty text types nothing";
        return false;
      }
      // The \n escape passes Quoted but is refused here as a control character. The unsigned cast
      // matters where char is signed: code page bytes from 128 up would otherwise compare as
      // negative and be refused.
      if (!TextFromUtf8(typed, step.bytes) ||
          std::any_of(step.bytes.begin(), step.bytes.end(),
                      [](char ch) { return static_cast<unsigned char>(ch) < ' '; })) {
        why = "the text holds a control character, a byte that is not UTF-8 or a character the "
              "screen's code page lacks; press keys by name";
        return false;
      }
      step.kind = StepKind::kText;
      // No blank is needed after a closing quote: "a""b" makes two steps. A key name, however,
      // runs to the next blank, so a quote right after it becomes part of the name.
      s = Trim(s);
    } else {
      const std::string_view name = Word(s);
      std::uint16_t code = 0;
      if (!support::KeyByName(name, code)) {
        why = "'" + std::string(name) + "' is neither a step nor a key name";
        return false;
      }
      step.kind = StepKind::kKey;
      step.bytes = support::KeyBytes(code);
    }
    c.steps.push_back(step);
  }
  return true;
}

// FRAME.FIELD=VALUE of expect-field.
bool FieldValue(std::string_view s, CaseStep& step, std::string& why) {
  const std::size_t eq = s.find('=');
  const std::size_t dot = s.find('.');
  // The first dot must come before the first "=". F.A=1.5 has them at 1 and 3 and passes, its
  // value keeping its own dot; F=1.5 is refused.
  if (eq == std::string_view::npos || dot == std::string_view::npos || dot > eq) {
    why = "expect-field is written FRAME.FIELD=VALUE";
    return false;
  }
  step.frame = std::string(Trim(s.substr(0, dot)));
  step.field = std::string(Trim(s.substr(dot + 1, eq - dot - 1)));
  if (step.frame.empty() || step.field.empty()) {
    why = "expect-field is written FRAME.FIELD=VALUE";
    return false;
  }
  return Value(s.substr(eq + 1), step.text, why);
}

bool Line(std::string_view s, int line, std::vector<TestCase>& cases, std::string& why) {
  std::string_view rest = s;
  const std::string_view word = Word(rest);
  if (word == "case") {
    TestCase c;
    c.line = line;
    c.name = std::string(Word(rest));
    c.entry = std::string(rest);
    if (!IsPlainName(c.name) || c.entry.empty()) {
      why = "a case begins with 'case NAME ENTRY', NAME of letters, digits, '-', '_' and '.'";
      return false;
    }
    for (const TestCase& other : cases) {
      if (other.name == c.name) {
        why = "a case named " + c.name + " was begun on line " + std::to_string(other.line);
        return false;
      }
    }
    cases.push_back(c);
    return true;
  }
  if (cases.empty()) {
    why = "a step before the first case; a case begins with 'case NAME ENTRY'";
    return false;
  }
  TestCase& c = cases.back();
  CaseStep step;
  step.line = line;
  if (word == "set") {
    // Only keys and typed texts bar a later set; a screen or expect step before it does not.
    const bool pressed = std::any_of(c.steps.begin(), c.steps.end(), [](const CaseStep& st) {
      return st.kind == StepKind::kKey || st.kind == StepKind::kText;
    });
    if (pressed) {
      why = "set comes before the case's first key: it fills the field each time its frame is "
            "loaded";
      return false;
    }
    FieldSetting setting;
    const std::string given(rest);
    // Parsed only to check it: the text as given is what the case keeps, and setting is dropped.
    if (!ParseSetting(given.c_str(), setting, why)) return false;
    c.settings.push_back(given);
    return true;
  }
  if (word == "screen") {
    step.kind = StepKind::kScreen;
    step.name = std::string(Word(rest));
    if (!IsPlainName(step.name) || !rest.empty()) {
      why = "screen takes one NAME of letters, digits, '-', '_' and '.'";
      return false;
    }
  } else if (word == "expect") {
    step.kind = StepKind::kExpect;
    if (!Value(rest, step.text, why)) return false;
    if (step.text.empty() || step.text.find('\n') != std::string::npos) {
      why = "expect takes the text of one line of the screen";
      return false;
    }
  } else if (word == "expect-field") {
    step.kind = StepKind::kExpectField;
    if (!FieldValue(rest, step, why)) return false;
  } else if (word == "ended") {
    step.kind = StepKind::kEnded;
    const std::string_view how = Word(rest);
    if ((how != "finished" && how != "cancelled") || !rest.empty()) {
      why = "ended is followed by finished or cancelled";
      return false;
    }
    step.cancelled = how == "cancelled";
  } else {
    // Passes s, not rest, because the word already taken is itself the first key or text.
    return KeyLine(s, line, c, why);
  }
  c.steps.push_back(step);
  return true;
}

}  // namespace

bool ParseCases(std::string_view text, const std::string& shownName, std::vector<TestCase>& cases,
                std::string& error) {
  // After a failure, cases still holds what was read before the fault, so callers must go by the
  // result.
  cases.clear();
  int line = 0;
  while (!text.empty()) {
    ++line;
    const std::size_t end = text.find('\n');
    const std::string_view s = text.substr(0, end);
    // The last line may lack its line end. Without the test, npos + 1 would wrap to 0 and the same
    // text would be read forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::string_view t = Trim(s);
    // Skipped lines have already been counted, so reported numbers match the file. A "#" further
    // along a line starts no comment.
    if (t.empty() || t.front() == '#') continue;
    std::string why;
    if (!Line(t, line, cases, why)) {
      error = shownName + ":" + std::to_string(line) + ": " + why + ".";
      return false;
    }
  }
  if (cases.empty()) {
    error = shownName + ": holds no case.";
    return false;
  }
  return true;
}

}  // namespace driver
