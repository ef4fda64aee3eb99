// The workbench: the menu loop over the tool display file's menu frames, and its start and end.
#include "driver/workbench.h"

#include <cstring>

#include "driver/driver_state.h"
#include "driver/workbench_menus.h"
#include "driver/workbench_questions.h"
#include "driver/workbench_work.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/display_file.h"
#include "frames/frame_cache.h"
#include "frames/frame_run.h"
#include "screen/screen_interface.h"
#include "support/dos_environment.h"
#include "support/error_report.h"
#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace driver {

namespace {

// The menus the loop acts on, cached once. Each is preloaded by name as well as through the
// links from TopMenu, so that the menus need no links that would send an arrow key elsewhere.
constexpr const char* kMenus[] = {"TopMenu", "FileMenu", "EditMenu", "CompMenu", "DispMenu"};

// Put back on every way out: light grey on black, the screen cleared, the cursor as it was.
void RestoreScreen() {
  screen::ScreenHooks& s = screen::ScreenInterface;
  s.setForeground(screen::kBaseWindow, 7);
  s.setBackground(screen::kBaseWindow, 0);
  s.setAttribute(screen::kBaseWindow, 0);
  s.clear(screen::kBaseWindow, 1, 1, s.width(screen::kBaseWindow), s.height(screen::kBaseWindow));
  s.setCursorSize(screen::kBaseWindow, state.savedCursorSize);
}

void Start() {
  // A name on the command line is offered as the first file name asked for.
  text::Chars<128> first;
  if (support::ParsedParam(1, first)) text::Assign(first, state.rememberedFileName);
  screen::ScreenHooks& s = screen::ScreenInterface;
  state.savedCursorSize = s.cursorSize(screen::kBaseWindow);
  s.setCursorSize(screen::kBaseWindow, 0);
  support::InstallTermProc(RestoreScreen);
  lists::NewList(state.frameCache);
  for (const char* menu : kMenus)
    frames::PreloadFrames(state.toolDisplayFile, text::CharsView(menu, std::strlen(menu)), state.frameCache);
  frames::StatusLineEnabled = false;
  frames::FrameRecord& banner = DialogueFrame();
  frames::PresentFrame(banner, "Banner");
  frames::StatusLineEnabled = true;
  // The workbench's frames make a screen of the banner's size at the top left; on a larger
  // screen its status line stays at the foot of that screen, under the menus it speaks of.
  frames::SetStatusLineScreen(static_cast<std::uint16_t>(banner.right + 1),
                              static_cast<std::uint16_t>(banner.bottom + 1));
}

// Leaving with changes to the source that are not in its file yet asks whether to write them
// first; Esc at the question, or a write that fails, stays in the workbench.
bool MayLeave() {
  if (!lists::IsList(state.source) || !state.sourceChanged) return true;
  const Answer answer = AskYesNoFrame("SaveEdt");
  if (answer == Answer::kCancelled) return false;
  return answer == Answer::kNo || WriteSource();
}

// One pass of the menu loop; false when the user leaves.
bool MenuPass() {
  frames::Command command("TopMenu");
  char selector = 0;
  text::Chars<frames::kFrameNameLength> lastFrame;
  frames::RunFrameChain(state.frameCache, DialogueFrame(), command, selector, lastFrame);
  if (text::Equal(command, "0")) return !MayLeave();
  const char upper = static_cast<char>(support::CapKey(static_cast<unsigned char>(selector)));
  if (text::Equal(lastFrame, "FileMenu")) {
    FileMenuAction(upper);
  } else if (text::Equal(lastFrame, "EditMenu")) {
    EditMenuAction(upper);
  } else if (text::Equal(lastFrame, "CompMenu")) {
    CompMenuAction(upper);
  } else if (text::Equal(lastFrame, "DispMenu")) {
    DispMenuAction(upper);
  } else if (text::Equal(lastFrame, "TopMenu")) {
    if (text::Equal(command, "Banner")) return true;
    if (upper == 'R') RunApplicationAction();
    if (upper == 'X') return !MayLeave();
  } else {
    support::ReportError("Error in TopMenu loop logic");
  }
  return true;
}

}  // namespace

void RunWorkbench() {
  Start();
  while (MenuPass()) {
  }
  lists::DisposeList(state.frameCache);
  frames::SetStatusLineScreen(0, 0);
  frames::CloseDisplayFile(state.toolDisplayFile);
  support::RunTermProcs();
}

}  // namespace driver
