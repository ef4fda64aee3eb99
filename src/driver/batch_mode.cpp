// Batch compilation: every frame of the source compiled and stored, one progress line each.
#include "driver/batch_mode.h"

#include <map>
#include <string>

#include "compiler/compiler.h"
#include "driver/batch_output.h"
#include "driver/batch_questions.h"
#include "driver/batch_source.h"
#include "driver/driver_state.h"
#include "driver/frame_lookup.h"
#include "frames/frame.h"
#include "frames/link_check.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "support/dos_environment.h"
#include "support/file_ops.h"
#include "text/strings.h"

namespace driver {

namespace {

void ReportRefused(lists::List lines, std::uint32_t firstLine) {
  text::Chars<21> name;
  HeaderName(lines, name);
  text::Chars<96> message("Frame ");
  text::Append(message, name);
  text::Append(message, " not compiled: Too little memory");
  WriteDiagnostic(kError, firstLine, message);
}

// The frame name is code page 437, written as UTF-8; the file name is the host's, as given.
void WriteProgress(text::CharsView frameName) {
  text::Chars<21> name(frameName);
  text::RightJustify(name, 20);
  text::Chars<128> rest(" added to ");
  text::Append(rest, state.displayFileName);
  text::Append(rest, ".");
  // One write for the line: it comes for every frame.
  std::string line = Cp437TextToUtf8(name);
  line.append(rest.s, rest.Len());
  line += "\r\n";
  std::uint32_t written = 0;
  platform::ConsoleWrite(support::kStdOut, line.data(), static_cast<std::uint32_t>(line.size()), written);
}

std::string Text(text::CharsView s) { return std::string(s.data, s.Len()); }

void Warn(std::uint32_t line, const std::string& text) {
  WriteDiagnostic(kWarning, line, text::CharsView(text.c_str(), text.size() + 1));
}

// The first line of the frame being compiled, in the file: the compiler counts from it.
std::uint32_t compilingFrom = 1;

void CompilerWarning(std::uint16_t line, text::CharsView text) {
  WriteDiagnostic(kWarning, compilingFrom + (line > 0 ? line - 1 : 0), text);
}

// Worth a word but no failure: a name cut to the length of a frame name, and a name that an
// earlier frame of the same source had (the later frame replaces the earlier one).
void WarnAboutName(lists::List lines, std::uint32_t firstLine, const std::string& name, bool again) {
  if (name.empty()) return;
  text::Chars<256> written;
  const std::uint32_t header = HeaderName(lines, written);
  const std::string full = Text(written);
  if (full.size() > compiler::kFrameNameLength && full.compare(0, name.size(), name) == 0) {
    Warn(firstLine + header - 1, "frame name " + full + " is cut to its first 20 characters, " + name);
  }
  if (again) {
    Warn(firstLine + (header > 0 ? header - 1 : 0),
         "frame " + name + " is given twice; this one replaces the earlier");
  }
}

// The link check at the end of a run in which every frame compiled: a warning for every name
// that points at no frame of the display file, on the line where its frame begins.
struct LinkWarnings {
  frames::LinkChecker checker;
  std::map<std::string, std::uint32_t> firstLines;

