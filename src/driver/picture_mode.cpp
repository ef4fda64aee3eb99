// A frame's first look as an SVG picture.
#include "driver/picture_mode.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run_mode.h"
#include "frames/dialogue.h"
#include "frames/display_file.h"
#include "frames/frame.h"
#include "frames/frame_run.h"
#include "platform/bios_video.h"
#include "platform/file_replace.h"
#include "platform/keyboard.h"
#include "platform/screen_picture.h"
#include "support/shown_argument.h"
#include "text/strings.h"

namespace driver {

namespace {

// The screen when the dialogue first asked for a key; empty until then.
std::vector<std::uint8_t> taken;
frames::FunctionKeysProc runFunctionKeys = nullptr;
frames::FieldEntryProc runFieldEntry = nullptr;

void TakeScreen() {
  if (!taken.empty()) return;
  const std::uint8_t* cells = platform::VideoMemory();
  taken.assign(cells, cells + std::size_t{platform::VideoColumns()} * platform::VideoRows() * 2);
}

// Both handlers are reached first when the dialogue waits for its first key: for a CHOICE or
// GOTO field and a frame that waits for any key right after the key is read, for the other
// fields before the entry draws anything.
void TakingFunctionKeys(frames::FrameRecord& frm, std::uint16_t& key, text::CharsRef command) {
  TakeScreen();
  runFunctionKeys(frm, key, command);
}
void TakingFieldEntry(frames::FrameRecord& frm, std::uint16_t column, std::uint16_t row,
                      std::uint16_t& key, text::CharsRef command) {
  TakeScreen();
  runFieldEntry(frm, column, row, key, command);
}

// The keyboard becomes a pipe of Esc keys, which leave any frame, so the dialogue never waits
// for a person and the renderer (which starts only for the program's own standard input)
// never starts.
bool KeysFromPipe() {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const std::string keys(64, '\x1b');
  const bool written = ::write(fds[1], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  ::close(fds[1]);
  platform::InitKeyboard(fds[0]);
  return written;
}

}  // namespace

int DrawFramePicture(text::CharsView file, text::CharsView frame, const char* out) {
  std::string why;
  if (!platform::CanReplaceFile(out, why)) {
    support::ArgumentMessage(std::string("the picture cannot be written to ") + out + ": " + why +
                             ".");
    return kRunFailed;
  }
  files::RecordFile f = nullptr;
  text::Chars<frames::kFrameNameLength> wanted;
  if (!OpenWithFrame(file, frame, f, wanted)) return kRunFailed;
  // Renamed over the display file, the picture would take the place of every frame in it.
  if (platform::NamesOpenFile(out, f->handle)) {
    support::ArgumentMessage(std::string("the picture cannot be written to ") + out +
                             ": it is the display file being drawn.");
    frames::CloseDisplayFile(f);
    return kRunFailed;
  }
  frames::Frame frm = nullptr;
  frames::NewFrame(screen::kBaseWindow, frm);
  if (frm == nullptr || !KeysFromPipe()) {
    if (frm != nullptr) frames::DisposeFrame(frm);
    frames::CloseDisplayFile(f);
    std::fputs("velbrick: the frame cannot be shown.\n", stderr);
    return kRunFailed;
  }
  frm->file = f;
  taken.clear();
  runFunctionKeys = frames::FunctionKeys;
  runFieldEntry = frames::FieldEntry;
  frames::FunctionKeys = TakingFunctionKeys;
  frames::FieldEntry = TakingFieldEntry;
  text::Chars<frames::kFrameNameLength> command(wanted);
  frames::RunFrame(*frm, command);
  // A DISPLAYONLY frame asks for no key: it looks as it is left.
  TakeScreen();
  frames::FunctionKeys = runFunctionKeys;
  frames::FieldEntry = runFieldEntry;
  DisposeRunFrame(frm, f);
  const std::string title(wanted.s, wanted.Len());
  const std::string picture =
      platform::ScreenPicture(taken.data(), platform::VideoColumns(), platform::VideoRows(), title);
  if (!platform::ReplaceFile(out, picture, why)) {
    support::ArgumentMessage(std::string("the picture cannot be written to ") + out + ": " + why +
                             ".");
    return kRunFailed;
  }
  return 0;
}

}  // namespace driver
