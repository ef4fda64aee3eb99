// `velbrick --run FILE.DSP ENTRY`: the application's frames, one after the other, in one frame
// record, until a command is "0" or names no frame of the file.
#include "driver/run_mode.h"

#include <cstdio>
#include <string>

#include "driver/batch_questions.h"
#include "driver/run_results.h"
#include "files/record_file.h"
#include "frames/display_file.h"
#include "frames/frame.h"
#include "frames/frame_run.h"
#include "platform/file_replace.h"
#include "support/error_report.h"
#include "support/file_problem.h"
#include "text/strings.h"

namespace driver {

namespace {

// What went wrong while the file was opened: the conditions are collected here instead of
// being shown on the screen, so that a file that cannot be run leaves the terminal alone.
std::string openTrouble;

// Set once the index is found damaged: its records can no longer be looked up, so a version
// record that is not found then says nothing about the compiler that made the file.
bool indexDamaged = false;

void NoteByName(text::CharsView name) {
  const std::string n(name.data, name.Len());
  if (n == "RecompileDsp" && indexDamaged) return;
  if (n == "NdxDam") indexDamaged = true;
  if (!openTrouble.empty()) openTrouble += "; ";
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

void SettingsBeforeShow(frames::FrameRecord& frm, void* context) {
  ApplySettings(frm, static_cast<RunResults*>(context)->settings);
}
void ValuesAfterRun(frames::FrameRecord& frm, text::CharsView, void* context) {
  NoteFrameValues(frm, *static_cast<RunResults*>(context));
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
  indexDamaged = false;
  const bool opened = frames::OpenDisplayFile(f, name);
  files::RecordMessage = recordMessage;
  files::FileDamage = damage;
  frames::FrameMessage = frameMessage;
  support::ReportError = report;
  const std::string shown(name.data, name.Len());
  // A name that points at nothing, or at a directory, says so.
  if (!opened && openTrouble.empty())
    openTrouble = support::FileTroubleText(support::FindFileTrouble(name, false));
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


bool OpenWithFrame(text::CharsView file, text::CharsView frame, files::RecordFile& f,
                   text::Chars<frames::kFrameNameLength>& name) {
  // As on a batch command line, a name without an extension is a display file's.
  text::Chars<kLongestFileName + 8> fileName;
  text::Assign(file, fileName);
  DefaultExtension(fileName, ".DSP");
  if (file.Len() > kLongestFileName || fileName.Len() > kLongestFileName) {
    std::fprintf(stderr, "velbrick: the file name %.*s is too long.\n",
                 static_cast<int>(file.Len()), file.data);
    return false;
  }
  file = fileName;
  if (!OpenForRun(f, file)) return false;
  text::Chars<frames::kFrameNameLength + 1> wanted(frame);
  text::CompressBlanks(wanted);
  if (frame.Len() > frames::kFrameNameLength || wanted.Len() == 0 ||
      !frames::FrameExists(f, wanted)) {
    std::fprintf(stderr, "velbrick: %.*s is not a frame in file %.*s.\n",
                 static_cast<int>(frame.Len()), frame.data, static_cast<int>(file.Len()),
                 file.data);
    frames::CloseDisplayFile(f);
    return false;
  }
  name = text::Chars<frames::kFrameNameLength>(wanted);
  return true;
}

void DisposeRunFrame(frames::Frame& frm, files::RecordFile f) {
  // The last frame's list is most often the file's current record, which the file's close
  // disposes; a list of the frame's own (the copy kept over a help frame) goes with the frame.
  if (lists::IsList(f->currentRecord) && lists::ListReaches(frm->root, f->currentRecord))
    frm->sharedLists = true;
  frames::DisposeFrame(frm);
  frames::CloseDisplayFile(f);
}

int RunApplication(text::CharsView file, text::CharsView entry, const RunOptions& options) {
  RunResults results;
  bool settingsOk = true;
  for (const char* given : options.settings) {
    FieldSetting setting;
    std::string why;
    if (ParseSetting(given, setting, why)) {
      results.settings.push_back(setting);
    } else {
      std::fprintf(stderr, "velbrick: --set %s: %s.\n", setting.given.c_str(), why.c_str());
      settingsOk = false;
    }
  }
  if (options.output != nullptr) {
    std::string why;
    if (!platform::CanReplaceFile(options.output, why)) {
      std::fprintf(stderr, "velbrick: the results cannot be written to %s: %s.\n", options.output,
                   why.c_str());
      settingsOk = false;
    }
  }
  files::RecordFile f = nullptr;
  text::Chars<frames::kFrameNameLength> first;
  if (!OpenWithFrame(file, entry, f, first)) return kRunFailed;
  if (!CheckSettings(f, results.settings) || !settingsOk) {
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
  frames::SequenceWatch watch;
  watch.context = &results;
  if (!results.settings.empty()) watch.loaded = SettingsBeforeShow;
  if (options.output != nullptr) watch.left = ValuesAfterRun;
  frames::RunFrameSequence(*frm, next, &watch);
  int status = 0;
  if (options.output != nullptr) {
    std::string why;
    if (!platform::ReplaceFile(options.output, ResultsJson(results, next), why)) {
      std::fprintf(stderr, "velbrick: the results cannot be written to %s: %s.\n", options.output,
                   why.c_str());
      status = kRunFailed;
    }
  }
  DisposeRunFrame(frm, f);
  return status;
}

}  // namespace driver
