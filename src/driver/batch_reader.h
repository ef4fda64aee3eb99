// The source of batch compilation, read a piece at a time: lines, then frames.
//
// The file is never held whole. A buffer of bytes is read at a time and cut into lines, and
// the lines of one frame at a time go into a list, so that a source of any length compiles and
// memory stays bounded by the largest frame. Lines are numbered from the start of the file,
// for the diagnostics.
//
// Lines are cut as the text-file reader cuts them: CR LF ends a line, or, in a file whose first
// line ends in a lone LF, every LF does; a last line without its line end counts; a Ctrl-Z as
// the file's last byte is no text. A source that is valid UTF-8 and holds characters beyond
// ASCII is read as UTF-8 and each character becomes its code page 437 byte ("?" and a warning
// for one the code page does not have); any other source is taken as code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/batch_source.h"
#include "lists/gen_list.h"
#include "support/file_ops.h"

namespace driver {

// Where the bytes come from: the source file, or memory in tests.
struct ByteSource {
  // Up to n bytes into buffer; got is 0 at the end. The file layer's result code.
  support::ResultCode (*read)(void* context, char* buffer, std::uint16_t n, std::uint16_t& got);
  // Back to the first byte.
  support::ResultCode (*rewind)(void* context);
  void* context;
};

// Told of something worth a warning on a source line.
using SourceWarningProc = void (*)(std::uint32_t line, const std::string& text);

// A line longer than this is cut, with a warning: no line the compiler reads is longer than
// 192 characters, and a frame's whole source at most 65535 bytes.
inline constexpr std::size_t kLongestSourceLine = 32000;
// A frame's lines stop being kept once they hold this many bytes (or 65535 lines): the
// compiler refuses a frame that large anyway, and memory stays bounded.
inline constexpr std::uint32_t kFrameKeepBytes = 131072;

class SourceReader {
 public:
  // From its first byte, reads the whole source once to see whether it is UTF-8, then goes
  // back to its start.
  support::ResultCode Start(const ByteSource& source, SourceWarningProc warning);
  // The next line in code page 437 and its number (from 1); false at the end of the source or
  // after a read failure (Error then says which).
  bool NextLine(std::string& line, std::uint32_t& number);
  // Puts back the line just read: the next NextLine returns it again.
  void Unread(std::string&& line, std::uint32_t number);
  support::ResultCode Error() const { return error_; }
  bool Utf8() const { return utf8_; }

 private:
  bool Fill();
  void Convert(std::string& line, std::uint32_t number) const;

  ByteSource source_{};
  SourceWarningProc warning_ = nullptr;
  std::vector<char> buffer_;
  std::size_t at_ = 0, end_ = 0;
  std::uint64_t left_ = 0;  // bytes of text still to be read (a final Ctrl-Z not counted)
  int crlf_ = -1;           // decided by the first line end
  bool utf8_ = false;
  bool ended_ = false;
  support::ResultCode error_ = support::kOk;
  std::uint32_t lineNo_ = 0;
  bool held_ = false;
  std::string heldLine_;
  std::uint32_t heldNo_ = 0;
};

// The next frame of the source: lines are skipped up to a frame start, which with the lines
// after it up to the next frame start go into frameLines (the list it held, filled anew, or a
// new one; tabs expanded as the compiler expects). The frame start that ends it is kept for the next call. firstLine is
// the frame's first line in the file. False when no frame is left (or the source could not be
// read: the reader's Error). tabExpanded is set when a line had a tab.
bool NextSourceFrame(SourceReader& reader, lists::List& frameLines, std::uint32_t& firstLine,
                     bool& tabExpanded);

}  // namespace driver
