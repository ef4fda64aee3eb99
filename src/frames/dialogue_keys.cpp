// The dialogue's key variables and key sets, its procedure variables and their start-up values.
#include "frames/dialogue.h"
#include "frames/frame_builders.h"
#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace frames {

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
  text::AppendSet(FunctionKeySet, "{27, 315, 316, 317, 324}");
  text::AppendSet(NavigationKeys, "{13, 9, 271, 328, 336, 329, 331, 333, 337, 374, 388}");
  text::AppendSet(FieldExitKeys, "{13, 9, 271, 328, 336, 329, 331, 333, 337, 374, 388}");
  text::AppendSet(FieldExitKeys, "{27, 317, 324}");
  // No key of the keyboard has this code: a click or the wheel leaves a field as a move does.
  text::InclElement(FieldExitKeys, key::kMouse);
  text::AppendSet(EditKeys, "{8, ' '..'~', 128..175, 224..253}");
  text::AppendSet(EditKeys, "{274, 288, 338, 339, 327, 335, 371, 372}");
  FunctionKeys = DefaultFunctionKeys;
  FieldEntry = DefaultFieldEntry;
}

}  // namespace frames
