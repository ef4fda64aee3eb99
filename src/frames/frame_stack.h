// Saving and restoring frames: the per-frame stack of saved states, and the two global stacks
// that keep the colours and the cursor around a temporary change of the screen.
#pragma once

#include "frames/frame.h"

namespace frames {

// A copy of frm with a deep copy of its root list becomes frm's newest saved state ("Mem",
// and nothing saved, when memory is short).
void PushFrame(FrameRecord& frm);
// The newest saved state replaces frm (frm's own root list is disposed unless shared).
// "FrmStk" when there is none.
void PopFrame(FrameRecord& frm);
// The newest saved state; null and "FrmStk" when there is none.
FrameRecord* StackTop(FrameRecord& frm);
// Releases the newest saved state without restoring it.
void DiscardTop(FrameRecord& frm);
// DiscardTop until no saved state is left.
void DiscardAll(FrameRecord& frm);

// The window's current attribute, foreground and background, then the frame's 18 colour
// bytes; PopColours takes them back. Nothing for a null frame.
void PushColours(FrameRecord& frm);
void PopColours(FrameRecord& frm);
void PushColours(Frame frm);
void PopColours(Frame frm);
// The cursor shape and position of frm's window (of the base window for a null frame).
void PushCursor(FrameRecord& frm);
void PopCursor(FrameRecord& frm);
void PushCursor(Frame frm);
void PopCursor(Frame frm);

// Empties the colour and cursor stacks.
void InitFrameStack();

}  // namespace frames
