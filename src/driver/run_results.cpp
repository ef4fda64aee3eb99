// Field settings before a frame is shown and the values of the frames a run showed, as JSON.
#include "driver/run_results.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "entry/field_entry.h"
#include "entry/num_edit.h"
#include "frames/accessors.h"
#include "frames/display_file.h"
#include "frames/field_kinds.h"
#include "frames/fields.h"
#include "platform/cp437.h"
#include "support/shown_argument.h"
#include "text/strings.h"

namespace driver {

namespace {

// Carries values between the calling program's UTF-8 text and the code page 437 fields of a frame
// record. On the way in, ParseSetting splits a setting, CheckSettings tries it on a frame loaded
// for the purpose, and ApplySettings makes it on the frame being run; both go through
// ApplySetting, which chooses a setter by the field's kind. The setters finish their checks before
// they change the frame, and a refusal is false with the reason in why. On the way out,
// NoteFrameValues keeps each frame's values as finished JSON members, which ResultsJson joins into
// one object.
std::string ToString(text::CharsView v) { return std::string(v.data, v.Len()); }

// A field's name as it is looked up: upper case, without blanks.
std::string KeyName(text::CharsView name) {
  // Field names and the value given for a CHOICE group both pass through here, so "Blue sky" and
  // "BLUESKY" compare equal.
  text::Chars<frames::field::kNameLength> n(name);
  text::RemoveChar(' ', n);
  text::Caps(n);
  return ToString(n);
}

// An empty result means the field has no name; SetChoice will not choose such a field and
// NoteFrameValues leaves it out.
std::string FieldName(frames::FrameRecord& frm, std::uint16_t field) {
  frames::FieldRecord record;
  frames::GetFieldRecord(frm, field, record);
  return KeyName(record.Name());
}

std::string Trimmed(text::CharsView v, bool front) {
  // The end is cut first, so a text of blanks alone gives end 0 and the front loop has nothing to
  // do. With front set "  42 " becomes "42", without it "  42".
  std::size_t begin = 0, end = v.Len();
  while (end > 0 && v[end - 1] == ' ') --end;
  while (front && begin < end && v[begin] == ' ') ++begin;
  return std::string(v.data + begin, end - begin);
}

// UTF-8 to code page 437; false at a byte sequence that is not UTF-8 or a character the code
// page lacks.
bool FromUtf8(const std::string& in, std::string& out) {
  // On failure out keeps what was converted before the bad sequence, so a caller uses it only
  // after true.
  out.clear();
  for (std::size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    // need is the number of continuation bytes the lead byte announces; -1 stands for a byte that
    // cannot lead, such as a stray continuation byte.
    const int need = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (need < 0) return false;
    // The mask leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three bytes to
    // follow. For C3 A9 that is 3, and the loop makes (3 << 6) | 0x29 = 0xE9, the letter é.
    char32_t u = need == 0 ? b : b & (0x3F >> need);
    for (int k = 1; k <= need; ++k) {
      // A sequence cut off by the end of the text is refused before the missing byte is read.
      if (i + k >= in.size()) return false;
      const auto c = static_cast<unsigned char>(in[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      u = (u << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(need) + 1;
    // An overlong form would pass a line end or a control byte by the checks of the plain one.
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // C0 8A would decode to 0x0A, a line end, but two bytes must give at least 0x80, so it is
    // refused. Surrogates and values above 0x10FFFF are no characters either.
    if (u < kSmallest[need] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return false;
    std::uint8_t cp = 0;
    // These three keep their byte values without asking the code page, because SetLines splits its
    // value at the line ends.
    if (u == '\n' || u == '\t' || u == '\r') {
      cp = static_cast<std::uint8_t>(u);
    } else if (!platform::UnicodeToCp437(u, cp)) {
      return false;
    }
    out.push_back(static_cast<char>(cp));
  }
  return true;
}

bool HasControl(const std::string& s) {
  // Without the cast, code page bytes from 0x80 up would be negative where char is signed, and
  // every accented letter would count as a control character.
  for (const char c : s)
    if (static_cast<unsigned char>(c) < ' ') return true;
  return false;
}

std::string Number(double x) {
  // Used for the limits in messages only: up to ten significant digits without trailing zeros, so
  // 2.50 is shown as 2.5.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", x);
  return buf;
}

bool SetText(frames::FrameRecord& frm, std::uint16_t field, const FieldSetting& s, format::FieldKind kind,
             std::string& why) {
  frames::FieldRecord record;
  frames::GetFieldRecord(frm, field, record);
  text::Chars<frames::kSegmentTextLength> old;
  frames::GetFieldText(frm, field, old);
  // The width is the length of the text the field holds now. It is counted in code page bytes, so
  // an é takes one place although it was given as two bytes.
  const std::size_t width = old.Len();
  if (HasControl(s.value)) {
    why = "the value holds a control character";
    return false;
  }
  // Blanks around a number mean nothing and are dropped; in a text they are part of the value and
  // stay.
  const bool number = frames::IsNumber(kind);
  std::string value = number ? Trimmed(text::CharsView(s.value.data(), s.value.size()), true)
                             : s.value;
  // A number is typed into the field as its entry takes it: only what the entry would have
  // made of those keys is a value of the field (no "1.5" in an integer, no exponent), and the
  // field then holds the entry's form of it ("3" in a REAL field is "3.0").
  bool typed = true;
  // An empty number is not typed, and the range checks below pass over it too, so an empty value
  // blanks the field whatever its limits are.
  if (number && !value.empty()) {
    std::string entered;
    typed = entry::TypeNumber(text::CharsView(value.data(), value.size()),
                              static_cast<std::uint16_t>(width), kind == format::FieldKind::kReal, entered);
    if (typed) value = Trimmed(text::CharsView(entered.data(), entered.size()), true);
  }
  const text::CharsView v(value.data(), value.size());
  // A value the entry would not take and one outside the limits get the same message, since it
  // names both the kind of number and the range.
  if (kind == format::FieldKind::kInteger && !value.empty() &&
      (!typed || !entry::IntegerInRange(v, record.Long(frames::field::kIntMin),
                                        record.Long(frames::field::kIntMax)))) {
    why = "the value is not a whole number from " +
          std::to_string(record.Long(frames::field::kIntMin)) + " to " +
          std::to_string(record.Long(frames::field::kIntMax));
    return false;
  }
  if (kind == format::FieldKind::kReal && !value.empty() &&
      (!typed || !entry::RealInRange(v, record.Real(frames::field::kRealMin),
                                     record.Real(frames::field::kRealMax)))) {
    why = "the value is not a number from " + Number(record.Real(frames::field::kRealMin)) +
          " to " + Number(record.Real(frames::field::kRealMax));
    return false;
  }
  // For a number this measures the entry's form, not the text given: "3" that became "3.0" needs
  // three places.
  if (value.size() > width) {
    why = "the value is longer than the field's " + std::to_string(width) + " characters";
    return false;
  }
  // The field keeps its width: a text is filled up with blanks, a number stands at the right.
  if (!number) value.resize(width, ' ');
  const std::string key = FieldName(frm, field);
  const text::CharsView name(key.data(), key.size());
  frames::SetFieldValue(frm, name, text::CharsView(value.data(), value.size()), number);
  return true;
}

bool SetChoice(frames::FrameRecord& frm, std::uint16_t field, const FieldSetting& s,
               std::string& why) {
  // The setting may name any choice of the group; the range from first to last makes it apply to
  // the whole group.
  const std::uint16_t first = frames::GroupFirst(frm, field);
  const std::uint16_t last = frames::GroupLast(frm, field);
  const std::string wanted = KeyName(text::CharsView(s.value.data(), s.value.size()));
  std::uint16_t chosen = 0;
  std::string names;
  // The loop runs on after a match, because names must list the whole group should none match.
  for (std::uint16_t f = first; f <= last; ++f) {
    const std::string n = FieldName(frm, f);
    // The first of two choices with the same name wins. Unnamed choices are passed over, so an
    // empty value cannot pick one.
    if (chosen == 0 && !n.empty() && n == wanted) chosen = f;
    names += (names.empty() ? "" : ", ") + n;
  }
  if (chosen == 0) {
    why = "the value names no choice of the group (" + names + ")";
    return false;
  }
  // Each choice is written, not just the new one, so the previous selection is cleared. With
  // fields 4 to 6 and 5 chosen, they become off, on, off.
  for (std::uint16_t f = first; f <= last; ++f) frames::SetSelected(frm, f, f == chosen);
  return true;
}

bool SetLines(frames::FrameRecord& frm, std::uint16_t field, const FieldSetting& s,
              std::string& why) {
  frames::FieldRecord record;
  frames::GetFieldRecord(frm, field, record);
  std::vector<std::string> lines;
  std::string line;
  // Dropping every carriage return makes CR LF and plain LF line ends give the same lines.
  for (const char c : s.value) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line.push_back(c);
    }
  }
  // A final line end closes the last line and starts no further one: "A\nB" and "A\nB\n" are both
  // two lines, while "A\n\n" is A and an empty line. An empty value adds one line here, which the
  // next statement takes away, leaving the field with no lines.
  if (!line.empty() || s.value.empty() || s.value.back() != '\n') lines.push_back(line);
  if (s.value.empty()) lines.clear();
  // The check waits until the value is split, as the line ends are control characters themselves.
  // A tab is still refused.
  for (const std::string& l : lines) {
    if (HasControl(l)) {
      why = "a line of the value holds a control character";
      return false;
    }
  }
  const std::uint16_t maxLines = record.Word(frames::field::kMaxLines);
  // A maximum of 0 sets no limit here.
  if (maxLines != 0 && lines.size() > maxLines) {
    why = "the value has " + std::to_string(lines.size()) + " lines; the field takes at most " +
          std::to_string(maxLines);
    return false;
  }
  const std::uint16_t index = record.Word(frames::field::kEditorText);
  // The index counts from 1 into the frame's list of editor texts, and 0 means the field has no
  // entry there.
  if (index == 0 || index > frames::Count(frm.editorTexts)) {
    why = "the field has no text of its own";
    return false;
  }
  lists::List text = 0;
  // Without a list yet, a new one is made and its handle is put into the entry at index, so that
  // the frame reaches the lines inserted below.
  if (!frames::EditorTextList(frm, field, text)) {
    lists::NewList(text);
    lists::ReplaceBlock(&text, sizeof text, lists::kSubList, frm.editorTexts, index);
  }
  // The list is emptied and refilled in place, so the handle held by the frame stays good.
  lists::Delete(text, 1, lists::ListLength(text));
  for (const std::string& l : lines)
    lists::Insert(text::CharsView(l.data(), l.size()), lists::kString, text,
                  static_cast<std::uint16_t>(lists::ListLength(text) + 1));
  record.SetChanged(true);
  // record is a copy; the changed mark reaches the frame only by being put back.
  frames::PutFieldRecord(record, frm, field);
  return true;
}

// The lines of an EDITOR field's text as a JSON array.
void AppendLines(frames::FrameRecord& frm, std::uint16_t field, std::string& out) {
  out += '[';
  lists::List text = 0;
  if (frames::EditorTextList(frm, field, text)) {
    const std::uint16_t n = lists::ListLength(text);
    // The counter is wider than n: a 16-bit one would wrap after 65535 and the loop would not end.
    for (std::uint32_t i = 1; i <= n; ++i) {
      const std::string_view line = lists::StringElementText(text, static_cast<std::uint16_t>(i));
      if (i > 1) out += ", ";
      AppendJsonString(text::CharsView(line.data(), line.size()), out);
    }
  }
  out += ']';
}

void AppendMember(const std::string& name, std::string& out) {
  // Emptiness of out tells the first member from the later ones, so out must hold members alone;
  // ResultsJson adds the braces around them.
  if (!out.empty()) out += ", ";
  AppendJsonString(text::CharsView(name.data(), name.size()), out);
  out += ": ";
}

}  // namespace

void AppendJsonString(text::CharsView text, std::string& out) {
  out += '"';
  const std::size_t n = text.Len();
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < ' ') {
      // Control bytes in a value are data, not the glyphs the screen shows for them.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      char buf[4];
      // The bytes are appended by the length the conversion returns, since one code page byte can
      // become several in UTF-8: 0x82 becomes C3 A9.
      out.append(buf, platform::Cp437ToUtf8(c, buf));
    }
  }
  out += '"';
}

bool TextFromUtf8(const std::string& in, std::string& out) { return FromUtf8(in, out); }

bool ParseSetting(const char* given, FieldSetting& setting, std::string& why) {
  // Starting afresh keeps nothing of an earlier setting, and given is filled in before any check
  // because the caller's message quotes it even after a refusal.
  setting = FieldSetting();
  setting.given = given;  // shown with its control characters escaped
  const char* eq = std::strchr(given, '=');
  const char* dot = std::strchr(given, '.');
  // The first dot and the first equals sign divide the setting, so ORDER.PRICE=1.5 gives ORDER,
  // PRICE and 1.5, and the value may hold more of either. In PRICE=1.5 the dot comes after the
  // sign, which is refused. An empty value is allowed.
  if (eq == nullptr || dot == nullptr || dot > eq || dot == given || dot + 1 == eq) {
    why = "a setting is written FRAME.FIELD=VALUE";
    return false;
  }
  text::Chars<256> frame(text::CharsView(given, static_cast<std::size_t>(dot - given)));
  text::CompressBlanks(frame);
  // The limit of 20 applies after runs of blanks are squeezed; the length as typed has its own
  // limit of 255.
  if (frame.Len() == 0 || static_cast<std::size_t>(dot - given) > 255 ||
      frame.Len() > frames::kFrameNameLength) {
    why = "the frame name is empty or longer than 20 characters";
    return false;
  }
  setting.frame = ToString(frame);
  // The field name is kept as typed, for the lookup in ApplySetting and for its messages.
  setting.field = std::string(dot + 1, eq);
  if (!FromUtf8(eq + 1, setting.value)) {
    why = "the value is not UTF-8 or holds a character that code page 437 lacks";
    return false;
  }
  return true;
}

bool ApplySetting(frames::FrameRecord& frm, const FieldSetting& s, std::string& why) {
  // A name of more than 255 characters is not looked up and counts as not found, which is field
  // number 0.
  const std::uint16_t field =
      s.field.size() > 255 ? 0 : frames::FindField(frm, text::CharsView(s.field.data(), s.field.size()));
  if (field == 0) {
    why = s.field + " is not a field in frame " + s.frame;
    return false;
  }
  const frames::FieldInfo info(frm, field);
  switch (info.kind) {
    case format::FieldKind::kChoice:
      return SetChoice(frm, field, s, why);
    case format::FieldKind::kEditor:
      return SetLines(frm, field, s, why);
    case format::FieldKind::kGoto:
      why = s.field + " leads to another frame and holds no value";
      return false;
    case format::FieldKind::kString:
    case format::FieldKind::kInteger:
    case format::FieldKind::kReal:
    case format::FieldKind::kDisplay:
    case format::FieldKind::kNone:
      return SetText(frm, field, s, info.kind, why);
  }
  return false;
}

bool CheckSettings(files::RecordFile f, const std::vector<FieldSetting>& settings) {
  bool ok = true;
  // The loop goes on after a refusal, so one run reports every setting that cannot be made.
  for (const FieldSetting& s : settings) {
    std::string why;
    const text::Chars<frames::kFrameNameLength> name(text::CharsView(s.frame.data(), s.frame.size()));
    if (!frames::FrameExists(f, name)) {
      why = s.frame + " is not a frame in file " + ToString(f->fileName);
    } else {
      // Each setting is tried on a newly loaded frame that is disposed of again, so nothing tried
      // here shows up in the run.
      frames::Frame frm = nullptr;
      frames::NewFrame(screen::kBaseWindow, frm);
      if (frm == nullptr) return false;
      frames::LoadFrame(f, *frm, name);
      ApplySetting(*frm, s, why);
      frames::DisposeFrame(frm);
    }
    // An empty why is the sign of success, which is why the result of ApplySetting is not looked
    // at.
    if (!why.empty()) {
      support::ArgumentMessage("--set " + s.given + ": " + why + ".");
      ok = false;
    }
  }
  return ok;
}

void ApplySettings(frames::FrameRecord& frm, const std::vector<FieldSetting>& settings) {
  // Settings are made in the order given, so of two for the same field the later one stands. The
  // reasons are dropped because RunApplication has already had CheckSettings report them.
  for (const FieldSetting& s : settings) {
    std::string why;
    if (text::Equal(frm.name, text::CharsView(s.frame.data(), s.frame.size())))
      ApplySetting(frm, s, why);
  }
}

void NoteFrameValues(frames::FrameRecord& frm, RunResults& results) {
  std::string members;
  std::vector<std::string> seen;
  const std::uint16_t count = frames::Count(frm.fields);
  for (std::uint32_t f = 1; f <= count; ++f) {
    const frames::FieldInfo info(frm, f);
    // A CHOICE group is one value under its first choice's name: the chosen choice.
    if (info.kind == format::FieldKind::kGoto || (info.IsChoice() && info.Place() != 1)) continue;
    const std::string name = FieldName(frm, f);
    // JSON keys must differ within the object, so only the first field of a name is written, and
    // fields without a name are left out.
    if (name.empty() || std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(name);
    AppendMember(name, members);
    if (info.IsChoice()) {
      std::string chosen;
      const std::uint16_t last = frames::GroupLast(frm, f);
      // f is the group's first choice here, as the others were skipped above. The search ends at
      // the first selected choice that has a name; if there is none, the value is null.
      for (std::uint16_t c = f; c <= last && chosen.empty(); ++c)
        if (frames::FieldInfo(frm, c).Selected()) chosen = FieldName(frm, c);
      if (chosen.empty())
        members += "null";
      else
        AppendJsonString(text::CharsView(chosen.data(), chosen.size()), members);
    } else if (info.kind == format::FieldKind::kEditor) {
      AppendLines(frm, f, members);
    } else {
      text::Chars<frames::kSegmentTextLength> value;
      frames::GetFieldText(frm, f, value);
      const std::string v = Trimmed(value, frames::IsNumber(info.kind));
      AppendJsonString(text::CharsView(v.data(), v.size()), members);
    }
  }
  const std::string frame = ToString(frm.name);
  // A frame left more than once keeps its first place but takes its latest values: the sequence A,
  // B, A gives A with the values of the second visit, then B.
  for (FrameValues& fv : results.frames) {
    if (fv.frame == frame) {
      fv.members = members;
      return;
    }
  }
  results.frames.push_back(FrameValues{frame, members});
}

bool FieldValueText(frames::FrameRecord& frm, const std::string& field, std::string& value) {
  value.clear();
  const std::uint16_t f =
      field.size() > 255 ? 0 : frames::FindField(frm, text::CharsView(field.data(), field.size()));
  // False is for an unknown name or a GOTO field; a CHOICE group with nothing selected gives true
  // and an empty value.
  if (f == 0) return false;
  const frames::FieldInfo info(frm, f);
  const auto append = [&value](const std::string& cp) {
    for (const char c : cp) {
      char buf[4];
      value.append(buf, platform::Cp437ToUtf8(static_cast<std::uint8_t>(c), buf));
    }
  };
  if (info.kind == format::FieldKind::kGoto) return false;
  if (info.IsChoice()) {
    const std::uint16_t last = frames::GroupLast(frm, f);
    for (std::uint16_t c = frames::GroupFirst(frm, f); c <= last && value.empty(); ++c)
      if (frames::FieldInfo(frm, c).Selected()) append(FieldName(frm, c));
  } else if (info.kind == format::FieldKind::kEditor) {
    lists::List text = 0;
    if (frames::EditorTextList(frm, f, text)) {
      const std::uint16_t n = lists::ListLength(text);
      for (std::uint32_t i = 1; i <= n; ++i) {
        // Every line gets a line end, the last one too, and SetLines would split that text into
        // the same lines again.
        append(std::string(lists::StringElementText(text, static_cast<std::uint16_t>(i))));
        value += '\n';
      }
    }
  } else {
    text::Chars<frames::kSegmentTextLength> text;
    frames::GetFieldText(frm, f, text);
    append(Trimmed(text, frames::IsNumber(info.kind)));
  }
  return true;
}

std::string ResultsJson(const RunResults& results, text::CharsView command) {
  std::string out = "{\"command\": ";
  AppendJsonString(command, out);
  out += results.cancelled ? ", \"ended\": \"cancelled\"" : ", \"ended\": \"finished\"";
  out += ", \"frames\": {";
  bool first = true;
  for (const FrameValues& fv : results.frames) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    AppendJsonString(text::CharsView(fv.frame.data(), fv.frame.size()), out);
    // members is finished JSON already, so it goes in as it stands; escaping it again would spoil
    // its quotes.
    out += ": {" + fv.members + "}";
  }
  // With no frames noted the braces close on the same line, as in "frames": {}}.
  out += first ? "}}\n" : "\n}}\n";
  return out;
}

}  // namespace driver
