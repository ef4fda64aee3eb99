// The field entry: STRING fields through the line entry, INTEGER and REAL fields through the
// numeric entry with their range check, EDITOR fields through the text editor.
#include "entry/field_entry.h"

#include <cstring>

#include "entry/edit_params.h"
#include "entry/editor.h"
#include "entry/line_edit.h"
#include "entry/num_edit.h"
#include "frames/accessors.h"
#include "frames/colours.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/field_kinds.h"
#include "frames/field_record.h"
#include "frames/fields.h"
#include "frames/value_encoding.h"
#include "support/error_report.h"
#include "text/codec.h"
#include "text/strings.h"

namespace entry {
namespace {

inline constexpr std::uint8_t kOutOfRangePlacement = 6;

// The field being entered: its record, its segment and the signature its text had when the
// entry began.
struct Entry {
  frames::FrameRecord& frm;
  std::uint16_t field;
  frames::FieldRecord record;
  frames::TextSegment segment;
  Signature first;

  text::CharsRef Text() { return text::CharsRef(segment.text, sizeof segment.text); }
  std::uint16_t Width() { return static_cast<std::uint16_t>(Text().Len()); }

  // The changed flag when the text differs from the first one; record and segment stored.
  void Store() {
    if (!(TextSignature(segment.text, sizeof segment.text) == first)) record.SetChanged(true);
    frames::PutFieldRecord(record, frm, field);
    frames::PutFieldSegment(segment, frm, field);
  }
};

text::KeySet ExitSet() {
  text::KeySet exits = {};
  text::SetUnion(frames::FieldExitKeys, frames::FunctionKeySet, exits);
  return exits;
}

bool IsFieldExit(std::uint16_t key) { return text::InSet(frames::FieldExitKeys, key); }

void StringEntry(Entry& e, std::uint16_t column, std::uint16_t row, std::uint16_t& key,
                 text::CharsRef command) {
  const text::KeySet exits = ExitSet();
  const std::uint16_t width = e.Width();
  std::uint16_t position = 0;
  do {
    frames::UseColours(e.frm, frames::kPointerBar);
    LineEdit(e.frm.window, e.Text(), column, row, width, position, InsertMode, true, key,
             frames::EditKeys, exits);
    e.Store();
    frames::FunctionKeys(e.frm, key, command);
  } while (!IsFieldExit(key));
}

// The text a blank field gets from the numeric entry before any key: a "0" at the right end,
// for a real with a point and one place after it.
bool IsBlankShiftedIn(text::CharsView text, std::uint16_t width, bool isReal) {
  const char* tail = isReal ? "0.0" : "0";
  const std::size_t n = std::strlen(tail);
  if (text.Len() != width || width < n) return false;
  for (std::size_t i = 0; i + n < width; ++i)
    if (text[i] != ' ') return false;
  return std::memcmp(text.data + width - n, tail, n) == 0;
}

bool InRange(const Entry& e, text::CharsView text, bool isReal) {
  if (isReal)
    return RealInRange(text, e.record.Real(frames::field::kRealMin),
                       e.record.Real(frames::field::kRealMax));
  return IntegerInRange(text, e.record.Long(frames::field::kIntMin),
                        e.record.Long(frames::field::kIntMax));
}

void NumberEntry(Entry& e, std::uint16_t column, std::uint16_t row, std::uint16_t& key,
                 text::CharsRef command) {
  const bool isReal = e.record.Kind() == format::FieldKind::kReal;
  const text::KeySet exits = ExitSet();
  const std::uint16_t width = e.Width();
  // A field that was blank stays blank while it holds only the "0" the entry put in. A
  // REQUIRED field keeps that "0": it may not be left blank, and a "0" typed into it (which the
  // numeric entry takes as the "0" already there) must count as a value.
  const bool wasBlank = text::IsBlank(e.Text()) && e.record.bytes[frames::field::kRequired] == 0;
  char blank[sizeof e.segment.text];
  std::memcpy(blank, e.segment.text, sizeof blank);
  bool decimalMode = false;
  for (;;) {
    frames::UseColours(e.frm, frames::kPointerBar);
    NumEdit(e.frm.window, e.Text(), column, row, width, 0, isReal, decimalMode, key, exits);
    if (wasBlank && IsBlankShiftedIn(e.Text(), width, isReal)) {
      std::memcpy(e.segment.text, blank, sizeof blank);
      screen::ScreenInterface.write(e.frm.window, column, row, e.segment.text, width);
    }
    e.Store();
    frames::FunctionKeys(e.frm, key, command);
    if (!IsFieldExit(key)) continue;
    if (key == frames::ExitKey || key == frames::CancelKey || text::IsBlank(e.Text()) ||
        InRange(e, e.Text(), isReal))
      return;
    frames::ShowMessageWindow(e.frm, kOutOfRangePlacement, kOutOfRangeMessage);
  }
}

// The text editor on the field's lines, in the field's area; the insert mode comes back from it.
void EditorEntry(Entry& e, std::uint16_t column, std::uint16_t row, std::uint16_t& key,
                 text::CharsRef command) {
  if (Edit == nullptr) {
    // No editor to run: the field stays as it is, read only, and the keys go on to the
    // dialogue.
    if (frames::StatusLineEnabled)
      frames::StatusLineMessage(e.frm, "There is no text editor: the field can only be read.");
    frames::DefaultFieldEntry(e.frm, column, row, key, command);
    return;
  }
  lists::List lines = 0;
  frames::EditorList(e.frm, e.field, lines);
  EditParams params;
  EditParamsFromField(e.frm, e.field, params, InsertMode);
  Edit(lines, params);
  EditParamsToField(params, lines, e.frm, e.field);
  InsertMode = !params.overwrite;
  key = params.key;
  text::Assign(params.command, command);
}

}  // namespace

Signature TextSignature(const char* buffer, std::size_t n) {
  std::uint16_t p = 0x5555, q = 0x9753, r = 0xE069;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t x = static_cast<std::uint8_t>(buffer[i]);
    const std::uint16_t y = static_cast<std::uint8_t>(buffer[n - 1 - i]);
    const std::uint16_t p1 = static_cast<std::uint16_t>(
        ((x << 3) ^ (p << 1) ^ q) + (r >> 7) - (y << 7));
    const std::uint16_t q1 = static_cast<std::uint16_t>(
        ((((x << 9) + y) ^ (q << 2)) - (p1 >> 6)) + r);
    const std::uint16_t r1 = static_cast<std::uint16_t>(
        ((y << 8) ^ static_cast<std::uint16_t>((r >> 2) - x)) + (q1 << 6) + p1);
    p = p1;
    q = q1;
    r = r1;
  }
  return Signature{p, q, r};
}

