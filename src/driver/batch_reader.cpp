// Reading the source of batch compilation a buffer at a time: lines, UTF-8, frames.
#include "driver/batch_reader.h"

#include <cstdio>
#include <cstring>

#include "lists/list_nodes.h"
#include "lists/text_lines.h"
#include "platform/cp437.h"

namespace driver {

namespace {

constexpr std::uint16_t kBufferSize = 32768;
constexpr char kCtrlZ = 0x1A;

// Is the text well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF),
// and does it hold anything beyond ASCII? Fed a byte at a time, so buffers may cut sequences.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

struct Utf8Check {
  int need = 0;
  int length = 0;
  char32_t code = 0;
  bool valid = true;
  bool beyondAscii = false;

  void Feed(unsigned char b) {
    if (need == 0) {
      if (b < 0x80) return;
      beyondAscii = true;
      if (b >= 0xC2 && b <= 0xDF) {
        need = 1, length = 2, code = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2, length = 3, code = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3, length = 4, code = b & 0x07;
      } else {
        valid = false;
      }
      return;
    }
    if ((b & 0xC0) != 0x80) {
      valid = false;
      need = 0;
      return;
    }
    code = code << 6 | (b & 0x3F);
    if (--need > 0) return;
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      valid = false;
    }
  }
};

}  // namespace

support::ResultCode SourceReader::Start(const ByteSource& source, SourceWarningProc warning) {
  *this = SourceReader();
  source_ = source;
  warning_ = warning;
  buffer_.resize(kBufferSize);
  Utf8Check check;
  std::uint64_t total = 0;
  char last = 0;
  error_ = source_.rewind(source_.context);
  if (error_ != support::kOk) return error_;
  for (;;) {
    std::uint16_t got = 0;
    error_ = source_.read(source_.context, buffer_.data(), kBufferSize, got);
    if (error_ != support::kOk) return error_;
    if (got == 0) break;
    for (std::uint16_t i = 0; i < got && check.valid; ++i) {
      // Between characters, eight bytes at a time while they are ASCII.
      for (std::uint64_t word; check.need == 0 && i + 8 <= got; i += 8) {
        std::memcpy(&word, buffer_.data() + i, 8);
        if ((word & 0x8080808080808080u) != 0) break;
      }
      if (i < got) check.Feed(static_cast<unsigned char>(buffer_[i]));
    }
    total += got;
    last = buffer_[got - 1];
  }
  utf8_ = check.valid && check.need == 0 && check.beyondAscii;
  left_ = total > 0 && last == kCtrlZ ? total - 1 : total;
  error_ = source_.rewind(source_.context);
  return error_;
}

bool SourceReader::Fill() {
  at_ = end_ = 0;
  if (left_ == 0 || error_ != support::kOk) return false;
  const auto n = static_cast<std::uint16_t>(left_ < kBufferSize ? left_ : kBufferSize);
  std::uint16_t got = 0;
  error_ = source_.read(source_.context, buffer_.data(), n, got);
  // The file ending before the length it had: it changed while it was read.
  if (error_ == support::kOk && got == 0) error_ = support::kEndOfFile;
  if (error_ != support::kOk) return false;
  end_ = got;
  left_ -= got;
  return true;
}

bool SourceReader::NextLine(std::string& line, std::uint32_t& number) {
  if (held_) {
    held_ = false;
    line = std::move(heldLine_);
    number = heldNo_;
    return true;
  }
  line.clear();
  if (ended_) return false;
  bool any = false;  // a byte of this line has been read
  bool cut = false;
  char last = 0;
  auto take = [&](const char* p, std::size_t n) {
    if (n == 0) return;
    any = true;
    last = p[n - 1];
    // One byte past the limit is kept: it is the CR of a CR LF line end when the line is
    // exactly the limit long, else it tells that the line was longer.
    std::size_t room = kLongestSourceLine + 1 - line.size();
    if (n > room) {
      cut = true;
      n = room;
    }
    line.append(p, n);
  };
  for (;;) {
    if (at_ == end_ && !Fill()) {
      if (error_ != support::kOk || !any) {
        ended_ = true;
        return false;
      }
      // A last line without its line end; a final CR is a CR LF cut short (also in a file
      // without any LF, which counts as a CR LF file).
      if (crlf_ != 0 && last == '\r' && !cut) line.pop_back();
      ended_ = true;
      break;
    }
    const char* p = buffer_.data() + at_;
    const void* lf = std::memchr(p, '\n', end_ - at_);
    if (lf == nullptr) {
      take(p, end_ - at_);
      at_ = end_;
      continue;
    }
    const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
    take(p, n);
    at_ += n + 1;
    const bool afterCr = any && last == '\r';
    if (crlf_ < 0) crlf_ = afterCr ? 1 : 0;
    if (crlf_ == 1 && !afterCr) {
      // In a CR LF file a lone LF is part of the line.
      take("\n", 1);
      continue;
    }
    if (crlf_ == 1 && !cut) line.pop_back();
    break;
  }
  if (line.size() > kLongestSourceLine) {
    line.resize(kLongestSourceLine);
    cut = true;
  }
  number = ++lineNo_;
  // A byte-order mark, which some editors put before the first line of a UTF-8 file, is no
  // character of the source: left in, it would stand before the header's ":".
  if (number == 1 && line.compare(0, sizeof kByteOrderMark - 1, kByteOrderMark) == 0)
    line.erase(0, sizeof kByteOrderMark - 1);
  if (utf8_) Convert(line, number);
  if (cut && warning_ != nullptr) {
    warning_(number, "line longer than " + std::to_string(kLongestSourceLine) +
                         " characters; the rest is left out");
  }
  return true;
}

