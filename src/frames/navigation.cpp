// Moving between fields: the input fields in field order, CHOICE groups as radio buttons,
// the nearest field in a direction, GotoField and the keys that move the pointer bar.
#include <cstdlib>

#include "frames/accessors.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/field_kinds.h"
#include "frames/frame_builders.h"
#include "frames/prompts.h"
#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace frames {

namespace {

// The input field after field (or, with forward FALSE, before it), searching on from the
// other end when there is none; field itself when no other input field exists.
std::uint16_t StepInputField(FrameRecord& frm, std::uint16_t field, bool forward) {
  const std::uint16_t count = Count(frm.fields);
  for (std::uint32_t step = 1; step <= count; ++step) {
    std::uint32_t n;
    if (forward)
      n = (static_cast<std::uint32_t>(field) + step - 1) % count + 1;
    else
      n = (static_cast<std::uint32_t>(field) + count - step - 1 + count) % count + 1;
    if (IsInputField(frm, static_cast<std::uint16_t>(n))) return static_cast<std::uint16_t>(n);
  }
  return field;
}

// The next tab stop: the input field after the current one, or after the current one's group,
// so that Tab passes a group of choices without moving its selection.
std::uint16_t NextStop(FrameRecord& frm) {
  const std::uint16_t current = frm.currentField;
  return StepInputField(frm, FieldInfo(frm, current).IsChoice() ? GroupLast(frm, current) : current,
                        true);
}

std::uint16_t PreviousStop(FrameRecord& frm) {
  const std::uint16_t current = frm.currentField;
  return StepInputField(frm, FieldInfo(frm, current).IsChoice() ? GroupFirst(frm, current) : current,
                        false);
}

// Do the neighbouring choices of field's group stand in one column (vertical) or on one row?
// A group of one choice is both.
bool GroupLies(FrameRecord& frm, std::uint16_t field, bool vertical) {
  const std::uint16_t first = GroupFirst(frm, field);
  const std::uint16_t last = GroupLast(frm, field);
  if (first == last) return true;
  return vertical ? FieldColumn(frm, first) == FieldColumn(frm, first + 1)
                  : FieldRow(frm, first) == FieldRow(frm, first + 1);
}

// The next (or previous) choice of the current field's group, wrapping.
std::uint16_t StepChoice(FrameRecord& frm, bool forward) {
  const std::uint16_t current = frm.currentField;
  const std::uint16_t first = GroupFirst(frm, current);
  const std::uint16_t last = GroupLast(frm, current);
  if (forward) return current >= last ? first : current + 1;
  return current <= first ? last : current - 1;
}

// Is there an input field after (or before) the current one whose row (or column) lies beyond
// the current field's in that direction?
bool InputFieldBeyond(FrameRecord& frm, bool later, bool byRow) {
  const std::uint16_t current = frm.currentField;
  const std::uint16_t count = Count(frm.fields);
  const std::uint16_t here = byRow ? FieldRow(frm, current) : FieldColumn(frm, current);
  if (later) {
    for (std::uint32_t n = current + 1u; n <= count; ++n) {
      const auto f = static_cast<std::uint16_t>(n);
      if (!IsInputField(frm, f)) continue;
      if ((byRow ? FieldRow(frm, f) : FieldColumn(frm, f)) > here) return true;
    }
  } else {
    for (std::uint16_t f = 1; f < current; ++f) {
      if (!IsInputField(frm, f)) continue;
      if ((byRow ? FieldRow(frm, f) : FieldColumn(frm, f)) < here) return true;
    }
  }
  return false;
}

std::uint16_t Link(FrameRecord& frm, std::uint16_t n, text::CharsRef name) {
  name[0] = 0;
  if (Count(frm.links) < n) return 0;
  std::int16_t kind = 0;
  lists::GetElmt(frm.links, n, name, kind);
  text::CompressBlanks(name);
  return static_cast<std::uint16_t>(name.Len());
}

// Link positions in the link list.
enum : std::uint16_t { kAbove = 1, kBelow = 2, kLeftLink = 3, kRightLink = 4 };

// Moves along a direction: a choice in a group lying that way, the field found by find, the
// link, or the fallback field.
void Move(FrameRecord& frm, bool inGroup, bool forwardInGroup, bool beyond, std::uint16_t found,
          std::uint16_t link, std::uint16_t fallback, text::CharsRef command) {
  if (inGroup) {
    GotoField(frm, StepChoice(frm, forwardInGroup));
  } else if (beyond) {
    GotoField(frm, found);
  } else {
    Command name;
    if (Link(frm, link, name) > 0) {
      text::Assign(name, command);
    } else {
      GotoField(frm, fallback);
    }
  }
}

std::uint16_t ViewHeight(FrameRecord& frm) {
  const Rect view = ViewRect(frm);
  return view.bottom >= view.top ? static_cast<std::uint16_t>(view.bottom - view.top + 1) : 1;
}

bool AllInputFieldsAre(FrameRecord& frm, FieldKind kind) {
  const std::uint16_t count = Count(frm.fields);
  bool any = false;
  for (std::uint32_t f = 1; f <= count; ++f) {
    if (!IsInputField(frm, f)) continue;
    any = true;
    if (FieldInfo(frm, f).kind != kind) return false;
  }
  return any;
}

// A choice's name, or nextFrame when it has none: what a menu returns.
void ChoiceCommand(FrameRecord& frm, std::uint16_t field, text::CharsRef command) {
  text::Chars<field::kNameLength> name(FieldInfo(frm, field).record.Name());
  if (text::IsBlank(name))
    text::Assign(frm.nextFrame, command);
  else
    text::Assign(name, command);
}

// The first CHOICE or GOTO field whose selector is key (letters in either case); 0 if none.
std::uint16_t SelectorField(FrameRecord& frm, std::uint16_t key) {
  const std::uint16_t count = Count(frm.fields);
  for (std::uint32_t f = 1; f <= count; ++f) {
    const FieldInfo info(frm, f);
    if (!info.IsSelector() || info.record.Selector() == 0) continue;
    if (support::CapKey(info.record.Selector()) == support::CapKey(key)) return f;
  }
  return 0;
}

}  // namespace

