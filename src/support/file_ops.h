// The DOS file layer: handle-based block operations, console text lines, the line reader,
// and the DOS error texts through which file failures are reported.
//
// Block operations answer a one-byte result code in DOS error numbering (0 success, 1 to 18
// as DOS answered), extended by the layer's own 19 (nothing read) and 20 (fewer bytes read
// than asked). Callers decide whether to report a code; DosErrorReport does it the standard
// way.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "text/chars.h"

namespace support {

using FileHandle = std::uint16_t;
using ResultCode = std::uint8_t;

inline constexpr FileHandle kStdIn = 0;
inline constexpr FileHandle kStdOut = 1;
inline constexpr FileHandle kStdErr = 2;

inline constexpr ResultCode kOk = 0;
inline constexpr ResultCode kFileNotFound = 2;
inline constexpr ResultCode kPathNotFound = 3;
inline constexpr ResultCode kNotEnoughMemory = 8;
inline constexpr ResultCode kPartialRead = 19;  // nothing at all was read
inline constexpr ResultCode kEndOfFile = 20;    // some, but fewer bytes than asked, were read

// Does the code say there is no such file (rather than one that is there but cannot be opened)?
inline bool IsMissingFile(ResultCode code) { return code == kFileNotFound || code == kPathNotFound; }

// Seek modes of SeekFile.
inline constexpr std::uint8_t kFromStart = 0;
inline constexpr std::uint8_t kFromCurrent = 1;
inline constexpr std::uint8_t kFromEnd = 2;

inline constexpr char kLineEnd[2] = {13, 10};  // CR LF, no terminator

// Names are copied into an 80-character buffer before they reach DOS: 79 characters at most.
ResultCode OpenFile(FileHandle& h, text::CharsView name);    // h := 0 first
ResultCode CreateFile(FileHandle& h, text::CharsView name);  // creates or truncates; h := 0 first
// Closes h and frees its line reader buffer, whatever DOS answered.
ResultCode CloseFile(FileHandle h);

// Reads up to n bytes: 0 when all came, 19 when none, 20 when some; the bytes that came are in
// the buffer. An address range outside conventional memory answers 9 and touches nothing.
ResultCode ReadBlock(FileHandle h, platform::Address adr, std::uint16_t n);
ResultCode ReadBlock(FileHandle h, void* buffer, std::uint16_t n);
// Writes n bytes. Fewer bytes written (full disk) is reported as "No room to write." through
// ReportError; when that returns, the DOS status is the result. A write of 0 bytes writes
// nothing and leaves the file as it is (TruncateHere is the way to cut a file).
ResultCode WriteBlock(FileHandle h, platform::Address adr, std::uint16_t n);
ResultCode WriteBlock(FileHandle h, const void* buffer, std::uint16_t n);

// Moves the file pointer (modes above; any other mode counts as 0) and marks the handle's line
// reader buffer empty. Failures are reported through DosErrorReport.
void SeekFile(FileHandle h, std::uint8_t mode, std::int32_t pos);
std::int32_t FilePosition(FileHandle h);  // -1 after a reported failure
std::int32_t SeekToEnd(FileHandle h);     // the file's length; the pointer stays at the end
std::int32_t FileLength(FileHandle h);    // the pointer is restored
ResultCode DupHandle(FileHandle h, FileHandle& h2);
// Makes the data written so far durable; a failure goes to DosErrorReport.
void CommitFile(FileHandle h);
// Writes n copies of b through a temporary block of conventional memory; 8 when that block
// cannot be had. n = 0 writes nothing.
ResultCode WriteFilled(FileHandle h, std::uint16_t n, std::uint8_t b);

// Console text. A failing WriteStr writes "Error in WriteStr." (or "No room to write." for a
// short write) to handle 2 and ends the program, once; later failures are ignored. An empty s
// is a write of zero bytes, which makes the current position the end of the file.
void WriteStr(FileHandle h, text::CharsView s);
void WriteLine(FileHandle h, text::CharsView s);  // s and CR LF
// The next text line of h into s, without its line end. Lines end in CR LF; a lone LF (as in
// files written on this host) ends a line too. A Ctrl-Z ends the text of its block.
void ReadStr(FileHandle h, text::CharsRef s);

// The text for a result code ("" for 0).
void DosErrorText(ResultCode code, text::CharsRef text);
// 0: nothing. 19, 20: their text to handle 2 without a line end. Others: ReportError with the
// text; when that returns, the caller carries on.
void DosErrorReport(ResultCode code);

// Resets the layer: no line reader buffers, the write failure guard clear.
void InitDosFile();

}  // namespace support
