// `velbrick --run FILE.DSP ENTRY`: the application's frames, one after the other, in one frame
// record, until a command is "0" or names no frame of the file.
#include "driver/run_mode.h"

#include <cstdio>
#include <string>

#include "driver/batch_questions.h"
#include "files/record_file.h"
#include "frames/display_file.h"
#include "frames/frame.h"
#include "frames/frame_run.h"
#include "support/error_report.h"
#include "text/strings.h"

namespace driver {

namespace {

// What went wrong while the file was opened: the conditions are collected here instead of
// being shown on the screen, so that a file that cannot be run leaves the terminal alone.
std::string openTrouble;

void NoteByName(text::CharsView name) {
  if (!openTrouble.empty()) openTrouble += "; ";
  const std::string n(name.data, name.Len());
  if (n == "RecompileDsp")
    openTrouble += "it was made by another version of the compiler and must be compiled again";
  else if (n == "NdxDam")
    openTrouble += "its index is damaged";
  else
    openTrouble += "condition " + n;
}
void NoteDamage(files::RecordFile&) { NoteByName("NdxDam"); }
void NoteReport(text::CharsView message) {
  if (!openTrouble.empty()) openTrouble += "; ";
  openTrouble.append(message.data, message.Len());
}

}  // namespace

bool OpenForRun(files::RecordFile& f, text::CharsView name) {
  const auto recordMessage = files::RecordMessage;
  const auto damage = files::FileDamage;
  const auto frameMessage = frames::FrameMessage;
  const text::ReportErrorProc report = support::ReportError;
  files::RecordMessage = NoteByName;
  files::FileDamage = NoteDamage;
  frames::FrameMessage = NoteByName;
  support::ReportError = NoteReport;
  openTrouble.clear();
  const bool opened = frames::OpenDisplayFile(f, name);
  files::RecordMessage = recordMessage;
  files::FileDamage = damage;
  frames::FrameMessage = frameMessage;
  support::ReportError = report;
  const std::string shown(name.data, name.Len());
  if (!opened) {
    std::fprintf(stderr, "velbrick: %s cannot be opened as a display file%s%s.\n", shown.c_str(),
                 openTrouble.empty() ? "" : ": ", openTrouble.c_str());
    return false;
  }
  if (!openTrouble.empty()) {
    std::fprintf(stderr, "velbrick: %s cannot be run: %s.\n", shown.c_str(), openTrouble.c_str());
    frames::CloseDisplayFile(f);
    return false;
  }
  return true;
}


int RunApplication(text::CharsView file, text::CharsView entry) {
  // As on a batch command line, a name without an extension is a display file's.
  text::Chars<kLongestFileName + 8> name;
  text::Assign(file, name);
  DefaultExtension(name, ".DSP");
  if (file.Len() > kLongestFileName || name.Len() > kLongestFileName) {
    std::fprintf(stderr, "velbrick: the file name %.*s is too long.\n",
                 static_cast<int>(file.Len()), file.data);
    return kRunFailed;
  }
  file = name;
  files::RecordFile f = nullptr;
  if (!OpenForRun(f, file)) return kRunFailed;
  text::Chars<frames::kFrameNameLength + 1> first(entry);
  text::CompressBlanks(first);
  if (entry.Len() > frames::kFrameNameLength || first.Len() == 0 ||
      !frames::FrameExists(f, first)) {
    std::fprintf(stderr, "velbrick: %.*s is not a frame in file %.*s.\n",
                 static_cast<int>(entry.Len()), entry.data, static_cast<int>(file.Len()),
                 file.data);
    frames::CloseDisplayFile(f);
    return kRunFailed;
  }
  frames::Frame frm = nullptr;
  frames::NewFrame(screen::kBaseWindow, frm);
  if (frm == nullptr) {
    frames::CloseDisplayFile(f);
    return kRunFailed;
  }
  frm->file = f;
  text::Chars<frames::kFrameNameLength> next(first);
  frames::RunFrameSequence(*frm, next);
  // The last frame's list is most often the file's current record, which the file's close
  // disposes; a list of the frame's own (the copy kept over a help frame) goes with the frame.
  if (lists::IsList(f->currentRecord) && lists::ListReaches(frm->root, f->currentRecord))
    frm->sharedLists = true;
  frames::DisposeFrame(frm);
  frames::CloseDisplayFile(f);
  return 0;
}

}  // namespace driver
