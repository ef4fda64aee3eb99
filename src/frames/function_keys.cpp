// The default FunctionKeys: help, memory status, cancel, finish and the exit key.
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/field_kinds.h"
#include "frames/frame_builders.h"
#include "frames/frame_run.h"
#include "frames/memory_status.h"
#include "screen/screen_interface.h"
#include "screen/window_prims.h"
#include "support/error_report.h"
#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace frames {

namespace {

inline constexpr char kExitQuestion[] =
    "Press the F2 key again to exit, or press any other key to resume.";
inline constexpr std::uint8_t kHelpTextWindow = 4;  // top left
inline constexpr std::uint8_t kQuestionWindow = 6;  // top right

// The field's help frame, else the frame's, else its help text; the screen as it was after.
void ShowHelp(FrameRecord& frm) {
  const std::uint16_t width = screen::ScreenInterface.width(frm.window);
  const std::uint16_t height = screen::ScreenInterface.height(frm.window);
  screen::SavedArea saved;
  // Saved before any help is drawn, with the size taken from frm's window while frm still
  // describes the calling frame.
  screen::SaveArea(1, 1, width, height, saved);
  text::Chars<kFrameNameLength> fieldHelp;
  // Without fields or a current field the name stays blank, and the choice falls to the frame's
  // own help.
  if (Count(frm.fields) > 0 && frm.currentField != 0)
    fieldHelp = text::Chars<kFrameNameLength>(FieldInfo(frm, frm.currentField).HelpFrame());
  if (!text::IsBlank(fieldHelp)) {
    ShowHelpFrame(frm, fieldHelp);
  } else if (!text::IsBlank(frm.helpFrame)) {
    // A copy, because ShowHelpFrame loads the help frames into frm itself and so overwrites
    // frm.helpFrame while it runs.
    const text::Chars<kFrameNameLength> name(frm.helpFrame);
    ShowHelpFrame(frm, name);
  } else if (Count(frm.helpText) > 0) {
    ShowTextWindow(frm, kHelpTextWindow, frm.helpText);
  }
  screen::RestoreArea(saved, 1, 1);
}

}  // namespace

// Help, memory and a declined exit set key to 0 and leave CONTINUE as the command. Cancel and
// finish keep the key and change only the command; other keys pass through with CONTINUE.
void DefaultFunctionKeys(FrameRecord& frm, std::uint16_t& key, text::CharsRef command) {
  text::Assign(kContinue, command);
  if (key == HelpKey) {
    ShowHelp(frm);
    key = 0;
  } else if (key == MemoryKey) {
    ShowMemoryStatus();
    key = 0;
  } else if (key == CancelKey) {
    // The command is a frame name: RunFrameSequence loads that frame next, and a blank name ends
    // the sequence.
    text::Assign(frm.parentFrame, command);
  } else if (key == FinishKey) {
    const FieldInfo info(frm, frm.currentField);
    // A GOTO field leads to its own target; from other fields, or without fields, the frame's next
    // frame is taken.
    if (Count(frm.fields) > 0 && info.IsGoto())
      text::Assign(info.Target(), command);
    else
      text::Assign(frm.nextFrame, command);
  } else if (key == ExitKey) {
    std::uint16_t answer = 0;
    screen::MessageBoxText(kQuestionWindow, kExitQuestion, support::AnyKey, answer);
    // Only a second press of the exit key ends the program; another answer drops the key and the
    // dialogue goes on.
    if (answer == ExitKey) support::AbortProgram("");
    key = 0;
  }
}

}  // namespace frames
