// The dialogue of a frame on the screen: ControlFrame moves the pointer bar from field to field,
// hands each field to its entry procedure, handles the function keys and the required fields,
// and ends with a command.
//
// A command is a 20-character text: a frame name to go to, a field name, "CANCEL" (replaced by
// the frame's parentFrame), "SUBMIT" (replaced by its nextFrame), "CONTINUE" (stay), or
// "MovePointerBar" (a handler made another field current). The key variables and key sets are
// global, set by InitDialogue; every comparison uses the variable, not the constant.
#pragma once

#include <cstdint>

#include "frames/frame.h"
#include "support/keyboard_ops.h"
#include "support/keys.h"
#include "text/chars.h"
#include "text/sets.h"

namespace frames {

inline constexpr std::size_t kCommandLength = 20;
using Command = text::Chars<kCommandLength>;

// The dialogue names keys as key::kEnter, from the program's one table.
namespace key = support::key;

// The key variables (F1, F2, F3, F10 and Esc at start-up).
extern std::uint16_t HelpKey;
extern std::uint16_t ExitKey;
extern std::uint16_t MemoryKey;
extern std::uint16_t FinishKey;
extern std::uint16_t CancelKey;

// {27, 315, 316, 317, 324}
extern text::KeySet FunctionKeySet;
// {13, 9, 271, 328, 336, 329, 331, 333, 337, 374, 388}
extern text::KeySet NavigationKeys;
// The navigation keys and {27, 317, 324}.
extern text::KeySet FieldExitKeys;
// {8, ' '..'~', 128..175, 224..253} and {274, 288, 338, 339, 327, 335, 371, 372}.
extern text::KeySet EditKeys;

// The two handlers the dialogue calls. Both leave a command: "CONTINUE" means the dialogue
// goes on with the key they leave behind.
using FunctionKeysProc = void (*)(FrameRecord& frm, std::uint16_t& key, text::CharsRef command);
using FieldEntryProc = void (*)(FrameRecord& frm, std::uint16_t column, std::uint16_t row,
                                std::uint16_t& key, text::CharsRef command);
extern FunctionKeysProc FunctionKeys;
extern FieldEntryProc FieldEntry;

// The default FunctionKeys: help key, memory key, cancel key, finish key, exit key (twice ends
// the program through support::AbortProgram).
void DefaultFunctionKeys(FrameRecord& frm, std::uint16_t& key, text::CharsRef command);
// The default FieldEntry until the field entry replaces it: reads one key of the field exit
// keys, passes it to FunctionKeys, and leaves the field as it was.
void DefaultFieldEntry(FrameRecord& frm, std::uint16_t column, std::uint16_t row,
                       std::uint16_t& key, text::CharsRef command);

// Runs the dialogue of a frame already on the screen. startField 0 means the first input
// field; a message that is not empty is shown in a message window before the first key; redraw
// draws the frame text first. command holds the frame's nextFrame on entry and the result on
// return.
void ControlFrame(FrameRecord& frm, std::uint16_t startField, text::CharsView message,
                  bool redraw, text::CharsRef command);

// Input fields are all fields but DISPLAY fields; fields count from 1.
std::uint16_t FirstInputField(FrameRecord& frm);   // 1 when there is none
std::uint16_t LastInputField(FrameRecord& frm);    // the field count when there is none
std::uint16_t NextInputField(FrameRecord& frm);    // after the current one, wrapping to field 1
std::uint16_t PreviousInputField(FrameRecord& frm);  // before it, wrapping to the last
// Is the field an input field (it exists and is no DISPLAY field)?
bool IsInputField(FrameRecord& frm, std::uint16_t field);
// The number of fields that are not CHOICE plus the number of CHOICE groups.
std::uint16_t TabStops(FrameRecord& frm);

// Makes field current: wrap-around at the ends, display fields skipped, the selection moved
// inside a CHOICE group, the pointer bar drawn, the field brought into view, its prompt shown.
void GotoField(FrameRecord& frm, std::uint16_t field);

enum class Direction : std::uint8_t { kUp, kDown, kRight, kLeft, kUpLeft, kDownLeft, kUpRight,
                                      kDownRight };
// The input field nearest to the given field's position (or, when from is 0, to column and
// row) in that direction; from itself when none qualifies.
std::uint16_t FindNearestField(FrameRecord& frm, std::uint16_t from, std::uint16_t column,
                               std::uint16_t row, Direction direction);

// Handles a key a handler left with "CONTINUE": moves between fields and groups, or sets
// command to a linked frame, a GOTO target, a choice's name or nextFrame.
void NavigateByKey(FrameRecord& frm, std::uint16_t key, text::CharsRef command);
// The mouse key the handler left: a click on an input field makes it current and chooses a
// GOTO field or a choice as Enter does; the wheel scrolls the view three lines.
void MouseNavigation(FrameRecord& frm, text::CharsRef command);
// The click that made the current field of frm, an EDITOR field, current: true once, so that
// its editor puts the cursor on the cell clicked; false when the field was reached otherwise.
bool TakeEditorClick(const FrameRecord& frm, support::MouseEvent& event);
// The view row three lines up or down from the present one, as far as the text goes.
std::uint16_t WheelRow(FrameRecord& frm, bool down);
// Was the last mouse key a turn of the wheel, and which way?
bool WheelEvent(bool& down);
// The keys of a frame without tab stops: they scroll the view; Enter sets command := nextFrame.
void ScrollByKey(FrameRecord& frm, std::uint16_t key, text::CharsRef command);

// The key variables, the key sets and both procedure variables at their defaults.
void InitDialogue();

}  // namespace frames
