// The start-up order: one list of Init calls. A module joins by adding its call at its place.
#include "driver/start_up.h"

#include <cstring>

#include "compiler/compiler.h"
#include "entry/editor.h"
#include "entry/field_entry.h"
#include "entry/line_edit.h"
#include "entry/sound.h"
#include "files/record_file.h"
#include "files/repair.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/display_file.h"
#include "frames/frame.h"
#include "frames/frame_stack.h"
#include "frames/prompts.h"
#include "frames/value_encoding.h"
#include "lists/gen_list.h"
#include "platform/ansi_console.h"
#include "platform/bios_video.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/ems.h"
#include "platform/environment.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "platform/video_output.h"
#include "screen/messages.h"
#include "screen/screen_interface.h"
#include "screen/video_layer.h"
#include "screen/window_prims.h"
#include "storage/dos_memory.h"
#include "storage/handle_manager.h"
#include "storage/vstorage.h"
#include "support/dos_environment.h"
#include "support/error_report.h"
#include "support/file_ops.h"
#include "support/keyboard_ops.h"
#include "text/codec.h"
#include "text/search.h"
#include "text/sets.h"

namespace driver {

void InitExitProcedure() {
  platform::ExitHook previous = platform::SetExitHook(support::FinishTermProcs);
  if (previous != nullptr && previous != support::FinishTermProcs) support::InstallTermProc(previous);
}

void RunStartUp(int argc, const char* const* argv) {
  RunStartUp(StartUpScope{}, argc, argv);
}

void RunStartUp(const StartUpScope& scope, int argc, const char* const* argv) {
  const auto up = [&](Layer l) { return l <= scope.top; };
  const bool host = scope.host;
  // The heap and the low-level services of the emulated PC.
  if (scope.memoryKib != 0) {
    platform::InitMemory(scope.memoryKib);
  } else {
    platform::InitMemory();
  }
  // The signals first: a file-size limit must fail expanded memory's file quietly, not end
  // the program before it has begun.
  if (host) platform::InitProcess();
  platform::InitEms();
  if (host) {
    platform::InitTerminal();
    platform::InitConsole();
    platform::InitKeyboard();
    platform::InitEnvironment(argc, argv);
  }
  platform::InitDosFiles();
  if (host) platform::InitSpeaker();
  // The string utilities.
  if (up(Layer::kText)) text::InitStrings();
  if (up(Layer::kSupport)) {
    // The keyboard reader: the yes/no and any-key sets.
    support::InitKeyboardOps();
    // The error hooks and the termination procedures.
    support::InitErrorReport();
  }
  // The set and value codecs.
  if (up(Layer::kText)) {
    text::InitSets();
    text::InitCodec();
  }
  // VStorage with plain DOS memory.
  if (up(Layer::kStorage)) storage::InitVStorage();
  // The DOS error texts and console line output.
  if (up(Layer::kSupport)) support::InitDosFile();
  // VStorage's DOS-memory hooks on the heap, and the exit procedure.
  if (up(Layer::kStorage)) storage::InitDosMemory();
  if (host) {
    InitExitProcedure();
    // The DOS environment: the run-time-only flag.
    support::InitDosEnvironment();
  }
  // Video.
  if (up(Layer::kFilesAndScreen)) {
    if (scope.screenCols != 0) {
      platform::InitVideoHardware(scope.screenCols, scope.screenRows);
    } else {
      platform::InitVideoHardware();
    }
    if (scope.videoOutput) platform::InitVideoOutput();
    platform::InitAnsiConsole();
    if (scope.videoMethod != nullptr) {
      screen::InitVideo(text::CharsView(scope.videoMethod, std::strlen(scope.videoMethod) + 1));
    } else {
      screen::InitVideo();
    }
  }
  // GenList.
  if (up(Layer::kLists)) lists::InitGenList();
  if (up(Layer::kFilesAndScreen)) {
    // Window primitives (they replace the console error query by a windowed one).
    screen::InitWindowPrims();
    // The screen interface.
    screen::InitScreenInterface();
  }
  // The entry editors: sound, the insert mode, the default prompts.
  if (up(Layer::kCompilerAndEntry)) {
    entry::InitSound();
    entry::InitLineEdit();
  }
  if (up(Layer::kFrames)) frames::InitPrompts();
  // The message repertoire.
  if (up(Layer::kFilesAndScreen)) screen::InitMessages();
  if (up(Layer::kFrames)) {
    // The frame run-time.
    frames::InitValueEncoding();
    frames::InitFrames();
    frames::InitFrameStack();
    frames::InitDisplay();
    // The dialogue's keys and its default handlers (the field entry replaces its own after this).
    frames::InitDialogue();
  }
  if (up(Layer::kCompilerAndEntry)) {
    // The field entry takes the dialogue's field entry.
    entry::InitFieldEntry();
    // The text editor behind the editor's procedure variable.
    entry::InitEditor();
  }
  // Display files.
  if (up(Layer::kFrames)) frames::InitDisplayFile();
  if (up(Layer::kFilesAndScreen)) {
    // Record files, with the repair as their file-damage handler.
    files::InitRecordFile();
    files::InitRepair();
  }
  // Their messages in the repertoire's box, from the screen layer they cannot call themselves.
  if (up(Layer::kFrames)) files::RecordMessage = screen::ShowMessage;
  // The compiler: role colours, colour codes, field mark.
  if (up(Layer::kCompilerAndEntry)) compiler::InitCompiler();
  // Last, expanded memory and handles: VStorage moves into expanded memory when it is there.
  if (up(Layer::kStorage)) storage::InitHandleManager();
}

}  // namespace driver
