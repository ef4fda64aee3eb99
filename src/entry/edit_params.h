// The editor's parameter record: the window, the cursor, the modes, the colours and the boxes
// a caller hands to the text editor, and what the editor hands back (the key that ended the
// editing, the command, whether anything changed).
//
// A caller fills it with InitEditParams and changes what it needs. For an EDITOR field the
// record is made from the frame and the field, and given back to them afterwards.
#pragma once

#include <cstdint>

#include "frames/field_record.h"
#include "frames/frame.h"
#include "screen/screen_interface.h"
#include "text/chars.h"

namespace entry {

inline constexpr std::size_t kEditCommandLength = 20;

// Box codes of entryBox and exitBox.
inline constexpr std::uint16_t kNoBox = 0, kSingleBox = 1, kDoubleBox = 2;

struct EditParams {
  // The window on the screen, 1-based, box included.
  std::uint16_t left = 1, top = 1, right = 80, bottom = 25;
  // The text line shown in the window's first row.
  std::uint16_t topLine = 1;
  // The cursor inside the window, 1-based.
  std::uint16_t cursorColumn = 1, cursorRow = 1;
  bool wrap = false;
  bool readOnly = false;
  bool overwrite = false;  // typed characters replace instead of insert
  bool statusLine = false;
  bool modified = false;                 // set by any change
  frames::FrameRecord* frame = nullptr;  // the frame of an EDITOR field; null when free-standing
  screen::Window window = screen::kBaseWindow;
  text::Chars<kEditCommandLength> command;  // left by the function keys
  std::uint16_t maxLines = 0;               // 0: no limit
  std::uint16_t key = 0;                    // the key that ended the editing
  std::uint16_t entryBox = kDoubleBox, exitBox = kSingleBox;
  std::uint16_t statusRow = 24;
  std::uint8_t textForeground = 7, textBackground = 1;          // while editing
  std::uint8_t exitTextForeground = 7, exitTextBackground = 1;  // after editing
  std::uint8_t entryBoxForeground = 4, entryBoxBackground = 1;
  std::uint8_t exitBoxForeground = 4, exitBoxBackground = 1;
  std::uint8_t statusForeground = 0, statusBackground = 3;
  std::uint8_t textAttribute = 0;    // text and entry box
  std::uint8_t exitAttribute = 0;    // exit text and exit box
  std::uint8_t statusAttribute = 4;  // status line
  // The first text column shown when the window has scrolled sideways, 1 = not scrolled. Not
  // one of an EDITOR field's state words: a field opens unscrolled.
  std::uint16_t leftColumn = 1;
};

// The defaults: the whole screen, line 1 at the top, the cursor at 1,1, every mode off, the
// double entry box and the single exit box, LIGHTGREY on BLUE text with RED on BLUE boxes, the
// status line BLACK on CYAN in reverse video on the screen's second-last row.
void InitEditParams(EditParams& params);

// The parameters for editing EDITOR field `field` of frm: its area on the screen through the
// view origin, cut at the right and bottom of the frame's window, the cursor from the field's three state words, maxLines, readOnly and modified
// (the changed flag) from the field, the frame's POINTERBAR colours for the text and the
// segment's colours after editing; no boxes, no status line, overwrite = NOT insertMode.
// Another kind of field shows "BadFld" and leaves params as InitEditParams made them.
void EditParamsFromField(frames::FrameRecord& frm, std::uint16_t field, EditParams& params,
                         bool insertMode);

// Gives the editing back to the field: its three state words, maxLines, the changed flag and
// readOnly; text becomes the field's sub-list of the editor list when it is another list.
void EditParamsToField(const EditParams& params, lists::List text, frames::FrameRecord& frm,
                       std::uint16_t field);

// The three editor state words of an EDITOR field's record: topLine, cursorColumn, cursorRow.
void StateFromRecord(const frames::FieldRecord& record, EditParams& params);
void StateToRecord(const EditParams& params, frames::FieldRecord& record);

}  // namespace entry
