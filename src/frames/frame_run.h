// Running frames: one frame from its display file, a frame shown for a moment, a chain of
// cached frames, and the help frames shown over a frame.
#pragma once

#include "frames/frame.h"
#include "lists/gen_list.h"
#include "text/chars.h"

namespace frames {

// Loads frame name from frm's display file into frm, shows it in its stored rectangle, runs
// ControlFrame from field 1 without a message or redraw, and returns the command in name.
void RunFrame(FrameRecord& frm, text::CharsRef name);
// As RunFrame from the first input field; the command is dropped.
void PresentFrame(FrameRecord& frm, text::CharsView name);
// While name is a cached frame: put it into frm, show it, run it from its current field; the
// command becomes the next name. lastFrame is the last cached frame run and lastSelector its
// current field's selector. Returns at once, name unchanged, when name is not cached.
void RunFrameChain(lists::List cache, FrameRecord& frm, text::CharsRef name, char& lastSelector,
                   text::CharsRef lastFrame);
// What a caller of the frame sequence sees of each frame: loaded is called after the frame is
// loaded and before it is shown, left after its dialogue with its command, the frame still in
// frm. Either may be null.
struct SequenceWatch {
  void (*loaded)(FrameRecord& frm, void* context) = nullptr;
  void (*left)(FrameRecord& frm, text::CharsView command, void* context) = nullptr;
  void* context = nullptr;
};
// An application's frames one after the other in frm, which holds the display file: each is
// loaded, shown in its stored rectangle and run from field 1; its command names the next, until
// the command is "0" or names no frame of the file. name holds the first frame on entry and the
// last command on return.
void RunFrameSequence(FrameRecord& frm, text::CharsRef name,
                      const SequenceWatch* watch = nullptr);

// Help over frm: its state is saved, the help sequence from frame name runs in frm's record
// (each frame's command names the next; "0" ends it, a command naming the frame it began with
// shows "CircSeq"), then the state comes back and the frame is redrawn. Nothing happens when
// frm's display file has no frame name.
void ShowHelpFrame(FrameRecord& frm, text::CharsView name);

}  // namespace frames
