// `velbrick --run FILE.DSP ENTRY`: the application's frames, one after the other, in one frame
// record, until a command is "0" or names no frame of the file.
#include "driver/run_mode.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "driver/batch_questions.h"
#include "driver/linear_dialogue.h"
#include "driver/run_results.h"
#include "files/record_file.h"
#include "frames/display_file.h"
#include "frames/frame.h"
#include "frames/frame_run.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/file_replace.h"
#include "support/error_report.h"
#include "support/file_problem.h"
#include "support/shown_argument.h"
#include "text/strings.h"

namespace driver {

namespace {

// The version record's trouble; which of the two it is, is told once the file is open.
constexpr char kOtherVersion[] =
    "it was made by another version of the compiler and must be compiled again";
constexpr char kNoVersion[] =
    "it has no version record (RepVers); compiling its source again mends it";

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
    openTrouble += kOtherVersion;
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

// What the run keeps of each frame it leaves: how it was left, and the values when the caller
// asked for them.
struct RunWatch {
  RunResults results;
  bool values = false;
  bool linear = false;
  std::string lastFrame;
  const frames::SequenceWatch* also = nullptr;
};

void SettingsBeforeShow(frames::FrameRecord& frm, void* context) {
  auto* watch = static_cast<RunWatch*>(context);
  ApplySettings(frm, watch->results.settings);
  if (watch->linear) LinearFrameLoaded(frm);
  if (watch->also != nullptr && watch->also->loaded != nullptr)
    watch->also->loaded(frm, watch->also->context);
}
void AfterRun(frames::FrameRecord& frm, text::CharsView command, void* context) {
  auto* watch = static_cast<RunWatch*>(context);
  watch->results.cancelled = frm.cancelled;
  watch->lastFrame.assign(frm.name.s, frm.name.Len());
  if (watch->values) NoteFrameValues(frm, watch->results);
  if (watch->also != nullptr && watch->also->left != nullptr)
    watch->also->left(frm, command, watch->also->context);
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
    support::ArgumentMessage(shown + " cannot be opened as a display file" +
                             (openTrouble.empty() ? "" : ": ") + openTrouble + ".");
    return false;
  }
  const std::size_t other = openTrouble.find(kOtherVersion);
  if (other != std::string::npos) {
    // A file without the record is no file of another version: its record was deleted.
    text::Chars<files::kRecordNameLength> version(frames::kVersionRecord);
    std::int32_t position = 0;
    std::uint16_t used = 0, capacity = 0;
    if (!files::FindRecord(f, version, position, used, capacity))
      openTrouble.replace(other, sizeof kOtherVersion - 1, kNoVersion);
  }
  if (!openTrouble.empty()) {
    support::ArgumentMessage(shown + " cannot be run: " + openTrouble + ".");
    frames::CloseDisplayFile(f);
    return false;
  }
  return true;
}

bool OpenNamedForRun(files::RecordFile& f, text::CharsView file, std::string& named) {
  // As on a batch command line, a name without an extension is a display file's.
  text::Chars<kLongestFileName + 8> fileName;
  text::Assign(file, fileName);
  DefaultExtension(fileName, ".DSP");
  if (file.Len() > kLongestFileName || fileName.Len() > kLongestFileName) {
    support::ArgumentMessage("the file name " + std::string(file.data, file.Len()) +
                             " is too long.");
    return false;
  }
  named.assign(fileName.s, fileName.Len());
  return OpenForRun(f, fileName);
}

bool OpenWithFrame(text::CharsView file, text::CharsView frame, files::RecordFile& f,
                   text::Chars<frames::kFrameNameLength>& name) {
  std::string named;
  if (!OpenNamedForRun(f, file, named)) return false;
  file = text::CharsView(named.data(), named.size());
  // Names are stored in code page 437; a name typed at a UTF-8 shell ("CAFÉ") is converted
  // as a UTF-8 source is, and bytes that are no UTF-8 are taken as they are.
  const std::string stored = platform::Utf8TextToCp437(std::string_view(frame.data, frame.Len()));
  text::Chars<frames::kFrameNameLength + 1> wanted(text::CharsView(stored.c_str(), stored.size() + 1));
  text::CompressBlanks(wanted);
  if (stored.size() > frames::kFrameNameLength || wanted.Len() == 0 ||
      !frames::FrameExists(f, wanted)) {
    support::ArgumentMessage(std::string(frame.data, frame.Len()) + " is not a frame in file " +
                             std::string(file.data, file.Len()) + ".");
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

namespace {

// Where the results go: "-" is standard output; a file is refused before the run when it may
// not be replaced or is the display file being run.
bool ResultsTargetOk(const char* output, files::RecordFile f) {
  if (std::strcmp(output, kResultsToStandardOutput) == 0) return true;
  std::string why;
  if (!platform::CanReplaceFile(output, why)) {
    support::ArgumentMessage(std::string("the results cannot be written to ") + output + ": " +
                             why + ".");
    return false;
  }
  if (f != nullptr && platform::NamesOpenFile(output, f->handle)) {
    support::ArgumentMessage(std::string("the results cannot be written to ") + output +
                             ": it is the display file being run.");
    return false;
  }
  return true;
}

bool WriteResults(const char* output, const std::string& json) {
  std::string why;
  const bool toStandardOutput = std::strcmp(output, kResultsToStandardOutput) == 0;
  if (toStandardOutput) {
    // Through the console: while the screen is shown on the same terminal the text waits for
    // the restore, as every other line written to standard output does.
    std::uint32_t written = 0;
    const int error =
        platform::ConsoleWrite(1, json.data(), static_cast<std::uint32_t>(json.size()), written);
    if (error == 0 && written == json.size()) return true;
    why = error != 0 ? std::strerror(error) : "not everything could be written";
  } else if (platform::ReplaceFile(output, json, why)) {
    return true;
  }
  support::ArgumentMessage(std::string("the results cannot be written to ") +
                           (toStandardOutput ? "standard output" : output) + ": " + why + ".");
  return false;
}

}  // namespace

int RunApplication(text::CharsView file, text::CharsView entry, const RunOptions& options) {
  RunWatch run;
  bool settingsOk = true;
  for (const char* given : options.settings) {
    FieldSetting setting;
    std::string why;
    if (ParseSetting(given, setting, why)) {
      run.results.settings.push_back(setting);
    } else {
      support::ArgumentMessage("--set " + setting.given + ": " + why + ".");
      settingsOk = false;
    }
  }
  if (options.output != nullptr && !ResultsTargetOk(options.output, nullptr)) settingsOk = false;
  files::RecordFile f = nullptr;
  text::Chars<frames::kFrameNameLength> first;
  if (!OpenWithFrame(file, entry, f, first)) return kRunFailed;
  if (options.output != nullptr && settingsOk && !ResultsTargetOk(options.output, f))
    settingsOk = false;
  if (!CheckSettings(f, run.results.settings) || !settingsOk) {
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
  watch.context = &run;
  run.linear = options.linear;
  run.also = options.watch;
  if (!run.results.settings.empty() || run.linear || options.watch != nullptr)
    watch.loaded = SettingsBeforeShow;
  watch.left = AfterRun;
  run.values = options.output != nullptr;
  if (run.linear) BeginLinearDialogue(*frm);
  frames::RunFrameSequence(*frm, next, &watch);
  EndLinearDialogue();
  // Cancelled out of the entry frame: the calling program learns that the user backed out.
  int status = run.results.cancelled && run.lastFrame == std::string(first.s, first.Len())
                   ? kRunCancelled
                   : 0;
  if (options.output != nullptr && !WriteResults(options.output, ResultsJson(run.results, next)))
    status = kRunFailed;
  DisposeRunFrame(frm, f);
  return status;
}

}  // namespace driver
