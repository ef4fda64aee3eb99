// The renderer: the bytes that bring a terminal from what it shows to what video memory holds.
//
// It is a pure function of the cells, the cursor and what it sent before, so tests feed it
// screens and read the bytes. It remembers every cell it has shown and sends only the cells
// that differ, one cursor move per run of them (none when the cursor is already there, a few
// unchanged cells written through when that is shorter than a move), and one SGR sequence per
// change of attribute, carrying only the parts that changed. Characters go out as UTF-8 of
// code page 437. Colours are the PC's (low nibble foreground, bits 4-6 background, bit 7
// blinking) mapped onto ANSI numbers; bright foregrounds use the 90-97 forms. The terminal is
// expected to have autowrap off while the screen is shown, so the last column can be written.
//
// What a terminal lacks changes the bytes, never the picture: without back-colour erase blanks
// are written in their colours; with eight colours bright foregrounds are bold; without
// colours the monochrome attributes (intense, underline, reverse, blinking, invisible) are
// SGR 1, 4, 7 and 5 and a blank; outside UTF-8 the box glyphs go through the terminal's
// line-drawing set or ASCII stand-ins, and what cannot be shown is "?".
// A terminal smaller than the screen shows the part that fits and a one-line notice of the
// size needed, on its last row (or below the screen when only the width is short).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/terminal_caps.h"

namespace platform {

// ANSI colour number (0..7) of a PC colour (0..7): PC 1 is blue, ANSI 1 is red.
int AnsiColor(int pcColor);

class Renderer {
 public:
  // A screen of cols x rows cells shown on a terminal of termCols x termRows; what does not
  // fit is clipped. Nothing is known of the terminal yet: the first Paint clears and draws.
  void Reset(std::uint16_t cols, std::uint16_t rows, std::uint16_t termCols,
             std::uint16_t termRows);
  // After a resize (or anything else that spoils the terminal's picture): a full repaint.
  void Resize(std::uint16_t termCols, std::uint16_t termRows);
  void Invalidate();

  // Appends to out the bytes that make the terminal show cells and cursor.
  void Paint(const std::uint8_t* cells, const VideoCursor& cursor, std::uint8_t mode,
             std::string& out);

  // With follow, the terminal's cursor is moved to the screen's cursor position even while it
  // is hidden, so that screen readers and magnifiers that track it see where the work is.
  void FollowHiddenCursor(bool follow) { followHidden_ = follow; }
  // Is the terminal smaller than the screen in either direction?
  bool Clipped() const;

  // What the terminal can do (xterm's set until told); the next paint clears and draws with it.
  void SetCaps(const TerminalCaps& caps);

  // The SGR sequence that changes the terminal from attribute `from` (-1: unknown) to `to`.
  static void AppendSgr(int from, std::uint8_t to, std::string& out,
                        ColourModel model = ColourModel::kSixteen);
  // The shortest sequence that moves the cursor from (fromCol, fromRow) (-1: unknown) to
  // (col, row), all 0-based.
  static void AppendMove(int fromCol, int fromRow, int col, int row, std::string& out);

 private:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;

  void ClearAll(const std::uint8_t* cells, std::string& out);
  void AppendNotice(std::string& out);
  void PaintCursor(const VideoCursor& cursor, std::uint8_t mode, std::string& out);
  void SetAttr(std::uint8_t attr, std::string& out);
  // A cell's glyph in the terminal's characters, and how many bytes that takes.
  void AppendCell(std::uint32_t key, std::string& out);
  std::size_t CellBytes(std::uint32_t key) const;
  char NarrowGlyph(std::uint32_t key, bool& lineSet) const;
  void NormalSet(std::string& out);

  std::uint16_t cols_ = 0, rows_ = 0, termCols_ = 0, termRows_ = 0;
  std::vector<std::uint32_t> shown_;  // char | attr << 8 per cell, kUnknown before the first
  int curCol_ = -1, curRow_ = -1;     // the terminal's cursor, -1 when not known
  int attr_ = -1;                     // the terminal's current attribute, -1 when not known
  int cursorVisible_ = -1;            // 0 hidden, 1 shown, -1 not known
  int cursorShape_ = -1;              // DECSCUSR number last sent
  bool clear_ = true;
  bool followHidden_ = false;
  TerminalCaps caps_;
  bool lineSet_ = false;              // the terminal's line-drawing set is switched in
};

}  // namespace platform
