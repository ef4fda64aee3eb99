// ControlFrame: the dialogue of one frame, from the first key to the command it ends with.
#include "frames/dialogue.h"

#include "frames/accessors.h"
#include "frames/display.h"
#include "frames/field_kinds.h"
#include "frames/frame_builders.h"
#include "lists/gen_list.h"
#include "lists/text_lines.h"
#include "platform/video_output.h"
#include "support/error_report.h"
#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace frames {

namespace {

inline constexpr char kRequiredMessage[] = "This field must be filled in. Press any key.";
inline constexpr char kAnyKeyMessage[] = "Press Any Key To Continue.";
inline constexpr std::uint8_t kNoteWindow = 7;  // bottom right

// The function keys, the navigation keys and every selector of the frame (a letter in both
// cases).
void FrameKeySet(FrameRecord& frm, text::KeySet& keys) {
  text::SetUnion(FunctionKeySet, NavigationKeys, keys);
  text::InclElement(keys, key::kMouse);
  const std::uint16_t count = Count(frm.fields);
  for (std::uint32_t f = 1; f <= count; ++f) {
    const FieldInfo info(frm, f);
    if (!info.IsSelector()) continue;
    const std::uint16_t selector = info.record.Selector();
    if (selector == 0 || selector >= 512) continue;
    text::InclElement(keys, selector);
    if (selector < 256) {
      const char c = static_cast<char>(selector);
      if (c >= 'a' && c <= 'z') text::InclElement(keys, support::CapKey(selector));
      if (c >= 'A' && c <= 'Z') text::InclElement(keys, static_cast<std::uint16_t>(selector + 32));
    }
  }
}

bool AllDisplayFields(FrameRecord& frm) {
  const std::uint16_t count = Count(frm.fields);
  for (std::uint32_t f = 1; f <= count; ++f)
    if (IsInputField(frm, f)) return false;
  return true;
}

// An EDITOR field is blank when no line of its text holds anything but blanks.
bool EditorBlank(FrameRecord& frm, std::uint16_t field) {
  lists::List lines = 0;
  return !EditorTextList(frm, field, lines) || lists::IsBlankText(lines);
}

// The first REQUIRED input field left blank; 0 when there is none. A display field is never
// asked for: the dialogue cannot reach it to fill it in.
std::uint16_t BlankRequiredField(FrameRecord& frm) {
  const std::uint16_t count = Count(frm.fields);
  for (std::uint32_t f = 1; f <= count; ++f) {
    const FieldInfo info(frm, f);
    if (!info.Required() || !IsInputField(frm, f)) continue;
    if (info.kind == FieldKind::kEditor) {
      if (EditorBlank(frm, f)) return f;
      continue;
    }
    text::Chars<kSegmentTextLength> value;
    GetFieldText(frm, f, value);
    if (text::IsBlank(value)) return f;
  }
  return 0;
}

bool HasEntryBox(const FrameRecord& frm) { return frm.entryBox[0] != 0; }
bool HasExitBox(const FrameRecord& frm) { return frm.exitBox[0] != 0; }

// With VB_CURSOR=follow the hidden cursor stands on the pointer bar's first cell while the
// dialogue waits at a CHOICE or GOTO field (the entries put it at the editing position
// themselves).
void CursorToField(FrameRecord& frm, std::uint16_t field) {
  if (!platform::CursorFollowsFocus() || !FieldVisible(frm, field)) return;
  screen::ScreenInterface.setCursor(frm.window, FieldScreenColumn(frm, field),
                                    FieldScreenRow(frm, field));
}
// A frame without a field to stand on (one that waits for any key, a text that scrolls): the
// cursor stands at the top left of its text.
void CursorToText(FrameRecord& frm) {
  if (!platform::CursorFollowsFocus()) return;
  const Rect inner = InnerRect(frm);
  screen::ScreenInterface.setCursor(frm.window, inner.left, inner.top);
}

// A HITANYKEY frame: any key ends it, the function keys do their work first.
void HitAnyKey(FrameRecord& frm, text::CharsRef command) {
  if (StatusLineEnabled) StatusLineMessage(frm, kAnyKeyMessage);
  // A click is a key too; a turn of the wheel is not.
  text::KeySet keys = support::AnyKey;
  text::InclElement(keys, key::kMouse);
  for (;;) {
    CursorToText(frm);
    std::uint16_t key = support::ReadKey(keys);
    bool down = false;
    if (key == key::kMouse && WheelEvent(down)) continue;
    if (!text::InSet(FunctionKeySet, key)) {
      text::Assign(frm.nextFrame, command);
      break;
    }
    FunctionKeys(frm, key, command);
    if (!text::Equal(command, kContinue)) {
      frm.cancelled = key == CancelKey;
      break;
    }
  }
  if (HasExitBox(frm)) DrawFrameBox(frm, false);
}

// One round of the field's handler: a key for CHOICE and GOTO fields, the field entry for the
// others.
void RunHandler(FrameRecord& frm, const text::KeySet& keys, std::uint16_t& key,
                text::CharsRef command) {
  const std::uint16_t current = frm.currentField;
  const FieldInfo info(frm, current);
  switch (info.kind) {
    case FieldKind::kChoice:
    case FieldKind::kGoto:
      CursorToField(frm, current);
      key = support::ReadKey(keys);
      FunctionKeys(frm, key, command);
      break;
    case FieldKind::kEditor:
    case FieldKind::kInteger:
    case FieldKind::kReal:
    case FieldKind::kString:
      FieldEntry(frm, FieldScreenColumn(frm, current), FieldScreenRow(frm, current), key, command);
      if (FieldInfo(frm, current).record.Changed()) frm.modified = true;
      break;
    case FieldKind::kDisplay:
    case FieldKind::kNone: {
      text::Chars<kSegmentTextLength> value;
      GetFieldText(frm, current, value);
      text::Chars<128> message("Bad type in ControlFrame. Text = ");
      text::Append(message, value);
      support::ReportError(message);
      // Going on, the field is treated as a button without a target, so that the pointer
      // bar can still be moved off it.
      key = support::ReadKey(keys);
      FunctionKeys(frm, key, command);
      break;
    }
  }
}

}  // namespace

