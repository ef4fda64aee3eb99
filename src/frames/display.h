// Drawing frames: box and caption, the text clipped to the window and shifted by the view
// origin, fields with and without the pointer bar, EDITOR field areas, the status line, the
// message windows, and keeping the current field in view.
//
// All drawing goes through the screen interface on the frame's window. Rectangles here are
// screen coordinates from 1; the frame record keeps its rectangle from 0.
#pragma once

#include <cstdint>

#include "frames/frame.h"
#include "lists/gen_list.h"
#include "text/chars.h"

namespace frames {

struct Rect {
  std::uint16_t left = 0, top = 0, right = 0, bottom = 0;
};

enum class ScrollDirection : std::uint8_t { kUp, kDown, kLeft, kRight };

// The status line (the screen's last row but one) shows prompts and notes; TRUE from start-up.
extern bool StatusLineEnabled;
std::uint16_t StatusLineRow(const FrameRecord& frm);
// Frames made for a screen of columns x rows, shown at the top left of a larger one, want
// their status line at the foot of that screen, not of the whole: the status line then stands
// on its last row but one, as wide as its columns. 0, 0 (from start-up): the whole screen.
void SetStatusLineScreen(std::uint16_t columns, std::uint16_t rows);
void GetStatusLineScreen(std::uint16_t& columns, std::uint16_t& rows);
// A note that stands on the status line in place of the prompts until the next key is read:
// what the last action did. An empty note clears it.
void SetStatusNote(text::CharsView note);

// Does the frame have a box (entry or exit)?
bool HasBox(const FrameRecord& frm);
// The window rectangle in screen coordinates, one smaller on every side with a box, its bottom
// kept above the status line when that is enabled.
Rect InnerRect(const FrameRecord& frm);
// The inner rectangle without the heading lines.
Rect ViewRect(const FrameRecord& frm);

// Stores the rectangle (screen coordinates) unless left is 0, then draws the exit box with
// the caption and the text inside.
void ShowFrame(FrameRecord& frm, std::uint16_t left, std::uint16_t top, std::uint16_t right,
               std::uint16_t bottom);
// The entry box (entry TRUE) or the exit box with the caption; nothing when that box is empty.
void DrawFrameBox(FrameRecord& frm, bool entry);
// The frame text inside area, EDITOR fields after the rest.
void DrawFrame(FrameRecord& frm, const Rect& area);
// One field with (on) or without the pointer bar; selector emphasis when drawn off.
void HighlightField(FrameRecord& frm, std::uint16_t field, bool on);
// An EDITOR field's first lines, cut at lastRow.
void DrawEditorField(FrameRecord& frm, std::uint16_t field, std::uint16_t lastRow,
                     std::uint16_t lastColumn, bool on);
// Every visible CHOICE and GOTO field without the pointer bar.
void DrawSelectorFields(FrameRecord& frm);
// ShowFrame in the stored rectangle, the selector fields, the current field with the pointer
// bar when visible, and its prompt on the status line.
void RefreshFrame(FrameRecord& frm);

// Does the field's whole area lie in the view (and off the status line)?
bool FieldVisible(FrameRecord& frm, std::uint16_t field);
// How far the view can still move in direction.
std::uint16_t ScrollAmount(const FrameRecord& frm, const Rect& viewRect, ScrollDirection direction);
// Sets the view origin and redraws what it uncovers.
void ScrollView(FrameRecord& frm, std::uint16_t newRow, std::uint16_t oldRow,
                std::uint16_t newCol, std::uint16_t oldCol);
// Moves the view origin so that field is shown, when it is not (the dialogue's GotoField).
void BringFieldIntoView(FrameRecord& frm, std::uint16_t field);

// text centred on the status line in PROMPTS colours.
void StatusLineMessage(FrameRecord& frm, text::CharsView text);
// One line in a message window.
void ShowMessageWindow(FrameRecord& frm, std::uint8_t placement, text::CharsView text);
// The lines in a message window over frm at placement 0..7, run until Enter, Esc or F10, then
// frm refreshed.
void ShowTextWindow(FrameRecord& frm, std::uint8_t placement, lists::List lines);

// The status line enabled.
void InitDisplay();

}  // namespace frames