std::uint16_t GroupFirst(FrameRecord& frm, std::uint16_t field) {
  const FieldInfo info(frm, field);
  if (!info.IsChoice()) return field;
  std::uint16_t first = field;
  // Walk back over the choices before this one, as far as its place says.
  for (std::uint16_t i = 1; i < info.Place() && first > 1; ++i) {
    if (!FieldInfo(frm, first - 1).IsChoice()) break;
    --first;
  }
  return first;
}

std::uint16_t GroupLast(FrameRecord& frm, std::uint16_t field) {
  const std::uint16_t first = GroupFirst(frm, field);
  const FieldInfo head(frm, first);
  if (!head.IsChoice()) return field;
  const std::uint16_t count = Count(frm.fields);
  std::uint16_t last = first;
  for (std::uint16_t i = 1; i < head.GroupSize() && last < count; ++i) {
    const FieldInfo next(frm, last + 1);
    if (!next.IsChoice() || next.Place() == 1) break;
    ++last;
  }
  return last < field ? field : last;
}

bool SameGroup(FrameRecord& frm, std::uint16_t a, std::uint16_t b) {
  if (a == 0 || b == 0) return false;
  if (!FieldInfo(frm, a).IsChoice() || !FieldInfo(frm, b).IsChoice()) return false;
  return GroupFirst(frm, a) == GroupFirst(frm, b);
}

void SetSelected(FrameRecord& frm, std::uint16_t field, bool on) {
  FieldRecord record;
  GetFieldRecord(frm, field, record);
  record.bytes[field::kSelected] = on ? 1 : 0;
  PutFieldRecord(record, frm, field);
}

bool IsInputField(FrameRecord& frm, std::uint16_t field) {
  if (field == 0 || field > Count(frm.fields)) return false;
  return !IsShownOnly(FieldInfo(frm, field).kind);
}

std::uint16_t FirstInputField(FrameRecord& frm) {
  const std::uint16_t count = Count(frm.fields);
  for (std::uint32_t f = 1; f <= count; ++f)
    if (IsInputField(frm, f)) return f;
  return 1;
}

std::uint16_t LastInputField(FrameRecord& frm) {
  const std::uint16_t count = Count(frm.fields);
  for (std::uint16_t f = count; f >= 1; --f)
    if (IsInputField(frm, f)) return f;
  return count;
}

std::uint16_t NextInputField(FrameRecord& frm) { return StepInputField(frm, frm.currentField, true); }

std::uint16_t PreviousInputField(FrameRecord& frm) {
  return StepInputField(frm, frm.currentField, false);
}

std::uint16_t TabStops(FrameRecord& frm) {
  const std::uint16_t count = Count(frm.fields);
  std::uint16_t stops = 0;
  for (std::uint32_t f = 1; f <= count; ++f) {
    const FieldInfo info(frm, f);
    if (!info.IsChoice() || GroupFirst(frm, f) == f) ++stops;
  }
  return stops;
}

