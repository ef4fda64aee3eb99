// The video layer: every character that reaches the screen goes through here.
//
// It writes text at a column and row in the current colours, clears rectangles, places and
// sizes the cursor, and keeps a shadow screen (character and attribute of every cell, in one
// VStorage block) so that areas can be saved and put back whatever the output method. The
// method comes from the environment variable VideoMethod: "ANSI" sends escape sequences to the
// console, "ROM" goes through the BIOS video services, anything else writes video memory
// directly ("DMAWAIT" and "DMA" also choose the copy procedure). Coordinates are 1-based.
#pragma once

#include <cstdint>

#include "storage/vstorage.h"
#include "text/chars.h"

namespace screen {

enum class VideoMethod : std::uint8_t { kAnsi = 0, kRom = 1, kDirect = 2 };

// Members of the attribute set, one bit each.
inline constexpr std::uint8_t kPlain = 1, kBold = 2, kUnderscored = 4, kBlinking = 8,
                              kReverseVideo = 0x10, kConcealed = 0x20;

// Text is a host address of len characters (the bytes of a string or of locked storage).
void WriteAt(std::uint16_t col, std::uint16_t row, const char* text, std::uint16_t len);
void WriteString(std::uint16_t col, std::uint16_t row, text::CharsView s);
void ClearArea(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom);
// The same in the shadow screen only.
void ClearRect(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom);
void GotoXY(std::uint16_t col, std::uint16_t row);
// Cursor height in scan lines counted up from the bottom line; 0 hides the cursor.
void SetCursorSize(std::uint16_t n);
void SetColors(std::uint8_t fg, std::uint8_t bg);
// Colours on a colour screen, the display attribute (0 plain .. 5 concealed) otherwise.
void SetAttribute(std::uint8_t fg, std::uint8_t bg, std::uint8_t attr);
void SetAttrByte(std::uint8_t a);
void SwapColors();
std::uint16_t Columns();
std::uint16_t Rows();
// ESC, "[" and s in one write to standard output.
void AnsiSend(text::CharsView s);

// The state the window layer works with.
VideoMethod Method();
std::uint8_t ScreenMode();
bool ColourScreen();
std::uint8_t Foreground();
std::uint8_t Background();
std::uint8_t AttributeSet();
std::uint8_t AttrByte();
// Where the next character would go after the last write, and setting it (PopCursorPos).
void LastWritePos(std::uint16_t& col, std::uint16_t& row);
void SetLastWritePos(std::uint16_t col, std::uint16_t row);

// The shadow screen: created (zero-filled) on first use; created tells whether this call made
// it. false when there is no memory for it (reported by the caller's rule).
bool EnsureShadow(bool& created);
storage::Handle ShadowScreen();  // 0 before it exists
std::uint16_t ShadowColumns();   // the width it was allocated with
std::uint16_t ShadowRows();

// The block copy between the shadow screen and video memory in direct output; both variants
// copy at once (a terminal has no retrace to wait for).
using VideoCopyProc = void (*)(void* dst, const void* src, std::uint16_t bytes);
extern VideoCopyProc VideoCopy;
bool VideoCopyWaitsForRetrace();
// Host address of video memory at a byte offset.
std::uint8_t* VideoMemoryAt(std::uint32_t offset);

// Start-up with the value of VideoMethod already read (upper-cased).
void InitVideo(text::CharsView videoMethod);
// Start-up reading VideoMethod from the environment.
void InitVideo();

}  // namespace screen