  static void Found(void* context, text::CharsView frame, text::CharsView text) {
    const auto* self = static_cast<const LinkWarnings*>(context);
    const std::string name(frame.data, frame.Len());
    const auto it = self->firstLines.find(name);
    Warn(it == self->firstLines.end() ? 1 : it->second, name + ": " + Text(text));
  }
  // Only the names that the frames of this run leave unanswered are looked for among the
  // file's records: a file grown over many runs holds far more frames than a run names.
  void Run(files::RecordFile file) {
    const std::uint16_t entries = checker.GatherUnknown() == 0 ? 0 : frames::Count(file->index);
    for (std::uint32_t i = 1; i <= entries; ++i) {
      files::IndexEntry e;
      std::int16_t kind = 0;
      lists::GetElmt(file->index, i, &e, sizeof e, kind);
      const text::Chars<files::kRecordNameLength> name(
          text::CharsView(e.name, files::kRecordNameLength));
      if (checker.IsUnknown(name)) checker.AddKnown(name);
    }
    checker.Report(text::CharsView("", 0), Found, this);
  }
};

}  // namespace

void RunBatch() {
  state.batch = true;
  state.paramCounter = 0;
  // Someone at a terminal who gave no names is told what the questions are for.
  text::Chars<128> firstName;
  std::uint16_t names = 0;
  if (platform::IsTerminal(support::kStdIn) && !NextNameParam(names, firstName)) {
    support::WriteLine(support::kStdOut,
                       "Batch compilation: the source file (.EDT) and the display file (.DSP) "
                       "are asked for; velbrick --help lists the command forms.");
  }
  // A name question answered with nothing compiles nothing: a failure for make or a script.
  if (!OpenSource()) {
    support::WriteLine(support::kStdErr, "velbrick: no file name given; nothing compiled");
    platform::Exit(kExitFailed);
  }
  if (!OpenOutputDisplayFile()) {
    // Another program writing the display file is a run that did nothing it was asked to.
    if (!files::RecordFileInUse())
      support::WriteLine(support::kStdErr, "velbrick: no file name given; nothing compiled");
    platform::Exit(kExitFailed);
  }
  // A word beyond the two names would otherwise be dropped without a word.
  for (text::Chars<128> extra; NextNameParam(state.paramCounter, extra);) {
    support::WriteStr(support::kStdErr, "velbrick: ");
    support::WriteStr(support::kStdErr, extra);
    support::WriteLine(support::kStdErr,
                       " is not used: batch compilation takes a source and a display file");
  }
  bool anyFailed = false;
  std::uint32_t frameCount = 0;
  std::uint32_t firstLine = 0;
  LinkWarnings links;
  // A line for every frame and for every warning: gathered into large writes where they go
  // to a file or a pipe.
  platform::SetConsoleBuffered(true);
  while (NextBatchFrame(state.frameLines, firstLine)) {
    if (frames::Count(state.frameLines) == 0) continue;
    ++frameCount;
    lists::DisposeList(state.compiledFrame);
    state.frameName = text::Chars<20>();
    compilingFrom = firstLine;
    compiler::CompileWarning = CompilerWarning;
    compiler::CompileFrame(state.frameLines, state.compiledFrame, state.frameName,
                           state.errorText, state.errorLine);
    compiler::CompileWarning = nullptr;
    if (!lists::IsList(state.compiledFrame)) {
      ReportRefused(state.frameLines, firstLine);  // nothing to store for it
      anyFailed = true;
      continue;
    }
    const std::uint32_t errorFileLine = firstLine + state.errorLine - 1;
    if (state.errorLine != 0) {
      ReportCompileError(state.frameName, state.errorText, state.errorLine, errorFileLine);
      anyFailed = true;
    }
    // The first line of every frame by its name, which also tells a name given twice.
    const auto [named, fresh] = links.firstLines.try_emplace(Text(state.frameName), firstLine);
    WarnAboutName(state.frameLines, firstLine, named->first, !fresh);
    named->second = firstLine;
    links.checker.AddFrame(state.frameName, state.compiledFrame);
    if (StoreFrame(state.displayFile, state.compiledFrame, state.frameName, firstLine))
      WriteProgress(state.frameName);
    else
      anyFailed = true;
  }
  state.endOfSource = true;
  if (frameCount == 0) {
    Warn(1, "the source holds no frame (a frame begins with a line \":NAME\" or a line of "
            "twenty \"=\")");
  }
  if (!anyFailed && state.displayFile != nullptr) links.Run(state.displayFile);
  platform::SetConsoleBuffered(false);
  // A run in which a frame failed must not look like success to make or a script.
  if (anyFailed) platform::Exit(kExitFailed);
}

}  // namespace driver