std::uint16_t FindNearestField(FrameRecord& frm, std::uint16_t from, std::uint16_t column,
                               std::uint16_t row, Direction direction) {
  if (from != 0) {
    column = FieldColumn(frm, from);
    row = FieldRow(frm, from);
  }
  const bool up = direction == Direction::kUp || direction == Direction::kUpLeft ||
                  direction == Direction::kUpRight;
  const bool down = direction == Direction::kDown || direction == Direction::kDownLeft ||
                    direction == Direction::kDownRight;
  const bool left = direction == Direction::kLeft || direction == Direction::kUpLeft ||
                    direction == Direction::kDownLeft;
  const bool right = direction == Direction::kRight || direction == Direction::kUpRight ||
                     direction == Direction::kDownRight;
  const bool forward = down || direction == Direction::kRight;
  // From a field the scan runs over the fields after it (or before it); from a point, over all.
  const std::int32_t first = FirstInputField(frm);
  const std::int32_t last = LastInputField(frm);
  std::int32_t n = forward ? (from != 0 ? from + 1 : first) : (from != 0 ? from - 1 : last);
  std::uint16_t best = 0;
  std::uint32_t bestDistance = 0;
  std::int32_t bestDx = 0, bestDy = 0;
  for (; forward ? n <= last : n >= first; n += forward ? 1 : -1) {
    const auto f = static_cast<std::uint16_t>(n);
    if (!IsInputField(frm, f)) continue;
    const std::int32_t c = FieldColumn(frm, f);
    const std::int32_t r = FieldRow(frm, f);
    if ((up && r >= row) || (down && r <= row) || (left && c >= column) || (right && c <= column))
      continue;
    const std::int32_t dx = std::abs(c - column);
    const std::int32_t dy = std::abs(r - row);
    if (best != 0) {
      const std::int32_t bestRow = FieldRow(frm, best);
      if (direction == Direction::kDown && r > bestRow) break;
      if (direction == Direction::kUp && r < bestRow) break;
      if ((direction == Direction::kRight || direction == Direction::kLeft) && dx > bestDx &&
          dy > bestDy)
        break;
    }
    // Distances in 32 bits: squares of long frames' row distances overflow 16.
    const std::uint32_t squared = static_cast<std::uint32_t>(dx * dx + dy * dy);
    std::uint32_t distance = 0;
    while ((distance + 1) * (distance + 1) <= squared) ++distance;
    if (best == 0 || distance < bestDistance) {
      best = f;
      bestDistance = distance;
      bestDx = dx;
      bestDy = dy;
    }
  }
  if (best != 0) return best;
  return from != 0 ? from : frm.currentField;
}

void GotoField(FrameRecord& frm, std::uint16_t field) {
  if (Count(frm.fields) == 0) return;
  // 1. Wrap-around at both ends. A display field gives way to the input field after it, so
  // that a frame run from field 1 whose first fields are display fields starts at the top.
  if (field == 0) {
    field = LastInputField(frm);
  } else if (field > Count(frm.fields)) {
    field = FirstInputField(frm);
  }
  if (!IsInputField(frm, field)) field = StepInputField(frm, field, true);
  if (!IsInputField(frm, field)) return;  // no input field at all
  // 2.
  if (field == frm.currentField) return;
  // 3. Inside a group the selection moves like a radio button.
  const std::uint16_t current = frm.currentField;
  if (current != 0 && SameGroup(frm, current, field)) {
    SetSelected(frm, current, false);
    HighlightField(frm, current, false);
    SetSelected(frm, field, true);
    frm.currentField = field;
    BringFieldIntoView(frm, field);
    HighlightField(frm, field, true);
    return;
  }
  if (current != 0) HighlightField(frm, current, false);
  // 4. Into a group: its selected choice, or its first one, which becomes selected.
  if (FieldInfo(frm, field).IsChoice()) {
    const std::uint16_t first = GroupFirst(frm, field);
    const std::uint16_t last = GroupLast(frm, field);
    std::uint16_t chosen = 0;
    for (std::uint32_t f = first; f <= last && chosen == 0; ++f)
      if (FieldInfo(frm, f).Selected()) chosen = f;
    if (chosen == 0) {
      chosen = first;
      SetSelected(frm, chosen, true);
    }
    field = chosen;
  }
  // 5, 6.
  frm.currentField = field;
  BringFieldIntoView(frm, field);
  if (FieldInfo(frm, field).kind != FieldKind::kEditor) HighlightField(frm, field, true);
  if (StatusLineEnabled) {
    text::Chars<kPromptLength> prompt;
    GetPrompt(frm, field, prompt);
    StatusLineMessage(frm, prompt);
  }
}

