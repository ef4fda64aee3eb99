// Redrawing a whole frame in its stored rectangle, with its current field and prompt.
#include "frames/display.h"
#include "frames/fields.h"
#include "frames/prompts.h"

namespace frames {

void RefreshFrame(FrameRecord& frm) {
  ShowFrame(frm, 0, 0, 0, 0);
  DrawSelectorFields(frm);
  const std::uint16_t field = frm.currentField;
  if (field == 0 || !FieldVisible(frm, field)) return;
  HighlightField(frm, field, true);
  FieldRecord record;
  GetFieldRecord(frm, field, record);
  // A display field has no prompt to show.
  if (!StatusLineEnabled || record.Kind() == 'D') return;
  char prompt[kPromptLength + 1] = {};
  GetPrompt(frm, field, text::CharsRef(prompt, kPromptLength));
  StatusLineMessage(frm, text::CharsView(prompt, sizeof prompt));
}

}  // namespace frames