bool IntegerInRange(text::CharsView text, std::int32_t min, std::int32_t max) {
  std::int32_t value = 0;
  if (!text::TextToLong(text, 0, value)) return false;
  // The digits must fit 32 bits: a number that wraps around is no number of the range.
  const std::size_t len = text.Len();
  std::size_t i = 0;
  while (i < len && (text[i] < '0' || text[i] > '9')) ++i;
  std::int64_t magnitude = 0;
  for (; i < len && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 2147483648LL) return false;
  }
  if (magnitude == 2147483648LL && value >= 0) return false;
  return min <= value && value <= max;
}

bool RealInRange(text::CharsView text, double min, double max) {
  double value = 0;
  if (!text::TextToReal(text, 0, value)) return false;
  return min <= value && value <= max;
}

void FieldEntry(frames::FrameRecord& frm, std::uint16_t column, std::uint16_t row,
                std::uint16_t& key, text::CharsRef command) {
  Entry e{frm, frm.currentField, {}, {}, {}};
  frames::GetFieldRecord(frm, e.field, e.record);
  frames::GetSegment(frm, e.record.Segment(), e.segment);
  e.first = TextSignature(e.segment.text, sizeof e.segment.text);
  const format::FieldKind kind = e.record.Kind();
  if ((kind == format::FieldKind::kString || frames::IsNumber(kind)) && e.Width() == 0) {
    // A field without text has nothing to type into.
    frames::DefaultFieldEntry(frm, column, row, key, command);
    return;
  }
  switch (kind) {
    case format::FieldKind::kString:
      StringEntry(e, column, row, key, command);
      return;
    case format::FieldKind::kInteger:
    case format::FieldKind::kReal:
      NumberEntry(e, column, row, key, command);
      return;
    case format::FieldKind::kEditor:
      EditorEntry(e, column, row, key, command);
      return;
    case format::FieldKind::kGoto:
    case format::FieldKind::kChoice:
    case format::FieldKind::kDisplay:
    case format::FieldKind::kNone:
      support::ReportError("Unexpected field type entered");
      text::Assign("CONTINUE", command);
  }
}

void InitFieldEntry() { frames::FieldEntry = FieldEntry; }

}  // namespace entry