void NavigateByKey(FrameRecord& frm, std::uint16_t key, text::CharsRef command) {
  const std::uint16_t current = frm.currentField;
  const FieldInfo info(frm, current);
  if (key == key::kDown || key == key::kUp) {
    const bool down = key == key::kDown;
    const bool beyond = InputFieldBeyond(frm, down, true);
    Move(frm, info.IsChoice() && GroupLies(frm, current, true), down, beyond,
         beyond ? FindNearestField(frm, current, 0, 0, down ? Direction::kDown : Direction::kUp) : 0,
         down ? kBelow : kAbove, down ? FirstInputField(frm) : LastInputField(frm), command);
  } else if (key == key::kRight || key == key::kLeft) {
    const bool right = key == key::kRight;
    const std::uint16_t stop = right ? NextStop(frm) : PreviousStop(frm);
    Move(frm, info.IsChoice() && GroupLies(frm, current, false), right,
         InputFieldBeyond(frm, right, false), stop, right ? kRightLink : kLeftLink, stop, command);
  } else if (key == key::kTab) {
    GotoField(frm, NextStop(frm));
  } else if (key == key::kShiftTab) {
    GotoField(frm, PreviousStop(frm));
  } else if (key == key::kCtrlPgUp) {
    GotoField(frm, FirstInputField(frm));
  } else if (key == key::kCtrlPgDn) {
    GotoField(frm, LastInputField(frm));
  } else if (key == key::kPgUp) {
    if (frm.viewRow == 0) {
      GotoField(frm, FirstInputField(frm));
    } else {
      const std::uint16_t row = FieldRow(frm, current);
      const std::uint16_t height = ViewHeight(frm);
      const std::uint16_t point = row > height ? static_cast<std::uint16_t>(row - height) : 0;
      GotoField(frm, FindNearestField(frm, 0, FieldColumn(frm, current), point, Direction::kDown));
    }
  } else if (key == key::kPgDn) {
    if (FieldVisible(frm, LastInputField(frm))) {
      GotoField(frm, LastInputField(frm));
    } else {
      const std::uint32_t point = FieldRow(frm, current) + static_cast<std::uint32_t>(ViewHeight(frm));
      GotoField(frm, FindNearestField(frm, 0, FieldColumn(frm, current),
                                      static_cast<std::uint16_t>(point > 65535 ? 65535 : point),
                                      Direction::kUp));
    }
  } else if (key == key::kEnter) {
    const bool menu = TabStops(frm) == 1;
    if (info.IsGoto()) {
      text::Assign(info.Target(), command);
    } else if (info.IsChoice()) {
      if (menu)
        ChoiceCommand(frm, current, command);
      else
        GotoField(frm, NextStop(frm));
    } else if (menu) {
      text::Assign(frm.nextFrame, command);
    } else {
      GotoField(frm, NextStop(frm));
    }
  } else if (key == key::kMouse) {
    MouseNavigation(frm, command);
  } else {
    const std::uint16_t field = SelectorField(frm, key);
    if (field == 0) return;
    GotoField(frm, field);
    // Coming from another group the pointer lands on that group's selected choice; the
    // selector chose this one.
    if (frm.currentField != field && SameGroup(frm, frm.currentField, field)) GotoField(frm, field);
    if (AllInputFieldsAre(frm, FieldKind::kGoto))
      text::Assign(FieldInfo(frm, field).Target(), command);
    else if (AllInputFieldsAre(frm, FieldKind::kChoice))
      ChoiceCommand(frm, field, command);
  }
}

void ScrollByKey(FrameRecord& frm, std::uint16_t key, text::CharsRef command) {
  const Rect view = ViewRect(frm);
  const std::uint16_t height = ViewHeight(frm);
  const std::uint16_t oldRow = frm.viewRow, oldCol = frm.viewCol;
  std::uint16_t row = oldRow, col = oldCol;
  const auto down = [&] { return ScrollAmount(frm, view, ScrollDirection::kDown); };
  const auto right = [&] { return ScrollAmount(frm, view, ScrollDirection::kRight); };
  const auto least = [](std::uint16_t a, std::uint16_t b) { return a < b ? a : b; };
  switch (key) {
    case key::kDown: row = static_cast<std::uint16_t>(row + least(1, down())); break;
    case key::kUp: row = static_cast<std::uint16_t>(row - least(1, row)); break;
    case key::kPgDn: row = static_cast<std::uint16_t>(row + least(height, down())); break;
    case key::kPgUp: row = static_cast<std::uint16_t>(row - least(height, row)); break;
    case key::kRight: col = static_cast<std::uint16_t>(col + least(1, right())); break;
    case key::kLeft: col = static_cast<std::uint16_t>(col - least(1, col)); break;
    case key::kTab: col = static_cast<std::uint16_t>(col + least(8, right())); break;
    case key::kShiftTab: col = static_cast<std::uint16_t>(col - least(8, col)); break;
    case key::kEnter: text::Assign(frm.nextFrame, command); return;
    case key::kMouse: {
      bool wheelDown = false;
      if (!WheelEvent(wheelDown)) return;
      row = WheelRow(frm, wheelDown);
      break;
    }
    default: return;
  }
  ScrollView(frm, row, oldRow, col, oldCol);
}

}  // namespace frames