void ControlFrame(FrameRecord& frm, std::uint16_t startField, text::CharsView message,
                  bool redraw, text::CharsRef command) {
  // 1.
  screen::ScreenInterface.setCursorSize(frm.window, 0);
  text::Chars<256> pending(message);
  if (redraw) DrawFrame(frm, InnerRect(frm));
  const std::uint16_t stops = TabStops(frm);
  text::Assign(frm.nextFrame, command);
  frm.cancelled = false;
  text::KeySet keys{};
  FrameKeySet(frm, keys);
  // 2. to 4.
  switch (frm.kind) {
    case format::FrameKind::kDisplayOnly:
      return;
    case format::FrameKind::kHitAnyKey:
      if (HasEntryBox(frm)) DrawFrameBox(frm, true);
      HitAnyKey(frm, command);
      return;
    case format::FrameKind::kInput:
      if (HasEntryBox(frm)) DrawFrameBox(frm, true);
      break;
  }
  // 5.
  DrawSelectorFields(frm);
  frm.currentField = 0;
  if (startField == 0 && stops > 0) GotoField(frm, FirstInputField(frm));
  const bool scrollOnly = stops == 0 || AllDisplayFields(frm);
  // A frame without a field to enter has no prompt: the last frame's must not stay behind.
  if (scrollOnly) StatusLineMessage(frm, text::CharsView("", 0));
  std::uint16_t key = 0;
  // 6.
  for (;;) {
    if (startField != 0 && stops > 0) {
      GotoField(frm, startField);
      startField = 0;
    }
    if (pending.Len() > 0) {
      ShowMessageWindow(frm, kNoteWindow, pending);
      pending[0] = 0;
    }
    if (scrollOnly) {
      CursorToText(frm);
      key = support::ReadKey(keys);
      FunctionKeys(frm, key, command);
      if (text::Equal(command, kContinue)) ScrollByKey(frm, key, command);
    } else {
      const std::uint16_t before = frm.currentField;
      RunHandler(frm, keys, key, command);
      if (text::Equal(command, kMovePointerBar)) {
        text::Assign(kContinue, command);
        const std::uint16_t chosen = frm.currentField;
        frm.currentField = before;
        GotoField(frm, chosen);
      } else {
        frm.currentField = before;
        if (text::Equal(command, kContinue)) NavigateByKey(frm, key, command);
      }
    }
    if (text::Equal(command, kContinue)) continue;
    if (key == CancelKey || key == ExitKey) {
      frm.cancelled = key == CancelKey;
      break;
    }
    if (text::Equal(command, kCancel)) {
      text::Assign(frm.parentFrame, command);
      break;
    }
    if (text::Equal(command, kSubmit)) {
      text::Assign(frm.nextFrame, command);
      break;
    }
    const std::uint16_t blank = BlankRequiredField(frm);
    if (blank == 0) break;
    text::Assign(kRequiredMessage, pending);
    startField = blank;
    key = key::kNoKey;
    text::Assign(kContinue, command);
  }
  // 7.
  if (stops > 0 && frm.currentField != 0) {
    HighlightField(frm, frm.currentField, false);
    // The field list's cursor stays on the current field: a cached frame takes its current
    // field from there the next time it is run.
    if (frm.currentField <= Count(frm.fields)) lists::PlaceCursor(frm.fields, frm.currentField);
  }
  if (HasExitBox(frm)) DrawFrameBox(frm, false);
}

}  // namespace frames
