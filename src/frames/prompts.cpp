// Prompts of fields: the field's own prompt line or the default of its kind.
#include "frames/prompts.h"

#include "frames/field_record.h"
#include "frames/fields.h"
#include "lists/gen_list.h"
#include "text/codec.h"
#include "text/strings.h"

namespace frames {
namespace {

using PromptText = text::Chars<kPromptLength>;

// Default prompt texts, one for each kind that has one. InitPrompts fills them through Build and
// GetPrompt reads them, so InitPrompts has to run before a field falls back on its default.
struct DefaultPrompts {
  PromptText gotoField, choice, string, editor, integer, real;
};

DefaultPrompts defaults;

// The pieces joined, each "#" and three digits decoded.
void Build(PromptText& prompt, text::CharsView first, text::CharsView second) {
  // Both calls below append, so without this reset a second InitPrompts would add to the old text.
  // Each piece is decoded separately, so a "#" code must not be split between them.
  prompt = PromptText();
  text::AppendDecoded(prompt, '#', first);
  text::AppendDecoded(prompt, '#', second);
}

// A real bound as text: as few decimals as show it (up to six), at least one.
void RealBound(double x, text::CharsRef s) {
  text::RealToText(x, 6, 0, s);
  // Zeros go from the end until one is left after the point: 2.500000 becomes 2.5 and 3.000000
  // becomes 3.0.
  std::size_t len = s.Len();
  while (len > 0 && s[len - 1] == '0' && len >= 2 && s[len - 2] != '.') --len;
  text::SetLength(s, len);
}

// prompt with "MAX" and "MIN" replaced by the bounds.
void WithRange(text::CharsView prompt, text::CharsView min, text::CharsView max,
               text::CharsRef text) {
  // The replacing is done in a copy, so the stored default keeps its MAX and MIN for the next
  // field.
  PromptText t(prompt);
  text::ReplaceAll("MAX", max, t);
  text::ReplaceAll("MIN", min, t);
  text::Assign(t, text);
}

}  // namespace

void GetPrompt(FrameRecord& frm, std::uint16_t field, text::CharsRef text) {
  FieldRecord record;
  GetFieldRecord(frm, field, record);
  const std::uint16_t prompt = record.Word(field::kPrompt);
  // Prompt numbers count from 1. One past the end of the list also gets the default, since GetElmt
  // would report an error and hand back the last line.
  if (prompt != 0 && prompt <= Count(frm.prompts)) {
    std::int16_t kind = 0;
    text::Chars<192> line;
    lists::GetElmt(frm.prompts, prompt, line, kind);
    text::Assign(line, text);
    return;
  }
  text::Chars<32> min, max;
  switch (record.Kind()) {
    case FieldKind::kGoto: text::Assign(defaults.gotoField, text); return;
    case FieldKind::kChoice: text::Assign(defaults.choice, text); return;
    case FieldKind::kString: text::Assign(defaults.string, text); return;
    case FieldKind::kEditor: text::Assign(defaults.editor, text); return;
    case FieldKind::kInteger:
      // With bounds 1 and 10 the text becomes "Enter a number between 1 and 10."
      text::LongToText(record.Long(field::kIntMin), 0, min);
      text::LongToText(record.Long(field::kIntMax), 0, max);
      WithRange(defaults.integer, min, max, text);
      return;
    case FieldKind::kReal:
      RealBound(record.Real(field::kRealMin), min);
      RealBound(record.Real(field::kRealMax), max);
      WithRange(defaults.real, min, max, text);
      return;
    case FieldKind::kDisplay:
    case FieldKind::kNone:
      ShowFrameMessage("BadFld");
  }
}

void InitPrompts() {
  Build(defaults.gotoField, "Enter selects the highlighted choice.  ",
        "Use #024 or #025 to move to another choice.");
  // In the DOS character set codes 17 and 16 are left and right arrowheads, 196 is their shaft,
  // and 24 and 25 are the up and down arrows.
  Build(defaults.choice, "Use #017#196 or #196#016 to change the highlighted choice, or",
        " #024#025 to move to another field.");
  Build(defaults.string, "Fill in the blank and press",
        " #024 or #025 to change fields, or F10 if finished.");
  Build(defaults.editor, "Alt-D deletes lines; Alt-U undeletes; Shift-F7 toggles wrapping.", "");
  Build(defaults.integer, "Enter a number between MIN and MAX.", "");
  Build(defaults.real, "Enter a number between MIN and MAX.", "");
}

}  // namespace frames
