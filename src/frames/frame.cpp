// Frame records: creation with the run-time defaults, disposal, the child lists of the root.
#include "frames/frame.h"

#include <cstring>
#include <new>

#include "frames/display_file.h"
#include "frames/frame_layout.h"
#include "frames/frame_stack.h"
#include "platform/memory.h"
#include "screen/messages.h"
#include "screen/screen_interface.h"
#include "text/strings.h"

namespace frames {

namespace {

// Creates and disposes frame records and reaches the child lists of their root list. NewFrame
// builds a record in the DOS heap with default colours, boxes and a root of empty elements, and
// leaves the record's child list handles null; FetchChildLists copies them from a filled root.
// DisposeFrame releases what the record owns. Messages go through the FrameMessage hook, which
// InitFrames sets back to its default.
void DefaultFrameMessage(text::CharsView name) { screen::ShowMessage(name); }

// Default colours by role: foreground, background, attribute.
constexpr std::uint8_t kDefaultColours[6][3] = {
    {0, 4, 4},   // POINTERBAR: black on red, reverse video
    {13, 1, 1},  // SELECTEDTEXT: light magenta on blue, bold
    {12, 1, 0},  // NORMALTEXT: pink on blue
    {11, 1, 0},  // BORDER: light cyan on blue
    {0, 6, 0},   // MESSAGES: black on brown
    {0, 3, 4},   // PROMPTS: black on cyan, reverse video
};

}  // namespace

FrameMessageProc FrameMessage = DefaultFrameMessage;

lists::List ChildAt(lists::List l, std::uint16_t pos) {
  if (pos == 0 || pos > Count(l)) return 0;
  platform::Address addr = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(l, pos, addr, size, kind);
  // An element of another kind counts as no child, so GetChildList is called only for a sub-list.
  if (kind != lists::kSubList) return 0;
  lists::List child = 0;
  lists::GetChildList(l, pos, child);
  return child;
}


void InitFrames() { FrameMessage = DefaultFrameMessage; }

void NewFrame(Window window, Frame& frm) {
  frm = nullptr;
  platform::Address a = 0;
  if (!platform::DosAlloc(a, sizeof(FrameRecord))) {
    ShowFrameMessage("Mem");
    return;
  }
  // The heap gives raw memory; placement new runs the member defaults in it.
  frm = new (platform::Ptr(a)) FrameRecord();
  frm->window = window;
  frm->right = static_cast<std::uint16_t>(screen::ScreenInterface.width(window) - 1);
  frm->bottom = static_cast<std::uint16_t>(screen::ScreenInterface.height(window) - 1);
  std::memcpy(frm->entryBox, screen::BoxSets[1], kBoxLength);
  std::memcpy(frm->exitBox, screen::BoxSets[0], kBoxLength);
  for (int r = 0; r < 6; ++r) {
    // Pairs come first, attributes from byte 12 on: row 1 puts 13 and 1 in bytes 2 and 3 and its
    // attribute 1 in byte 13.
    frm->colours[2 * r] = kDefaultColours[r][0];
    frm->colours[2 * r + 1] = kDefaultColours[r][1];
    frm->colours[12 + r] = kDefaultColours[r][2];
  }
  lists::NewList(frm->root);
  // The positions are fixed: strings in 1..4 and sub-list slots from 5 on, because FetchChildLists
  // finds each list by its element number.
  for (std::uint16_t pos = 1; pos <= 4; ++pos) lists::Insert("", lists::kString, frm->root, pos);
  const lists::List none = 0;
  for (std::uint16_t pos = 5; pos <= kFrameElementCount; ++pos)
    lists::InsertBlock(&none, sizeof none, lists::kSubList, frm->root, pos);
}

void FetchChildLists(FrameRecord& frm) {
  frm.data = ChildAt(frm.root, kDataElement);
  frm.prompts = ChildAt(frm.root, kPromptElement);
  frm.helpText = ChildAt(frm.root, kHelpTextElement);
  frm.editorTexts = ChildAt(frm.root, kEditorElement);
  frm.fields = ChildAt(frm.root, kFieldElement);
  frm.segments = ChildAt(frm.root, kSegmentElement);
  frm.links = ChildAt(frm.root, kLinkElement);
}

void DisposeFrame(Frame& frm) {
  if (frm == nullptr) return;
  // The saved states are reached through the record, so they go before its memory does. A shared
  // root stays, since it belongs to the display file.
  DiscardAll(*frm);
  if (!frm->sharedLists) lists::DisposeList(frm->root);
  platform::Address a = platform::AddressOf(frm);
  platform::DosDealloc(a, sizeof(FrameRecord));
  frm = nullptr;
}

bool FrameExists(files::RecordFile file, text::CharsView name) {
  if (file == nullptr) return false;
  text::Chars<files::kRecordNameLength + 1> squeezed;
  text::Chars<256> wide(name);
  text::CompressBlanks(wide);
  text::Assign(wide, squeezed);
  // The file's version record is stored beside the frames but is none.
  if (text::Equal(squeezed, kVersionRecord)) return false;
  std::int32_t position = 0;
  std::uint16_t used = 0, capacity = 0;
  return files::FindRecord(file, squeezed, position, used, capacity);
}

}  // namespace frames
