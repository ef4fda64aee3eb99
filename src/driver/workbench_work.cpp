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
#include "frames/display.h"
#include "frames/display_file.h"
#include "lists/text_file.h"
#include "lists/text_lines.h"
#include "screen/screen_interface.h"
#include "text/strings.h"

namespace driver {

namespace {

constexpr support::ResultCode kFileNotFound = 2;

// Reads the named file whole into l; tabs are expanded as the compiler expects them.
support::ResultCode ReadWhole(text::CharsView name, lists::List& l, bool& tabExpanded) {
  const support::ResultCode code = lists::ReadTextFile(name, l);
  if (code == support::kOk) {
    lists::DropByteOrderMark(l);
    lists::DetabText(l, tabExpanded);
  }
  return code;
}

}  // namespace

bool WriteSource() {
  if (text::Length(state.sourceFileName) == 0) {
    if (!AskString("EdtName", state.rememberedFileName, state.sourceFileName)) return false;
    DefaultExtension(state.sourceFileName, ".EDT");
  }
  if (lists::WriteTextFile(state.sourceFileName, state.source) == support::kOk) {
    state.sourceChanged = false;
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
      if (lists::WriteTextFile(state.sourceFileName, state.source) != support::kOk) {
        ShowMessageFrame("FileError");
        return false;
      }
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
                                               state.tabExpanded);
    if (code == support::kOk) {
      state.sourceLineCounter = 1;
      state.sourceChanged = false;
      return true;
    }
    if (code == kFileNotFound && AskYes("CreateQ")) {
      // A new source under that name: the current frame lines, or the template. It is written
      // when it is saved; asking for the name again would only find the file missing again.
      lists::Copy(state.frameLines, state.source);
      if (!lists::IsList(state.source)) lists::NewList(state.source);
      if (lists::ListLength(state.source) == 0) AddSourceTemplate(state.source);
      state.sourceLineCounter = 1;
      state.sourceChanged = true;
      return true;
    }
    if (code != kFileNotFound) ShowMessageFrame("FileError");
  }
}

bool EnsureDisplayFile() { return state.displayFile != nullptr || OpenOutputDisplayFile(); }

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
  frames::ShowFrame(frm, 0, 0, 0, 0);
  frames::Command command(frm.nextFrame);
  frames::ControlFrame(frm, 1, "", false, command);
}

void DisposeTryOutFrame(frames::Frame& frm) {
  if (frm != nullptr) frames::DisposeFrame(frm);
}

}  // namespace driver
