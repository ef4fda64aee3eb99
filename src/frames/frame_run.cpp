// Running frames from a display file or a frame cache, and the help sequence.
#include "frames/frame_run.h"

#include <vector>

#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/display_file.h"
#include "frames/fields.h"
#include "frames/frame_cache.h"
#include "frames/frame_stack.h"
#include "screen/screen_interface.h"
#include "text/strings.h"

namespace frames {

namespace {

// Loads, shows and runs one frame of frm's display file; the command goes into name.
void LoadAndRun(FrameRecord& frm, text::CharsRef name, std::uint16_t startField,
                const SequenceWatch* watch = nullptr) {
  const text::Chars<kFrameNameLength> wanted(name);
  files::RecordFile file = frm.file;
  LoadFrame(file, frm, wanted);
  if (watch != nullptr && watch->loaded != nullptr) watch->loaded(frm, watch->context);
  ShowFrame(frm, 0, 0, 0, 0);
  Command command;
  ControlFrame(frm, startField, "", false, command);
  if (watch != nullptr && watch->left != nullptr) watch->left(frm, command, watch->context);
  text::Assign(command, name);
}

// A DISPLAYONLY frame reads no key: a sequence that came back to one of the display-only
// frames run one after the other would go round for ever without the user being asked.
class KeylessFrames {
 public:
  // After frm ran with the command next: TRUE, and "CircSeq" shown, when next names one of the
  // display-only frames run in a row up to frm.
  bool LeadBack(const FrameRecord& frm, text::CharsView next) {
    if (frm.kind != format::FrameKind::kDisplayOnly) {
      names_.clear();
      return false;
    }
    names_.emplace_back(frm.name);
    for (const auto& n : names_) {
      if (!text::Equal(n, next)) continue;
      ShowFrameMessage("CircSeq");
      return true;
    }
    return false;
  }

 private:
  std::vector<text::Chars<kFrameNameLength>> names_;
};

}  // namespace

void RunFrame(FrameRecord& frm, text::CharsRef name) { LoadAndRun(frm, name, 1); }

void PresentFrame(FrameRecord& frm, text::CharsView name) {
  Command command(name);
  LoadAndRun(frm, command, 0);
}

void RunFrameChain(lists::List cache, FrameRecord& frm, text::CharsRef name, char& lastSelector,
                   text::CharsRef lastFrame) {
  KeylessFrames keyless;
  for (;;) {
    const text::Chars<kFrameNameLength> wanted(name);
    if (!GetCachedFrame(cache, wanted, frm)) return;
    text::Assign(wanted, lastFrame);
    ShowFrame(frm, 0, 0, 0, 0);
    Command command;
    ControlFrame(frm, frm.currentField, "", false, command);
    text::Assign(command, name);
    lastSelector = CurrentSelector(frm);
    if (keyless.LeadBack(frm, name)) return;
  }
}

void RunFrameSequence(FrameRecord& frm, text::CharsRef name, const SequenceWatch* watch) {
  KeylessFrames keyless;
  for (;;) {
    LoadAndRun(frm, name, 1, watch);
    if (text::Equal(name, "0") || text::IsBlank(name) || !FrameExists(frm.file, name)) return;
    if (keyless.LeadBack(frm, name)) return;
  }
}

void ShowHelpFrame(FrameRecord& frm, text::CharsView name) {
  if (frm.file == nullptr || !FrameExists(frm.file, name)) return;
  // A root list shared with a frame cache outlives the help frames read from the file: the
  // frame gets it back afterwards, so that what is entered later stays in the cache. The
  // file's own current record does not survive them; the saved copy takes its place.
  const lists::List root = frm.root;
  const bool keepRoot = frm.sharedLists && !(lists::IsList(frm.file->currentRecord) &&
                                             lists::ListReaches(root, frm.file->currentRecord));
  PushFrame(frm);
  // The help sequence.
  PushColours(frm);
  PushCursor(frm);
  screen::ScreenInterface.setCursorSize(frm.window, 0);
  const text::Chars<kFrameNameLength> start(frm.name);
  Command next(name);
  KeylessFrames keyless;
  for (;;) {
    LoadAndRun(frm, next, 0);
    if (text::Equal(next, "0")) break;
    if (text::Equal(next, start)) {
      ShowFrameMessage("CircSeq");
      break;
    }
    if (text::IsBlank(next) || !FrameExists(frm.file, next)) break;
    if (keyless.LeadBack(frm, next)) break;
  }
  PopColours(frm);
  PopCursor(frm);
  PopFrame(frm);
  if (keepRoot && frm.root != root) {
    if (!frm.sharedLists) lists::DisposeList(frm.root);
    frm.root = root;
    frm.sharedLists = true;
    FetchChildLists(frm);
  }
  RefreshFrame(frm);
}

}  // namespace frames
