// The mouse in the dialogue: a click makes the field under it current, and a GOTO field or a
// choice is then chosen as Enter chooses it; the wheel scrolls the view of a frame taller than
// its window.
#include "frames/accessors.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/field_kinds.h"
#include "support/keyboard_ops.h"

namespace frames {

namespace {

using Kind = support::MouseEvent::Kind;

// The visible input field whose area holds the screen cell; 0 when none does.
std::uint16_t FieldAt(FrameRecord& frm, std::uint16_t col, std::uint16_t row) {
  const Rect inner = InnerRect(frm);
  if (col < inner.left || col > inner.right || row < inner.top || row > inner.bottom) return 0;
  const std::uint16_t count = Count(frm.fields);
  for (std::uint32_t f = 1; f <= count; ++f) {
    if (!IsInputField(frm, f) || !FieldVisible(frm, f)) continue;
    const std::uint32_t c = FieldScreenColumn(frm, f), r = FieldScreenRow(frm, f);
    if (col >= c && col < c + FieldWidth(frm, f) && row >= r && row < r + FieldHeight(frm, f))
      return f;
  }
  return 0;
}

// The first input field that the view shows whole; 0 when it shows none.
std::uint16_t FirstVisibleInputField(FrameRecord& frm) {
  const std::uint16_t count = Count(frm.fields);
  for (std::uint32_t f = 1; f <= count; ++f)
    if (IsInputField(frm, f) && FieldVisible(frm, f)) return f;
  return 0;
}

// The click that made an EDITOR field current, until its editor takes it.
struct EditorClick {
  const FrameRecord* frm = nullptr;
  std::uint16_t field = 0;
  support::MouseEvent event;
} editorClick;

}  // namespace

bool TakeEditorClick(const FrameRecord& frm, support::MouseEvent& event) {
  const EditorClick click = editorClick;
  editorClick = EditorClick();
  if (click.frm != &frm || click.field != frm.currentField) return false;
  event = click.event;
  return true;
}

std::uint16_t WheelRow(FrameRecord& frm, bool down) {
  constexpr std::uint16_t kWheelLines = 3;
  const std::uint16_t row = frm.viewRow;
  if (!down) return static_cast<std::uint16_t>(row - (row < kWheelLines ? row : kWheelLines));
  const std::uint16_t more = ScrollAmount(frm, ViewRect(frm), ScrollDirection::kDown);
  return static_cast<std::uint16_t>(row + (more < kWheelLines ? more : kWheelLines));
}

bool WheelEvent(bool& down) {
  support::MouseEvent e;
  if (!support::LastMouseEvent(e) || e.kind == Kind::kPress) return false;
  down = e.kind == Kind::kWheelDown;
  return true;
}

void MouseNavigation(FrameRecord& frm, text::CharsRef command) {
  support::MouseEvent e;
  if (!support::LastMouseEvent(e)) return;
  if (e.kind != Kind::kPress) {
    const std::uint16_t oldRow = frm.viewRow;
    const std::uint16_t row = WheelRow(frm, e.kind == Kind::kWheelDown);
    if (row == oldRow) return;
    ScrollView(frm, row, oldRow, frm.viewCol, frm.viewCol);
    const std::uint16_t current = frm.currentField;
    if (FieldVisible(frm, current)) {
      // The lines drawn afresh may show the current field without its pointer bar.
      if (FieldInfo(frm, current).kind != FieldKind::kEditor) HighlightField(frm, current, true);
      return;
    }
    // The current field went out of view: the first field in view takes its place, so that
    // nothing is entered out of sight. A view without an input field is not scrolled to.
    const std::uint16_t shown = FirstVisibleInputField(frm);
    if (shown == 0) {
      ScrollView(frm, oldRow, row, frm.viewCol, frm.viewCol);
      if (FieldInfo(frm, current).kind != FieldKind::kEditor) HighlightField(frm, current, true);
      return;
    }
    frm.currentField = 0;
    GotoField(frm, shown);
    return;
  }
  const std::uint16_t field = FieldAt(frm, e.col, e.row);
  if (field == 0) return;
  GotoField(frm, field);
  // The editor of an EDITOR field starts only now: it puts its cursor where the click was.
  if (FieldInfo(frm, field).kind == FieldKind::kEditor && frm.currentField == field) {
    editorClick.frm = &frm;
    editorClick.field = field;
    editorClick.event = e;
  }
  // Coming from another group the pointer lands on that group's selected choice; the click
  // chose this one.
  if (frm.currentField != field && SameGroup(frm, frm.currentField, field)) GotoField(frm, field);
  if (FieldInfo(frm, field).IsSelector()) NavigateByKey(frm, key::kEnter, command);
}

}  // namespace frames
