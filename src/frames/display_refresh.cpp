// Redrawing a whole frame in its stored rectangle, with its entry box, its current field and
// prompt.
#include "frames/display.h"
#include "frames/field_kinds.h"
#include "frames/fields.h"
#include "frames/prompts.h"

namespace frames {

void RefreshFrame(FrameRecord& frm) {
  ShowFrame(frm, 0, 0, 0, 0);
  // A frame is refreshed while its dialogue runs (after a message window or help): the entry
  // box it is being entered with goes back on in place of the exit box ShowFrame drew.
  DrawFrameBox(frm, true);
  DrawSelectorFields(frm);
  const std::uint16_t field = frm.currentField;
  if (field == 0 || !FieldVisible(frm, field)) return;
  HighlightField(frm, field, true);
  FieldRecord record;
  GetFieldRecord(frm, field, record);
  // A display field has no prompt to show.
  if (!StatusLineEnabled || IsShownOnly(record.Kind())) return;
  char prompt[kPromptLength + 1] = {};
  GetPrompt(frm, field, text::CharsRef(prompt, kPromptLength));
  StatusLineMessage(frm, text::CharsView(prompt, sizeof prompt));
}

}  // namespace frames