void SourceReader::Unread(std::string&& line, std::uint32_t number) {
  held_ = true;
  heldLine_ = std::move(line);
  heldNo_ = number;
}

void SourceReader::Convert(std::string& line, std::uint32_t number) const {
  std::size_t out = 0;
  std::size_t missing = 0;
  char32_t firstMissing = 0;
  for (std::size_t i = 0; i < line.size();) {
    auto b = static_cast<unsigned char>(line[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + n > line.size()) {
      // The last character of a line that was cut inside it: no character at all.
      line[out++] = '?';
      break;
    }
    char32_t code = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (std::size_t k = 1; k < n; ++k) code = code << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    i += n;
    std::uint8_t c = static_cast<std::uint8_t>(code);
    // ASCII stays itself (a tab is a tab); the rest becomes the code page's byte.
    if (code >= 0x80 && !platform::UnicodeToCp437(code, c)) {
      if (missing++ == 0) firstMissing = code;
      c = '?';
    }
    line[out++] = static_cast<char>(c);
  }
  line.resize(out);
  if (missing == 0 || warning_ == nullptr) return;
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(firstMissing));
  std::string text = "character ";
  text += code;
  text += " has no code page 437 form and is written as \"?\"";
  if (missing > 1) text += " (" + std::to_string(missing) + " such characters on the line)";
  warning_(number, text);
}

namespace {

// Line becomes element pos of lines, which held had elements before this frame, and node is
// the node of element pos then (0 past them): written over that element when it takes as many
// bytes (a source's frames often repeat the lengths of the lines of the frame before), else
// inserted in its place, as into a new list. Every element of lines is a string, which holds
// the characters up to the first 0 byte and a 0 byte. Answers the node of element pos + 1.
lists::Node PutLine(lists::List lines, std::uint16_t pos, std::uint16_t had, lists::Node node,
                    const std::string& line) {
  const auto size = static_cast<std::uint16_t>(line.size());
  if (pos <= had) {
    if (node == 0) {  // after an insert that failed: the list finds the element
      lists::PlaceCursor(lines, pos);
      node = lists::CursorNode(lines);
    }
    const std::size_t zero = line.find('\0');
    if (node != 0 && lists::NodeSize(node) == (zero == std::string::npos ? line.size() : zero) + 1) {
      lists::PlaceCursor(lines, pos, node);  // the element's node is known: no walk to it
      lists::ReplaceBlock(line.data(), size, lists::kString, lines, pos);
      return lists::NextNode(node);
    }
    lists::Delete(lines, pos, 1);
  }
  lists::InsertBlock(line.data(), size, lists::kString, lines, pos);
  if (lists::ListStatus != lists::kListOk || pos >= had) return 0;
  return lists::NextNode(lists::CursorNode(lines));
}

}  // namespace

bool NextSourceFrame(SourceReader& reader, lists::List& frameLines, std::uint32_t& firstLine,
                     bool& tabExpanded) {
  FrameStart start = FrameStart::kNone;
  std::string line;
  std::uint32_t number = 0;
  auto view = [&] { return text::CharsView(line.data(), line.size()); };
  do {
    if (!reader.NextLine(line, number)) {
      lists::DisposeList(frameLines);
      lists::NewList(frameLines);
      return false;
    }
  } while (!IsFrameStart(view(), start));
  firstLine = number;
  // The list of the frame before is filled anew rather than freed and built again.
  if (!lists::IsList(frameLines)) lists::NewList(frameLines);
  const std::uint16_t had = lists::ListLength(frameLines);
  std::uint16_t count = 0;
  std::uint32_t bytes = 0;
  bool tabs = false;  // the search of every line for tabs is left out for a frame without one
  lists::Node node = had > 0 ? lists::FirstNode(frameLines) : 0;
  do {
    if (count < 65535 && bytes < kFrameKeepBytes) {
      node = PutLine(frameLines, ++count, had, node, line);
      bytes += static_cast<std::uint32_t>(line.size());
      tabs = tabs || line.find('\t') != std::string::npos;
    }
    if (!reader.NextLine(line, number)) break;
    if (IsFrameStart(view(), start)) {
      reader.Unread(std::move(line), number);
      break;
    }
  } while (true);
  if (count < had) lists::Delete(frameLines, static_cast<std::uint16_t>(count + 1), static_cast<std::uint16_t>(had - count));
  bool changed = false;
  if (tabs) lists::DetabText(frameLines, changed);
  tabExpanded = tabExpanded || changed;
  return true;
}

}  // namespace driver
