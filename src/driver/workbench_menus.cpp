// The menu actions of the workbench: files, editing, compiling, showing and running frames.
#include "driver/workbench_menus.h"

#include <string>

#include "driver/batch_output.h"
#include "driver/batch_questions.h"
#include "driver/batch_source.h"
#include "driver/driver_state.h"
#include "driver/frame_lookup.h"
#include "driver/workbench_questions.h"
#include "driver/workbench_work.h"
#include "files/compact.h"
#include "files/record_file.h"
#include "frames/accessors.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/display_file.h"
#include "frames/fields.h"
#include "frames/frame_builders.h"
#include "frames/frame_run.h"
#include "lists/text_file.h"
#include "lists/text_lines.h"
#include "screen/screen_interface.h"
#include "text/strings.h"

namespace driver {

namespace {

constexpr support::ResultCode kFileNotFound = 2;

using Name = text::Chars<81>;

// Is name a frame stored in the output display file? The version record is a record of the
// file, but no frame: it is not offered, shown, run or deleted as one.
bool IsStoredFrame(text::CharsView name) {
  return frames::FrameExists(state.displayFile, name);
}

// The frame name asked with "FramePrompt", offered as the last frame name; it becomes the last
// frame name.
bool AskFrameName(Name& name) {
  if (!AskString("FramePrompt", state.lastFrameName, name)) return false;
  state.lastFrameName = name;
  return true;
}

// The frame lines edited from the line of the error, as the compile actions offer.
bool EditAtErrorLine() {
  entry::EditParams params;
  WholeScreenParams(params);
  params.topLine = state.errorLine > 0 ? state.errorLine : 1;
  return EditLines(state.frameLines, params);
}

// The frame lines compiled: stored on success when asked ("StoreQ"); after an error offered
// to be edited at the error's line and put back into the source when changed. A frame whose
// header the compiler could not read goes back under the name it was known by before.
void CompileAndAfter() {
  const Name before = state.lastFrameName;
  if (CompileFrameLines()) {
    if (AskYes("StoreQ")) {
      const text::Chars<frames::kFrameNameLength> stored = state.frameName;
      const bool done = StoreFrame(state.displayFile, state.compiledFrame, state.frameName);
      CommitDisplayFile();
      if (done)
        Confirm("Frame " + std::string(stored.s, stored.Len()) + " stored in " +
                Shown(state.displayFileName) + ".");
    }
    return;
  }
  const text::CharsView name = text::Length(state.lastFrameName) > 0
                                   ? text::CharsView(state.lastFrameName)
                                   : text::CharsView(before);
  if (AskYes("EditQ") && EditAtErrorLine()) ReplaceFrame(name, state.frameLines);
}

void DeleteStoredFrame() {
  if (!EnsureDisplayFile()) return;
  Name name;
  if (!AskFrameName(name)) return;
  while (!IsStoredFrame(name)) {
    // Without its version record the file would no longer open as a display file of this
    // version.
    if (text::Equal(name, frames::kVersionRecord)) {
      ShowMessageFrame("VersionRec");
      return;
    }
    if (!AskString("NewEntry", name, name)) return;
    state.lastFrameName = name;
  }
  // A deletion that fails (the file cannot be written) is shown once; asking again would only
  // fail again.
  const bool deleted = files::DeleteRecord(state.displayFile, name);
  CommitDisplayFile();
  if (!deleted) {
    ShowMessageFrame("FileError");
    return;
  }
  Confirm("Frame " + std::string(name.s, name.Len()) + " deleted from " +
          Shown(state.displayFileName) + ".");
}

void EditAnyFile() {
  Name name;
  if (!AskString("FileName", state.rememberedFileName, name)) return;
  state.rememberedFileName = name;
  lists::List text = 0;
  lists::LineEnds ends = lists::LineEnds::kLf;
  const support::ResultCode code = lists::ReadTextFile(name, text, ends);
  if (code == kFileNotFound) {
    if (!AskYes("NewFileQ")) return;
    lists::NewList(text);
    ends = lists::LineEnds::kLf;
  } else if (code != support::kOk) {
    ShowMessageFrame("FileError");
    return;
  }
  bool tabs = false;
  lists::DetabText(text, tabs);
  entry::EditParams params;
  WholeScreenParams(params);
  if (EditLines(text, params) && AskYes("SaveQ")) {
    if (lists::WriteTextFile(name, text, ends) == support::kOk)
      ConfirmWritten(name, text);
    else
      ShowMessageFrame("FileError");
  }
  lists::DisposeList(text);
}

void EditWholeSource() {
  if (!lists::IsList(state.source) && !OpenWorkbenchSource()) return;
  entry::EditParams params;
  WholeScreenParams(params);
  if (!EditLines(state.source, params)) return;
  state.sourceChanged = true;
  if (AskYes("SaveQ")) WriteSource();
}

void EditOneFrame() {
  if (!lists::IsList(state.source) && !OpenWorkbenchSource()) return;
  Name name;
  if (!AskFrameName(name)) return;
  if (!LookUpFrame(name, state.frameLines)) return;
  entry::EditParams params;
  WholeScreenParams(params);
  if (!EditLines(state.frameLines, params)) return;
  ReplaceFrame(name, state.frameLines);
  if (AskYes("DisplayQ")) {
    if (CompileFrameLines() && EnsureDisplayFile()) {
      frames::Frame frm = NewTryOutFrame();
      if (frm != nullptr) TryOutFrame(*frm);
      DisposeTryOutFrame(frm);
    }
  }
  if (AskYes("SaveQ")) WriteSource();
}

void DesignCurrentFrame() {
  if (!EnsureDisplayFile()) return;
  frames::Frame frm = NewTryOutFrame();
  if (frm == nullptr) return;
  if (!lists::IsList(state.frameLines)) lists::NewList(state.frameLines);
  if (lists::ListLength(state.frameLines) == 0) AddSourceTemplate(state.frameLines);
  entry::EditParams params;
  WholeScreenParams(params);
  Name placed;  // the name under which this action last put the frame into the source
  for (;;) {
    if (EditLines(state.frameLines, params)) {
      // The frame takes the place of the one its header names; a new name enters the source as
      // a new frame at its end, so no other frame is overwritten. A frame renamed while it is
      // designed keeps the one place this action gave it.
      Name name;
      HeaderName(state.frameLines, name);
      if (text::Length(name) == 0) name = state.lastFrameName;
      const bool renamed = text::Length(placed) > 0 && FindFrameStart(state.source, name) == 0;
      ReplaceFrame(renamed ? text::CharsView(placed) : text::CharsView(name), state.frameLines);
      placed = name;
    }
    if (!AskYes("DisplayQ")) break;
    if (CompileFrameLines()) TryOutFrame(*frm);
  }
  DisposeTryOutFrame(frm);
  if (AskYes("SaveQ")) WriteSource();
}

void CompileWholeSource() {
  if (!lists::IsList(state.source) && !OpenWorkbenchSource()) return;
  bool changed = false;
  std::uint16_t counter = 1;
  bool more = true;
  std::uint32_t stored = 0, errors = 0;
  while (more) {
    more = NextFrameSource(state.source, state.frameLines, counter);
    if (lists::ListLength(state.frameLines) == 0) continue;
    bool again = true;
    bool failed = false;  // this frame's error is counted once, however often it is compiled
    while (again) {
      again = false;
      if (CompileFrameLines()) {
        if (StoreFrame(state.displayFile, state.compiledFrame, state.frameName)) ++stored;
        CommitDisplayFile();
      } else {
        if (!failed) ++errors;
        failed = true;
        // Yes: edit the frame at the error's line; the run goes on with the next frame. No:
        // the same frame is compiled again. Esc ends the run, which otherwise would offer the
        // same error for ever.
        const Answer answer = AskYesNoFrame("EditQ");
        if (answer == Answer::kCancelled) {
          more = false;
        } else if (answer == Answer::kYes) {
          // The frame ends just before the next frame start (or the end of the source).
          const std::uint16_t end = more ? counter : static_cast<std::uint16_t>(lists::ListLength(state.source) + 1);
          const std::uint16_t length = lists::ListLength(state.frameLines);
          const std::uint16_t first = static_cast<std::uint16_t>(end - length);
          if (EditAtErrorLine()) {
            lists::Delete(state.source, first, length);
            lists::CopyLines(state.frameLines, 1, 65535, state.source, first);
            counter = static_cast<std::uint16_t>(first + lists::ListLength(state.frameLines));
            changed = true;
            state.sourceChanged = true;
          }
        } else {
          again = true;
        }
      }
    }
  }
  if (changed && AskYes("SaveQ")) WriteSource();
  Confirm("Compiled: " + Counted(stored, "frame") + " stored in " + Shown(state.displayFileName) +
          ", " + Counted(errors, "error") + ".");
}

void CompileOneFrame() {
  if (!lists::IsList(state.source) && !OpenWorkbenchSource()) return;
  Name name;
  if (!AskFrameName(name)) return;
  if (!LookUpFrame(name, state.frameLines)) return;
  CompileAndAfter();
}

void CompileCurrentFrame() {
  if (!lists::IsList(state.frameLines) || lists::ListLength(state.frameLines) == 0) {
    ShowMessageFrame("NoCurrent");
    return;
  }
  CompileAndAfter();
}

// ListBox with a GOTO field for every frame of the display file's index, from row 2 in index
// order; the version record is left out.
void ListStoredFrames() {
  frames::FrameRecord& box = DialogueFrame();
  frames::LoadFrame(state.toolDisplayFile, box, "ListBox");
  screen::ScreenHooks& s = screen::ScreenInterface;
  s.setForeground(box.window, box.colours[2 * frames::kNormalText]);
  s.setBackground(box.window, box.colours[2 * frames::kNormalText + 1]);
  s.setAttribute(box.window, box.colours[12 + frames::kNormalText]);
  const lists::List index = state.displayFile->index;
  const std::uint16_t count = lists::IsList(index) ? lists::ListLength(index) : 0;
  std::uint16_t skipped = 0;
  for (std::uint32_t i = 1; i <= count; ++i) {
    files::IndexEntry entry;
    std::int16_t kind = 0;
    lists::GetElmt(index, i, &entry, sizeof entry, kind);
    const text::Chars<files::kRecordNameLength> name(
        text::CharsView(entry.name, files::kRecordNameLength));
    if (text::Length(name) == 0) continue;
    if (text::Equal(name, frames::kVersionRecord)) {
      ++skipped;  // no frame: its row goes to the next name
      continue;
    }
    frames::AddGotoField(box, 2, static_cast<std::uint16_t>(i + 1 - skipped), name, 20, 0, name);
  }
  frames::ShowFrame(box, 0, 0, 0, 0);
  frames::Command command(box.nextFrame);
  frames::ControlFrame(box, 1, "", false, command);
  // Esc leaves the list without choosing a name.
  if (text::Equal(command, box.parentFrame) || box.currentField == 0) return;
  text::Chars<frames::kSegmentTextLength + 1> chosen;
  frames::GetFieldText(box, box.currentField, chosen);
  text::CompressBlanks(chosen);
  text::Assign(chosen, state.lastFrameName);
}

}  // namespace

void FileMenuAction(char selector) {
  switch (selector) {
    case 'C':
      if (EnsureDisplayFile()) {
        const std::int32_t before = support::FileLength(state.displayFile->handle);
        files::CompactRecordFile(state.displayFile);
        CommitDisplayFile();
        if (state.displayFile == nullptr) break;
        const std::int32_t after = support::FileLength(state.displayFile->handle);
        Confirm(Shown(state.displayFileName) + " compacted: " + std::to_string(before) +
                " bytes before, " + std::to_string(after) + " after.");
      }
      break;
    case 'D':
      OpenDisplayFileNow();
      break;
    case 'E':
      OpenWorkbenchSource();
      break;
    case 'F':
      DeleteStoredFrame();
      break;
    default:
      break;
  }
}

void EditMenuAction(char selector) {
  switch (selector) {
    case 'A':
      EditAnyFile();
      break;
    case 'E':
      EditWholeSource();
      break;
    case 'S':
      EditOneFrame();
      break;
    case 'F':
      DesignCurrentFrame();
      break;
    default:
      break;
  }
}

void CompMenuAction(char selector) {
  if (!EnsureDisplayFile()) return;
  switch (selector) {
    case 'E':
      CompileWholeSource();
      break;
    case 'S':
      CompileOneFrame();
      break;
    case 'C':
      CompileCurrentFrame();
      break;
    default:
      break;
  }
}

void DispMenuAction(char selector) {
  if (!EnsureDisplayFile()) return;
  if (selector == 'L') {
    ListStoredFrames();
    return;
  }
  frames::Frame frm = NewTryOutFrame();
  if (frm == nullptr) return;
  if (selector == 'C') {
    if (lists::IsList(state.compiledFrame)) {
      TryOutFrame(*frm);
    } else if (lists::IsList(state.frameLines) && lists::ListLength(state.frameLines) > 0) {
      if (CompileFrameLines()) TryOutFrame(*frm);
    } else {
      ShowMessageFrame("NoCurrent");
    }
  } else if (selector == 'S') {
    Name name;
    if (AskFrameName(name) && IsStoredFrame(name)) {
      frames::Command command(name);
      const ApplicationScreen application;
      frames::RunFrame(*frm, command);
    }
  }
  DisposeTryOutFrame(frm);
}

void RunApplicationAction() {
  if (!EnsureDisplayFile()) return;
  Name name;
  if (!AskString("EntryPrompt", state.lastFrameName, name)) return;
  state.lastFrameName = name;
  if (!IsStoredFrame(name) && !AskString("NewEntry", name, name)) return;
  frames::Frame frm = NewTryOutFrame();
  if (frm == nullptr) return;
  for (;;) {
    frames::Command command(name);
    {
      const ApplicationScreen application;
      frames::RunFrameSequence(*frm, command);
    }
    if (text::Equal(command, "0")) break;
    if (!AskString("NewEntry", command, name)) break;
  }
  DisposeTryOutFrame(frm);
}

}  // namespace driver
