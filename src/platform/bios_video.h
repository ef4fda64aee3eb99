// The emulated PC's colour text mode: video memory, the BIOS video services and the BIOS data
// area bytes the video layer reads.
//
// Video memory is one array of character and attribute cells, two bytes each, row by row, the
// same array whether the video layer addresses it at B800h or B000h. The BIOS services work on
// it as INT 10h does on a PC, through a register block. The screen is 80x25 unless VB_SCREEN
// asks for another size ("132x43") or for the terminal's own size ("auto").
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint16_t kMaxColumns = 255;
// The BIOS answers the row count in one byte (DL = rows - 1, the data area's 84h), and rows
// and columns go to it in byte registers.
inline constexpr std::uint16_t kMaxRows = 255;
inline constexpr std::uint32_t kMaxCells = 32767;

// The registers of one INT 10h call, in and out.
struct VideoRegs {
  std::uint8_t ah = 0, al = 0, bh = 0, bl = 0, ch = 0, cl = 0, dh = 0, dl = 0;
};

// INT 10h. Services: 00h set mode, 01h set cursor shape, 02h set cursor position, 03h get
// cursor position and shape, 06h/07h scroll a window up/down, 08h read character and attribute,
// 09h write character and attribute, 0Fh get mode, 1130h font information (DL = rows - 1).
// Anything else leaves the registers as they are.
void Int10(VideoRegs& r);

// A byte of the BIOS data area at segment 0040h: 4Ah (columns) and 84h (rows - 1) are kept,
// everything else reads 0.
std::uint8_t BiosDataByte(std::uint16_t offset);

// Cells of video memory: VideoColumns() x VideoRows() pairs of character and attribute.
std::uint8_t* VideoMemory();
std::uint16_t VideoColumns();
std::uint16_t VideoRows();

// Every writer of video memory calls this, so that the next flush shows the change. The BIOS
// services call it themselves; direct copies into VideoMemory() must call it.
void MarkVideoChanged();
bool VideoChangedSinceFlush();
void ClearVideoChanged();

// Cursor as the BIOS holds it (0-based) and its shape (start and end scan line).
struct VideoCursor {
  std::uint8_t col, row, start, end;
};
VideoCursor CursorState();
std::uint8_t VideoMode();

// Parses a VB_SCREEN value: "" gives 80x25, "CxR" that size; "auto" takes autoCols x autoRows.
// false, with a reason in why, when the value is not a size this screen can have.
bool ParseScreenSize(const char* value, std::uint16_t autoCols, std::uint16_t autoRows,
                     std::uint16_t& cols, std::uint16_t& rows, const char*& why);

// Mode 3 at the size VB_SCREEN asks for (a bad value is named on standard error and 80x25
// used), blank memory, cursor at the top left with the usual underline shape.
void InitVideoHardware();
// The same at a given size; tests use it.
void InitVideoHardware(std::uint16_t cols, std::uint16_t rows);

}  // namespace platform
