// The dialogue's key variables and key sets, its procedure variables and their start-up values.
#include "frames/dialogue.h"
#include "frames/frame_builders.h"

#include <initializer_list>

#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace frames {

namespace {

void Include(text::KeySet& set, std::initializer_list<std::uint16_t> keys) {
  for (const std::uint16_t k : keys) text::InclElement(set, k);
}

// The moves from field to field, which also end a field's entry.
constexpr std::initializer_list<std::uint16_t> kMoveKeys = {
    key::kEnter, key::kTab,  key::kShiftTab, key::kUp,        key::kDown,     key::kPgUp,
    key::kLeft,  key::kRight, key::kPgDn,    key::kCtrlPgDn, key::kCtrlPgUp};

}  // namespace

std::uint16_t HelpKey = key::kF1;
std::uint16_t ExitKey = key::kF2;
std::uint16_t MemoryKey = key::kF3;
std::uint16_t FinishKey = key::kF10;
std::uint16_t CancelKey = key::kEsc;

text::KeySet FunctionKeySet{};
text::KeySet NavigationKeys{};
text::KeySet FieldExitKeys{};
text::KeySet EditKeys{};

FunctionKeysProc FunctionKeys = DefaultFunctionKeys;
FieldEntryProc FieldEntry = DefaultFieldEntry;

void DefaultFieldEntry(FrameRecord& frm, std::uint16_t, std::uint16_t, std::uint16_t& key,
                       text::CharsRef command) {
  text::KeySet keys{};
  text::SetUnion(FieldExitKeys, FunctionKeySet, keys);
  do {
    key = support::ReadKey(keys);
    FunctionKeys(frm, key, command);
  } while (!text::InSet(FieldExitKeys, key));
}

void InitDialogue() {
  HelpKey = key::kF1;
  ExitKey = key::kF2;
  MemoryKey = key::kF3;
  FinishKey = key::kF10;
  CancelKey = key::kEsc;
  for (text::KeySet* s : {&FunctionKeySet, &NavigationKeys, &FieldExitKeys, &EditKeys})
    text::ClearSet(*s);
  Include(FunctionKeySet, {key::kEsc, key::kF1, key::kF2, key::kF3, key::kF10});
  Include(NavigationKeys, kMoveKeys);
  Include(FieldExitKeys, kMoveKeys);
  Include(FieldExitKeys, {key::kEsc, key::kF3, key::kF10});
  // No key of the keyboard has this code: a click or the wheel leaves a field as a move does.
  text::InclElement(FieldExitKeys, key::kMouse);
  text::AppendSet(EditKeys, "{' '..'~', 128..175, 224..253}");
  Include(EditKeys, {key::kBackspace, key::kAltE, key::kAltD, key::kIns, key::kDel, key::kHome,
                     key::kEnd, key::kCtrlLeft, key::kCtrlRight});
  FunctionKeys = DefaultFunctionKeys;
  FieldEntry = DefaultFieldEntry;
}

}  // namespace frames
