// The per-frame stack of saved states, and the global colour and cursor stacks.
#include "frames/frame_stack.h"

#include <new>

#include "platform/memory.h"
#include "screen/screen_interface.h"
#include "storage/stacks.h"

namespace frames {
namespace {

// Both stacks serve all frames, so pushes and pops must nest. Being separate, they need no order
// between them: ShowHelpFrame pops colours before the cursor although it pushed them first.
storage::Stack colourStack = 0;
storage::Stack cursorStack = 0;

// Frees the record's memory only. The root list must already be disposed of or handed on, as in
// DiscardTop and PopFrame.
void Release(FrameRecord*& record) {
  platform::Address a = platform::AddressOf(record);
  platform::DosDealloc(a, sizeof(FrameRecord));
  record = nullptr;
}

}  // namespace

void InitFrameStack() {
  storage::NewStack(colourStack);
  storage::NewStack(cursorStack);
}

void PushFrame(FrameRecord& frm) {
  platform::Address a = 0;
  // On failure frm.saved is left as it was, so the newest saved state is still the one from
  // before.
  if (!platform::DosAlloc(a, sizeof(FrameRecord))) {
    ShowFrameMessage("Mem");
    return;
  }
  FrameRecord* copy = new (platform::Ptr(a)) FrameRecord(frm);
  // The copied handle still names frm's own list. It is cleared so that the saved state gets a
  // list of its own, or none when frm has none.
  copy->root = 0;
  if (lists::IsList(frm.root)) lists::Copy(frm.root, copy->root);
  // The copy owns its list even when frm shares a cache's, so DiscardTop may dispose of it.
  copy->sharedLists = false;
  // The child handles copied from frm point into frm's lists and have to be fetched again from the
  // new root.
  FetchChildLists(*copy);
  frm.saved = copy;  // the copy keeps the older states in its own saved field
}

void PopFrame(FrameRecord& frm) {
  FrameRecord* top = frm.saved;
  if (top == nullptr) {
    ShowFrameMessage("FrmStk");
    return;
  }
  // Must come before the assignment, which overwrites the only handle to this list held here.
  if (!frm.sharedLists) lists::DisposeList(frm.root);
  // Also takes over top's saved field, making the next older state the newest, and its root list,
  // which is why only the record is released below.
  frm = *top;
  if (lists::IsList(frm.root)) FetchChildLists(frm);
  Release(top);
}

FrameRecord* StackTop(FrameRecord& frm) {
  if (frm.saved == nullptr) ShowFrameMessage("FrmStk");
  return frm.saved;
}

void DiscardTop(FrameRecord& frm) {
  FrameRecord* top = frm.saved;
  if (top == nullptr) return;
  // Unlinked first, since top->saved can't be read once the record is released.
  frm.saved = top->saved;
  if (!top->sharedLists) lists::DisposeList(top->root);
  Release(top);
}

void DiscardAll(FrameRecord& frm) {
  while (frm.saved != nullptr) DiscardTop(frm);
}

void PushColours(FrameRecord& frm) {
  const Window w = frm.window;
  storage::PushWord(colourStack, screen::ScreenInterface.attribute(w));
  storage::PushWord(colourStack, screen::ScreenInterface.foreground(w));
  storage::PushWord(colourStack, screen::ScreenInterface.background(w));
  for (std::uint8_t c : frm.colours) storage::PushWord(colourStack, c);
}

void PopColours(FrameRecord& frm) {
  // The bytes come back last first. The test precedes the decrement, so the unsigned index still
  // reaches 0 and stops there.
  for (std::size_t i = kColourBytes; i-- > 0;)
    frm.colours[i] = static_cast<std::uint8_t>(storage::PopWord(colourStack));
  const Window w = frm.window;
  // Background was pushed last of the three, so it comes off first.
  const auto background = static_cast<std::uint8_t>(storage::PopWord(colourStack));
  const auto foreground = static_cast<std::uint8_t>(storage::PopWord(colourStack));
  const auto attribute = static_cast<std::uint8_t>(storage::PopWord(colourStack));
  screen::ScreenInterface.setAttribute(w, attribute);
  screen::ScreenInterface.setForeground(w, foreground);
  screen::ScreenInterface.setBackground(w, background);
}

void PushColours(Frame frm) {
  if (frm != nullptr) PushColours(*frm);
}
void PopColours(Frame frm) {
  if (frm != nullptr) PopColours(*frm);
}

namespace {

void PushWindowCursor(Window w) {
  std::uint16_t col = 0, row = 0;
  screen::ScreenInterface.getCursor(w, col, row);
  storage::PushWord(cursorStack, screen::ScreenInterface.cursorSize(w));
  storage::PushWord(cursorStack, col);
  storage::PushWord(cursorStack, row);
}

void PopWindowCursor(Window w) {
  // Reverse order of PushWindowCursor. The window itself is not stored, so the caller must name
  // the same one for both calls.
  const std::uint16_t row = storage::PopWord(cursorStack);
  const std::uint16_t col = storage::PopWord(cursorStack);
  const std::uint16_t size = storage::PopWord(cursorStack);
  screen::ScreenInterface.setCursor(w, col, row);
  screen::ScreenInterface.setCursorSize(w, size);
}

}  // namespace

void PushCursor(FrameRecord& frm) { PushWindowCursor(frm.window); }
void PopCursor(FrameRecord& frm) { PopWindowCursor(frm.window); }
void PushCursor(Frame frm) { PushWindowCursor(frm != nullptr ? frm->window : screen::kBaseWindow); }
void PopCursor(Frame frm) { PopWindowCursor(frm != nullptr ? frm->window : screen::kBaseWindow); }

}  // namespace frames
