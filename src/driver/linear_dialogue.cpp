// The line dialogue: questions and answers in place of keys, the screen dialogue deciding.
#include "driver/linear_dialogue.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "driver/linear_lines.h"
#include "entry/edit_params.h"
#include "entry/field_entry.h"
#include "entry/num_edit.h"
#include "frames/accessors.h"
#include "frames/dialogue.h"
#include "frames/field_kinds.h"
#include "frames/fields.h"
#include "frames/frame_builders.h"
#include "frames/prompts.h"
#include "lists/gen_list.h"
#include "platform/video_output.h"
#include "support/keyboard_ops.h"
#include "support/keys.h"
#include "text/strings.h"

namespace driver {

namespace {

// The dialogue read a key, and the function keys are to ask the line that stands for it. No
// mouse report comes in the line mode, so the mouse key's code, which every key set of the
// dialogue lets through, stands for that.
constexpr std::uint16_t kAskKey = support::key::kMouse;

struct Linear {
  frames::FrameRecord* frm = nullptr;
  // Which frame's text was written last: a frame is written once per visit, a help frame
  // when it is first asked in.
  lists::List shownRoot = 0;
  std::string shownName;
  // Keys an answer left for the dialogue's next reads.
  std::deque<std::uint16_t> pending;
  support::KeySourceProc keySource = nullptr;
  frames::FunctionKeysProc functionKeys = nullptr;
  frames::FieldEntryProc fieldEntry = nullptr;
};
Linear linear;

std::string Trimmed(const char* p, std::size_t n) {
  std::size_t end = strnlen(p, n);
  std::size_t start = 0;
  while (start < end && p[start] == ' ') ++start;
  while (end > start && p[end - 1] == ' ') --end;
  return std::string(p + start, end - start);
}
std::string Trimmed(text::CharsView v) { return Trimmed(v.data, v.Len()); }
std::string Trimmed(const std::string& s) { return Trimmed(s.data(), s.size()); }

// The string elements of a list of lines, one output line each; blank lines at either end
// are left out and runs of blank lines become one.
void WriteLines(lists::List lines, const char* indent) {
  const std::uint16_t n = frames::Count(lines);
  bool blankPending = false, any = false;
  for (std::uint32_t i = 1; i <= n; ++i) {
    char buf[frames::kSegmentTextLength * 4 + 1] = {};
    std::int16_t kind = 0;
    lists::GetElmt(lines, i, text::CharsRef(buf, sizeof buf - 1), kind);
    if (kind != lists::kString) continue;
    std::size_t end = strnlen(buf, sizeof buf);
    while (end > 0 && buf[end - 1] == ' ') --end;
    if (end == 0) {
      blankPending = any;
      continue;
    }
    if (blankPending) WriteLinearLine("");
    blankPending = false;
    any = true;
    WriteLinearLine(std::string(indent) + std::string(buf, end));
  }
}

// The frame's text as it stands in the frame, row by row, with the values of its DISPLAY
// fields; the input fields are asked one by one after it.
void FrameRows(frames::FrameRecord& frm, std::map<std::uint16_t, std::string>& rows) {
  const std::uint16_t count = frames::Count(frm.segments);
  for (std::uint32_t n = 1; n <= count; ++n) {
    frames::TextSegment s;
    frames::GetSegment(frm, n, s);
    if (s.field != 0 && frames::IsInputField(frm, s.field)) continue;
    if (s.column == 0) continue;
    std::string& line = rows[s.row];
    const std::size_t at = s.column - 1u;
    const std::string piece(s.text, strnlen(s.text, sizeof s.text));
    if (line.size() < at + piece.size()) line.resize(at + piece.size(), ' ');
    line.replace(at, piece.size(), piece);
  }
}

void WriteFrameText(frames::FrameRecord& frm) {
  std::map<std::uint16_t, std::string> rows;
  FrameRows(frm, rows);
  std::uint16_t lastRow = 0;
  bool any = false;
  for (const auto& [row, line] : rows) {
    const std::string shown = Trimmed(line);
    if (shown.empty()) continue;
    if (any && row > lastRow + 1) WriteLinearLine("");
    std::size_t end = line.size();
    while (end > 0 && line[end - 1] == ' ') --end;
    WriteLinearLine(line.substr(0, end));
    lastRow = row;
    any = true;
  }
}

void ShowFrameText(frames::FrameRecord& frm) {
  linear.shownRoot = frm.root;
  linear.shownName.assign(frm.name.s, frm.name.Len());
  const std::string caption = Trimmed(frm.caption);
  WriteLinearLine("");
  WriteLinearLine("== " + (caption.empty() ? Trimmed(frm.name) : caption) + " ==");
  WriteFrameText(frm);
}

void EnsureShown(frames::FrameRecord& frm) {
  if (linear.shownRoot == frm.root && linear.shownName == std::string(frm.name.s, frm.name.Len()))
    return;
  ShowFrameText(frm);
}

std::string FieldName(frames::FrameRecord& frm, std::uint16_t field) {
  const std::string name = Trimmed(frames::FieldInfo(frm, field).record.Name());
  return name.empty() ? "field " + std::to_string(field) : name;
}
std::string FieldText(frames::FrameRecord& frm, std::uint16_t field) {
  text::Chars<frames::kSegmentTextLength> value;
  frames::GetFieldText(frm, field, value);
  return Trimmed(value);
}
// The field's own prompt line; the default prompts speak of the screen's keys, which an
// answer here does not use.
std::string Prompt(frames::FrameRecord& frm, std::uint16_t field) {
  if (frames::FieldInfo(frm, field).record.Word(frames::field::kPrompt) == 0) return "";
  text::Chars<frames::kPromptLength> prompt;
  frames::GetPrompt(frm, field, prompt);
  return Trimmed(prompt);
}
std::string Number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// The field's question: its name, kind, range, REQUIRED and prompt, then its present value.
void AskField(frames::FrameRecord& frm, std::uint16_t field) {
  const frames::FieldInfo info(frm, field);
  const std::size_t width = frames::FieldWidth(frm, field);
  std::string kind;
  switch (info.kind) {
    case frames::FieldKind::kString:
      kind = "text of up to " + std::to_string(width) + " characters";
      break;
    case frames::FieldKind::kInteger:
      kind = "whole number from " + std::to_string(info.record.Long(frames::field::kIntMin)) +
             " to " + std::to_string(info.record.Long(frames::field::kIntMax));
      break;
    case frames::FieldKind::kReal:
      kind = "number from " + Number(info.record.Real(frames::field::kRealMin)) + " to " +
             Number(info.record.Real(frames::field::kRealMax));
      break;
    case frames::FieldKind::kEditor:
      kind = "lines of text, ended by an empty line";
      break;
    default:
      break;
  }
  const std::string prompt = Prompt(frm, field);
  WriteLinearLine(FieldName(frm, field) + ": " + kind + (info.Required() ? ", required" : "") +
                  "." + (prompt.empty() ? "" : " " + prompt));
  if (info.kind == frames::FieldKind::kEditor) {
    lists::List lines = 0;
    WriteLinearLine("Now:");
    if (frames::EditorTextList(frm, field, lines)) WriteLines(lines, "  ");
  } else {
    WriteLinearLine("Now: \"" + FieldText(frm, field) + "\"");
  }
}

// The choices asked at once: a group of choices, or the run of GOTO fields around field.
void Choices(frames::FrameRecord& frm, std::uint16_t field, std::uint16_t& first,
             std::uint16_t& last) {
  if (frames::FieldInfo(frm, field).IsChoice()) {
    first = frames::GroupFirst(frm, field);
    last = frames::GroupLast(frm, field);
    return;
  }
  first = last = field;
  while (first > 1 && frames::FieldInfo(frm, first - 1).IsGoto()) --first;
  while (last < frames::Count(frm.fields) && frames::FieldInfo(frm, last + 1).IsGoto()) ++last;
}

void AskChoices(frames::FrameRecord& frm, std::uint16_t first, std::uint16_t last) {
  const bool group = frames::FieldInfo(frm, first).IsChoice();
  const std::string prompt = Prompt(frm, frm.currentField);
  WriteLinearLine(group ? FieldName(frm, first) + ": one of " + std::to_string(last - first + 1) +
                              "." + (prompt.empty() ? "" : " " + prompt)
                        : "Menu." + (prompt.empty() ? "" : " " + prompt));
  for (std::uint32_t f = first; f <= last; ++f) {
    const frames::FieldInfo info(frm, f);
    std::string line = "  " + std::to_string(f - first + 1) + ". " + FieldText(frm, f);
    const std::uint16_t selector = info.record.Selector();
    if (selector > ' ' && selector < 127)
      line += std::string(" [") + static_cast<char>(selector) + "]";
    if (group && info.Selected()) line += " (chosen)";
    WriteLinearLine(line);
  }
}

// An answer that names one of the choices first..last, by its number or its selector letter:
// that field, else 0.
std::uint16_t ChosenField(frames::FrameRecord& frm, const std::string& answer,
                          std::uint16_t first, std::uint16_t last) {
  const std::string a = Trimmed(answer);
  if (a.size() == 1) {
    const auto letter = support::CapKey(static_cast<std::uint8_t>(a[0]));
    for (std::uint32_t f = first; f <= last; ++f) {
      const std::uint16_t selector = frames::FieldInfo(frm, f).record.Selector();
      if (selector != 0 && support::CapKey(selector) == letter) return static_cast<std::uint16_t>(f);
    }
  }
  if (a.empty() || a.size() > 5 || a.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const long n = std::stol(a);
  return n >= 1 && n <= last - first + 1 ? static_cast<std::uint16_t>(first + n - 1) : 0;
}

// The keys the special answers stand for; 0 for any other answer.
std::uint16_t SpecialKey(const std::string& answer) {
  if (answer == "?") return frames::HelpKey;
  if (answer == "!") return frames::CancelKey;
  if (answer == ".") return frames::FinishKey;
  if (answer == "<") return frames::key::kShiftTab;
  return 0;
}

// Help on the field: a help frame runs through the dialogue; a help text is written out.
void Help(frames::FrameRecord& frm, std::uint16_t& key, text::CharsRef command) {
  text::Chars<frames::kFrameNameLength> fieldHelp;
  if (frames::Count(frm.fields) > 0 && frm.currentField != 0)
    fieldHelp = text::Chars<frames::kFrameNameLength>(
        frames::FieldInfo(frm, frm.currentField).HelpFrame());
  if (!text::IsBlank(fieldHelp) || !text::IsBlank(frm.helpFrame)) {
    WriteLinearLine("Help:");
    linear.functionKeys(frm, key, command);
    WriteLinearLine("End of help.");
  } else if (frames::Count(frm.helpText) > 0) {
    WriteLinearLine("Help:");
    WriteLines(frm.helpText, "  ");
    text::Assign(frames::kContinue, command);
  } else {
    WriteLinearLine("There is no help here.");
    text::Assign(frames::kContinue, command);
  }
  key = 0;
  // The frame under the help is not written again; its lists may be the saved copies now.
  linear.shownRoot = frm.root;
  linear.shownName.assign(frm.name.s, frm.name.Len());
}

// A frame without fields to enter, or a message: any answer goes on as Enter does.
void AskToGoOn(frames::FrameRecord& frm, std::uint16_t& key, text::CharsRef command) {
  WriteLinearLine("(Enter goes on.)");
  const std::uint16_t special = SpecialKey(ReadLinearLine());
  key = special != 0 && special != frames::key::kShiftTab ? special : frames::key::kEnter;
  if (key == frames::HelpKey)
    Help(frm, key, command);
  else
    linear.functionKeys(frm, key, command);
}

// The question at a group of choices or a GOTO field: a chosen line becomes the current
// field (the dialogue moves the pointer bar there) and is then taken with Enter.
void AskChoice(frames::FrameRecord& frm, std::uint16_t& key, text::CharsRef command) {
  std::uint16_t first = 0, last = 0;
  Choices(frm, frm.currentField, first, last);
  AskChoices(frm, first, last);
  const std::string answer = ReadLinearLine();
  key = SpecialKey(answer);
  if (key == frames::HelpKey) {
    Help(frm, key, command);
    return;
  }
  const bool group = frames::FieldInfo(frm, first).IsChoice();
  if (!group && (key == frames::key::kShiftTab || answer.empty())) {
    // Back from the first of the GOTO lines, or on from the last: the lines are one stop, as
    // a group of choices is one tab stop of its own.
    frm.currentField = key != 0 ? first : last;
    linear.pending.push_back(key != 0 ? key : frames::key::kTab);
    text::Assign(frames::kMovePointerBar, command);
    return;
  }
  if (answer.empty()) key = frames::key::kTab;
  if (key != 0) {
    linear.functionKeys(frm, key, command);
    return;
  }
  const std::uint16_t chosen = ChosenField(frm, answer, first, last);
  if (chosen == 0) {
    WriteLinearLine("Answer with a number from 1 to " + std::to_string(last - first + 1) + ".");
    text::Assign(frames::kContinue, command);
    return;
  }
  frm.currentField = chosen;
  linear.pending.push_back(frames::key::kEnter);
  text::Assign(frames::kMovePointerBar, command);
}

void LinearFunctionKeys(frames::FrameRecord& frm, std::uint16_t& key, text::CharsRef command) {
  if (key != kAskKey) {
    if (key == frames::HelpKey)
      Help(frm, key, command);
    else
      linear.functionKeys(frm, key, command);
    return;
  }
  if (&frm != linear.frm) {
    // A message window over the frame: its text was wrapped to the window, and is one line
    // again here.
    std::map<std::uint16_t, std::string> rows;
    FrameRows(frm, rows);
    std::string message;
    for (const auto& [row, line] : rows) {
      const std::string words = Trimmed(line);
      if (words.empty()) continue;
      message += (message.empty() ? "" : " ") + words;
    }
    WriteLinearLine(message);
    key = frames::key::kEnter;
    linear.functionKeys(frm, key, command);
    return;
  }
  EnsureShown(frm);
  if (frames::IsInputField(frm, frm.currentField) &&
      frames::FieldInfo(frm, frm.currentField).IsSelector())
    AskChoice(frm, key, command);
  else
    AskToGoOn(frm, key, command);
}

std::uint16_t LinearKey(const text::KeySet& keys) {
  if (!linear.pending.empty()) {
    const std::uint16_t key = linear.pending.front();
    linear.pending.pop_front();
    return key;
  }
  if (keys == support::AnyKey) {
    // A message box's question (its lines went to standard error): the answer's first
    // character is the key pressed, an empty line Enter.
    WriteLinearLine("(Answer with the key the message asks for.)");
    const std::string answer = ReadLinearLine();
    return answer.empty() ? frames::key::kEnter : static_cast<std::uint8_t>(answer[0]);
  }
  frames::FrameRecord& frm = *linear.frm;
  if (frm.kind != format::FrameKind::kHitAnyKey) return kAskKey;
  // A frame that waits for any key: the dialogue takes every key but the function keys as
  // the one that goes on.
  EnsureShown(frm);
  WriteLinearLine("(Enter goes on.)");
  const std::uint16_t special = SpecialKey(ReadLinearLine());
  return special != 0 && special != frames::key::kShiftTab ? special : frames::key::kEnter;
}

// The field's text as an answer leaves it, or false with the reason written out.
bool Answered(frames::FrameRecord& frm, std::uint16_t field, const std::string& answer,
              frames::TextSegment& segment, std::size_t width) {
  const frames::FieldInfo info(frm, field);
  std::string value = answer;
  if (frames::IsNumber(info.kind)) {
    // The answer is typed into the field as its entry takes keys, so the field holds the
    // entry's form of it ("3" in a REAL field is "3.0"), as a typed or --set value does.
    const bool isReal = info.kind == frames::FieldKind::kReal;
    const std::string typed = Trimmed(answer);
    const bool taken = entry::TypeNumber(text::CharsView(typed.data(), typed.size()),
                                         static_cast<std::uint16_t>(width), isReal, value);
    const text::CharsView v(value.data(), value.size());
    const bool inRange =
        taken && (isReal ? entry::RealInRange(v, info.record.Real(frames::field::kRealMin),
                                              info.record.Real(frames::field::kRealMax))
                         : entry::IntegerInRange(v, info.record.Long(frames::field::kIntMin),
                                                 info.record.Long(frames::field::kIntMax)));
    if (!inRange || value.size() != width) {
      WriteLinearLine(entry::kOutOfRangeMessage);
      return false;
    }
  } else if (value.size() > width) {
    WriteLinearLine("Only the first " + std::to_string(width) + " characters are kept.");
    value.resize(width);
  } else {
    value.append(width - value.size(), ' ');
  }
  std::memcpy(segment.text, value.data(), width);
  return true;
}

// An EDITOR field's new lines: the first answer, then lines up to an empty one, as many as
// the field holds.
void AnswerEditor(frames::FrameRecord& frm, std::uint16_t field, const std::string& first) {
  lists::List lines = 0;
  frames::EditorList(frm, field, lines);
  if (!lists::IsList(lines)) return;
  entry::EditParams params;
  entry::EditParamsFromField(frm, field, params, false);
  std::deque<std::string> given{first};
  for (;;) {
    std::string line = ReadLinearLine();
    if (line.empty()) break;
    given.push_back(line);
  }
  if (params.maxLines != 0 && given.size() > params.maxLines) {
    WriteLinearLine("Only the first " + std::to_string(params.maxLines) + " lines are kept.");
    given.resize(params.maxLines);
  }
  lists::Delete(lines, 1, lists::ListLength(lines));
  std::uint16_t at = 1;
  for (const std::string& line : given) {
    std::string kept = line.substr(0, frames::kSegmentTextLength);
    lists::Insert(text::CharsView(kept.c_str(), kept.size() + 1), lists::kString, lines, at++);
  }
  frames::FieldRecord record;
  frames::GetFieldRecord(frm, field, record);
  record.SetChanged(true);
  frames::PutFieldRecord(record, frm, field);
}

void LinearFieldEntry(frames::FrameRecord& frm, std::uint16_t, std::uint16_t, std::uint16_t& key,
                      text::CharsRef command) {
  EnsureShown(frm);
  const std::uint16_t field = frm.currentField;
  frames::FieldRecord record;
  frames::GetFieldRecord(frm, field, record);
  const bool editor = record.Kind() == frames::FieldKind::kEditor;
  for (;;) {
    AskField(frm, field);
    const std::string answer = ReadLinearLine();
    key = SpecialKey(answer);
    if (key == frames::HelpKey) {
      Help(frm, key, command);
      continue;
    }
    if (key == 0) {
      key = frames::key::kEnter;
      if (editor && !answer.empty()) {
        AnswerEditor(frm, field, answer);
      } else if (!answer.empty()) {
        frames::TextSegment segment;
        frames::GetSegment(frm, record.Segment(), segment);
        const std::size_t width = strnlen(segment.text, sizeof segment.text);
        if (!Answered(frm, field, answer, segment, width)) continue;
        frames::GetFieldRecord(frm, field, record);
        record.SetChanged(true);
        frames::PutFieldRecord(record, frm, field);
        frames::PutFieldSegment(segment, frm, field);
      }
    }
    linear.functionKeys(frm, key, command);
    return;
  }
}

}  // namespace

void BeginLinearDialogue(frames::FrameRecord& frm) {
  linear = Linear{};
  linear.frm = &frm;
  linear.keySource = support::KeySource;
  linear.functionKeys = frames::FunctionKeys;
  linear.fieldEntry = frames::FieldEntry;
  support::KeySource = LinearKey;
  platform::EchoMessagesAlways(true);
  frames::FunctionKeys = LinearFunctionKeys;
  frames::FieldEntry = LinearFieldEntry;
}

void LinearFrameLoaded(frames::FrameRecord& frm) {
  linear.pending.clear();
  ShowFrameText(frm);
}

void EndLinearDialogue() {
  if (linear.frm == nullptr) return;
  support::KeySource = linear.keySource;
  platform::EchoMessagesAlways(false);
  frames::FunctionKeys = linear.functionKeys;
  frames::FieldEntry = linear.fieldEntry;
  linear = Linear{};
}

}  // namespace driver
