// The pieces the workbench's menu actions are made of.
#include "driver/workbench_work.h"

#include "compiler/compiler.h"
#include "driver/batch_output.h"
#include "driver/batch_questions.h"
#include "driver/batch_source.h"
#include "driver/driver_state.h"
#include "driver/frame_lookup.h"
#include "driver/workbench_questions.h"
#include "entry/editor.h"
#include "frames/dialogue.h"
#include "files/record_file.h"
#include "frames/display.h"
#include "frames/display_file.h"
#include "lists/text_file.h"
#include "lists/text_lines.h"
#include "platform/cp437.h"
#include "screen/screen_interface.h"
#include "text/strings.h"

namespace driver {

namespace {



// Reads the named file whole into l; tabs are expanded as the compiler expects them.
support::ResultCode ReadWhole(text::CharsView name, lists::List& l, bool& tabExpanded,
                              lists::LineEnds& ends) {
  const support::ResultCode code = lists::ReadTextFile(name, l, ends);
  if (code == support::kOk) {
    lists::DropByteOrderMark(l);
    lists::DetabText(l, tabExpanded);
  }
  return code;
}

// The source written with the line ends it was read with.
support::ResultCode WriteText(text::CharsView name, lists::List& source) {
  return lists::WriteTextFile(name, source, state.sourceLineEnds);
}

// The frames of a source, as compiling it would split them.
std::uint32_t CountFrames(lists::List source) {
  std::uint32_t frames = 0;
  std::uint16_t counter = 1;
  lists::List lines = 0;
  bool more = true;
  while (more) {
    more = NextFrameSource(source, lines, counter);
    if (lists::ListLength(lines) > 0) ++frames;
  }
  lists::DisposeList(lines);
  return frames;
}

}  // namespace

void ConfirmWritten(text::CharsView fileName, lists::List text) {
  Confirm(Shown(fileName) + " written: " + Counted(lists::ListLength(text), "line") + ".");
}

bool WriteSource() {
  if (text::Length(state.sourceFileName) == 0) {
    if (!AskString("EdtName", state.rememberedFileName, state.sourceFileName)) return false;
    DefaultExtension(state.sourceFileName, ".EDT");
  }
  if (WriteText(state.sourceFileName, state.source) == support::kOk) {
    state.sourceChanged = false;
    ConfirmWritten(state.sourceFileName, state.source);
    return true;
  }
  ShowMessageFrame("FileError");
  return false;
}

bool OpenWorkbenchSource() {
  if (lists::IsList(state.source)) {
    // Esc keeps the loaded source: no other is opened.
    const Answer save = AskYesNoFrame("SaveEdt");
    if (save == Answer::kCancelled) return false;
    if (save == Answer::kYes) {
      if (!AskString("EdtName", state.sourceFileName, state.sourceFileName)) return false;
      DefaultExtension(state.sourceFileName, ".EDT");
      if (WriteText(state.sourceFileName, state.source) != support::kOk) {
        ShowMessageFrame("FileError");
        return false;
      }
      ConfirmWritten(state.sourceFileName, state.source);
    }
    lists::DisposeList(state.source);
    // Closed, the source has no file: a source started later is not written over this one.
    text::Assign("", state.sourceFileName);
  }
  for (;;) {
    if (!AskString("EdtName", state.rememberedFileName, state.sourceFileName)) return false;
    state.rememberedFileName = state.sourceFileName;
    DefaultExtension(state.sourceFileName, ".EDT");
    const support::ResultCode code = ReadWhole(state.sourceFileName, state.source,
                                               state.tabExpanded, state.sourceLineEnds);
    if (code == support::kOk) {
      state.sourceLineCounter = 1;
      state.sourceChanged = false;
      Confirm(Shown(state.sourceFileName) + " read: " +
              Counted(lists::ListLength(state.source), "line") + ", " +
              Counted(CountFrames(state.source), "frame") + ".");
      return true;
    }
    if (!support::IsMissingFile(code)) {
      ShowMessageFrame("FileError");
      continue;
    }
    // No: the name is asked again, as for any name that finds no file.
    if (!AskYes("NewFileQ")) continue;
    // A new source under that name: the current frame lines, or the template. It is written
    // when it is saved; asking for the name again would only find the file missing again.
    lists::NewList(state.source);
    state.sourceLineEnds = lists::LineEnds::kLf;
    if (lists::IsList(state.frameLines))
      lists::CopyLines(state.frameLines, 1, 65535, state.source, 1);
    if (lists::ListLength(state.source) == 0) AddSourceTemplate(state.source);
    state.sourceLineCounter = 1;
    state.sourceChanged = true;
    Confirm(Shown(state.sourceFileName) + " is a new source of " +
            Counted(lists::ListLength(state.source), "line") + ", not written yet.");
    return true;
  }
}

bool EnsureDisplayFile() { return state.displayFile != nullptr || OpenDisplayFileNow(); }

bool OpenDisplayFileNow() {
  if (!OpenOutputDisplayFile()) return false;
  // A file created just now holds its version record: it is whole on disk from the start.
  CommitDisplayFile();
  return true;
}

void CommitDisplayFile() {
  if (state.displayFile != nullptr && state.displayFile->dirty)
    files::FlushRecordFile(state.displayFile);
}

void WholeScreenParams(entry::EditParams& params) {
  entry::InitEditParams(params);
  // Size, position and mode stay in view while a whole source is edited.
  params.statusLine = true;
}

bool EditLines(lists::List& lines, entry::EditParams& params) {
  if (!lists::IsList(lines)) lists::NewList(lines);
  text::SetDifference(frames::FieldExitKeys, state.movementKeys, frames::FieldExitKeys);
  entry::Edit(lines, params);
  text::SetUnion(frames::FieldExitKeys, state.movementKeys, frames::FieldExitKeys);
  // Edited frame lines are no longer the frame compiled from them.
  if (params.modified && &lines == &state.frameLines) lists::DisposeList(state.compiledFrame);
  return params.modified;
}

bool CompileFrameLines() {
  lists::DisposeList(state.compiledFrame);
  text::Chars<compiler::kErrorTextLength> errorText;
  state.errorLine = 0;
  compiler::CompileFrame(state.frameLines, state.compiledFrame, state.frameName, errorText,
                         state.errorLine);
  text::Assign(state.frameName, state.lastFrameName);
  state.errorText = errorText;
  if (state.errorLine != 0) {
    // The line in the source file too, when the frame stands in the loaded source.
    const std::uint16_t start = FindFrameStart(state.source, state.frameName);
    const std::uint32_t fileLine = start > 0 ? start + state.errorLine - 1u : 0;
    ReportCompileError(state.frameName, state.errorText, state.errorLine, fileLine);
    // What was compiled before the error is no frame to show or store.
    lists::DisposeList(state.compiledFrame);
    return false;
  }
  return lists::IsList(state.compiledFrame);
}

ApplicationScreen::ApplicationScreen() {
  frames::GetStatusLineScreen(columns_, rows_);
  frames::SetStatusLineScreen(0, 0);
}

ApplicationScreen::~ApplicationScreen() { frames::SetStatusLineScreen(columns_, rows_); }

void Confirm(const std::string& text) {
  frames::SetStatusNote(text::CharsView(text.c_str(), text.size()));
}

std::string Shown(text::CharsView fileName) {
  return platform::Utf8TextToCp437(std::string_view(fileName.data, fileName.Len()));
}

std::string Counted(std::uint32_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

frames::Frame NewTryOutFrame() {
  frames::Frame frm = nullptr;
  frames::NewFrame(screen::kBaseWindow, frm);
  if (frm != nullptr) frm->file = state.displayFile;
  return frm;
}

void TryOutFrame(frames::FrameRecord& frm) {
  if (!lists::IsList(state.compiledFrame)) return;
  // The record's own list goes; the compiled frame it shows instead stays the driver's, so
  // that it can still be stored or shown again.
  if (!frm.sharedLists) lists::DisposeList(frm.root);
  frames::AttachFrameList(frm, state.compiledFrame);
  frm.sharedLists = true;
  const ApplicationScreen application;
  frames::ShowFrame(frm, 0, 0, 0, 0);
  frames::Command command(frm.nextFrame);
  frames::ControlFrame(frm, 1, "", false, command);
}

void DisposeTryOutFrame(frames::Frame& frm) {
  if (frm != nullptr) frames::DisposeFrame(frm);
}

}  // namespace driver
