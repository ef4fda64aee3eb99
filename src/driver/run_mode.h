// Running an application: `velbrick --run FILE.DSP ENTRY` runs the frame sequence from the entry
// frame in one frame record, as the workbench's "Running an application" does.
#pragma once

#include <string>
#include <vector>

#include "files/record_file.h"
#include "frames/frame.h"
#include "frames/frame_run.h"
#include "text/chars.h"

namespace driver {

inline constexpr int kRunFailed = 2;  // the display file or the entry frame cannot be used
inline constexpr int kRunCancelled = 4;  // the user left the entry frame with the cancel key
// --output's name for standard output.
inline constexpr char kResultsToStandardOutput[] = "-";

// Opens the display file (version check included) and runs the sequence: each frame is loaded,
// shown in its stored rectangle and run from field 1; its command names the next frame, until
// the command is "0" or names no frame of the file. A missing or damaged file or a missing
// entry frame goes to standard error and the result is kRunFailed, the terminal untouched;
// otherwise 0.
// Opens a display file (version check included) with every condition collected instead of
// shown on the screen: false, the file closed and the reason on standard error, when it cannot
// be used.
bool OpenForRun(files::RecordFile& f, text::CharsView name);
// OpenForRun on the display file named file, ".DSP" added to a name without an extension (the
// name opened goes into named); a name too long is refused on standard error.
bool OpenNamedForRun(files::RecordFile& f, text::CharsView file, std::string& named);
// The display file named file (".DSP" added to a name without an extension) opened for a run
// and frame (runs of blanks squeezed) looked up in it: false, the file closed and the reason on
// standard error, when either cannot be used; otherwise name := the frame's name.
bool OpenWithFrame(text::CharsView file, text::CharsView frame, files::RecordFile& f,
                   text::Chars<frames::kFrameNameLength>& name);
// Releases a frame record that ran frames of f, then closes f.
void DisposeRunFrame(frames::Frame& frm, files::RecordFile f);

// What the calling program asks of a run: the file the results go to (null: none) and the
// settings FRAME.FIELD=VALUE made before each frame is shown.
struct RunOptions {
  const char* output = nullptr;
  std::vector<const char*> settings;
  bool linear = false;  // the dialogue as lines on standard input and output (linear_dialogue.h)
  // Told of each frame too, after the settings are made and after its dialogue (may be null).
  const frames::SequenceWatch* watch = nullptr;
};

// Settings that cannot be made and an output file that cannot be written (a name that is not a
// regular file or free, or the display file itself) are named on standard error before
// anything is shown, and the result is kRunFailed. The results are written when the sequence
// ends ("-": to standard output); a run ended otherwise (the exit key pressed twice, the
// input's end, an interruption) writes none. A sequence that ends with the entry frame left by
// the cancel key gives kRunCancelled, otherwise 0.
int RunApplication(text::CharsView file, text::CharsView entry, const RunOptions& options = {});

}  // namespace driver
