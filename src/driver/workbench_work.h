// What the workbench's menu actions share: the source read whole, written back and edited,
// the frame lines compiled, and a compiled frame tried out as the run-time shows it.
#pragma once

#include <cstdint>
#include <string>

#include "entry/edit_params.h"
#include "frames/frame.h"
#include "lists/gen_list.h"
#include "text/chars.h"

namespace driver {

// The workbench's form of opening the source: a loaded source may be saved first ("SaveEdt"),
// the name is asked ("EdtName", ".EDT" added) and the file read whole into the source list,
// tabs expanded. A file that does not exist may start a new source ("NewFileQ": the current
// frame lines, or the new source template); another failure shows "FileError" and asks again.
// False when no name is given.
bool OpenWorkbenchSource();

// Writes the source list to the source file name (asked for when there is none); "FileError"
// on failure.
bool WriteSource();

// An output display file is open, or is opened now ("DspName", "CreateQ").
bool EnsureDisplayFile();
// The workbench's form of OpenOutputDisplayFile: the file opened (or created) is committed.
bool OpenDisplayFileNow();
// Writes the output display file's index and marks it clean when something was written to it
// since: between two actions the file on disk is whole, for other programs and after a kill.
void CommitDisplayFile();

// Edits lines with the text editor; the movement keys are taken out of the field exit keys
// meanwhile, so that the editor has them. True when the text was changed.
bool EditLines(lists::List& lines, entry::EditParams& params);

// An editor parameter record for the whole screen, as the menu actions begin with.
void WholeScreenParams(entry::EditParams& params);

// Compiles the frame lines into the compiled frame; the last frame name becomes the frame's
// name. An error is reported (its line kept in the driver state) and the result is false.
bool CompileFrameLines();

// While one lives, frames of the application (tried out or run) have the whole screen's status
// line, as they have when they run alone; the workbench's own screen comes back afterwards.
class ApplicationScreen {
 public:
  ApplicationScreen();
  ~ApplicationScreen();
  ApplicationScreen(const ApplicationScreen&) = delete;
  ApplicationScreen& operator=(const ApplicationScreen&) = delete;

 private:
  std::uint16_t columns_ = 0, rows_ = 0;
};

// Says on the status line what the last action did, until the next key.
void Confirm(const std::string& text);
// A file name as the status line shows it (code page 437).
std::string Shown(text::CharsView fileName);
// "NAME written: N lines." on the status line.
void ConfirmWritten(text::CharsView fileName, lists::List text);
// "1 frame", "2 frames".
std::string Counted(std::uint32_t n, const char* what);

// Shows the compiled frame in frm (a record on the output display file) and runs it from field
// 1. The compiled frame stays the driver's.
void TryOutFrame(frames::FrameRecord& frm);

// A new frame record on the output display file, for try-outs; null when memory is short.
frames::Frame NewTryOutFrame();
// Releases it, leaving the compiled frame it may show with the driver.
void DisposeTryOutFrame(frames::Frame& frm);

}  // namespace driver
