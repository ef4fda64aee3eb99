// The frame record: the run-time state of one frame, with the root list the compiler built.
//
// A frame record is plain data (copied byte for byte into the frame cache and into saved
// states), allocated in the DOS heap. Its root list holds the frame's text, fields and link
// names; a frame loaded from a display file shares that file's current record (sharedLists)
// and never disposes it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "files/record_file.h"
#include "format/frame_kind.h"
#include "lists/gen_list.h"
#include "screen/screen_interface.h"
#include "text/chars.h"

namespace frames {

inline constexpr std::size_t kFrameNameLength = 20;
inline constexpr std::size_t kCaptionLength = 32;
inline constexpr std::size_t kBoxLength = 9;
inline constexpr std::size_t kColourBytes = 18;  // six (fg, bg) pairs, then six attributes

// The number of elements of l; 0, without a report, when l is the null list (a frame without
// links or fields has such lists).
inline std::uint16_t Count(lists::List l) { return lists::IsList(l) ? lists::ListLength(l) : 0; }
// The sub-list held by element pos of l, or the null list when there is none.
lists::List ChildAt(lists::List l, std::uint16_t pos);

// A window handle of the screen interface; the base window is null.
using Window = screen::Window;

struct FrameRecord {
  text::Chars<kFrameNameLength> name;
  text::Chars<kFrameNameLength> helpFrame;
  text::Chars<kFrameNameLength> parentFrame;  // returned for Esc and "CANCEL"
  text::Chars<kFrameNameLength> nextFrame;    // returned for F10, "SUBMIT" and finishing
  Window window = nullptr;
  FrameRecord* saved = nullptr;  // newest saved state
  std::uint16_t currentField = 0;
  std::uint16_t textWidth = 0, textHeight = 0;
  std::uint16_t viewRow = 0, viewCol = 0;
  std::uint16_t headingLines = 0;
  std::uint16_t left = 0, right = 0, top = 0, bottom = 0;  // 0-based, box included
  files::RecordFile file = nullptr;
  lists::List root = 0;
  // Elements 11, 5, 6, 7, 8, 9 and 10 of the root list.
  lists::List links = 0, data = 0, prompts = 0, helpText = 0, editorTexts = 0, fields = 0,
              segments = 0;
  text::Chars<kCaptionLength> caption;
  char entryBox[kBoxLength] = {};
  char exitBox[kBoxLength] = {};
  std::uint8_t colours[kColourBytes] = {};
  format::FrameKind kind = format::FrameKind::kHitAnyKey;
  bool modified = false;
  // The last dialogue was left by the cancel key. A "CANCEL" command (a Quit line of a menu) is
  // a way of finishing that the frame offers, and does not count.
  bool cancelled = false;
  bool clearFirst = true;
  bool sharedLists = false;
};
static_assert(std::is_trivially_copyable_v<FrameRecord>);

using Frame = FrameRecord*;

// A new frame record with the defaults of a frame built at run time, its rectangle the whole
// screen and a root list of four empty strings and seven empty sub-list slots. "Mem" and
// frm = null when the heap has no room.
void NewFrame(Window window, Frame& frm);
// Releases the saved states, the root list unless it is shared with a display file, and the
// record; frm := null.
void DisposeFrame(Frame& frm);
// Fetches the seven child lists of the root list into the record.
void FetchChildLists(FrameRecord& frm);

// Is there a record of that name (runs of blanks squeezed) in the display file's index?
bool FrameExists(files::RecordFile file, text::CharsView name);

// How "Mem" and the other fixed conditions are shown by name; the message repertoire's box
// by default.
using FrameMessageProc = void (*)(text::CharsView name);
extern FrameMessageProc FrameMessage;
inline void ShowFrameMessage(text::CharsView name) { FrameMessage(name); }

void InitFrames();

}  // namespace frames
