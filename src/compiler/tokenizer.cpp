// The scanner of display source.
#include "compiler/tokenizer.h"

#include <cstring>

#include "compiler/compiler_state.h"
#include "text/codec.h"
#include "text/strings.h"

namespace compiler {

namespace {

// The characters that end a token, in their historical order; the apostrophe, CR and Ctrl-Z
// follow the literal.
constexpr char kDelimiterLiteral[] = " ;:(){}[]-=\",.^+*/|#";

struct Scanner {
  char line[kLineCapacity] = {};
  std::uint16_t len = 0;  // of line; others edit the buffer between calls, so each call renews it
  char delimiters[80] = {};
  bool isDelimiter[256] = {};
};

Scanner scanner;

void Renew() { scanner.len = static_cast<std::uint16_t>(text::CharsView(scanner.line).Len()); }
std::uint16_t LineLength() { return scanner.len; }

// Position of the first non-blank character of the current line from pos, or its length.
std::uint16_t FirstNonBlank(std::uint16_t pos) {
  std::uint16_t len = LineLength();
  while (pos < len && scanner.line[pos] == ' ') ++pos;
  return pos;
}

bool CommentAt(std::uint16_t pos) {
  return pos + 1 < LineLength() && scanner.line[pos] == '(' && scanner.line[pos + 1] == '*';
}

// Position of pattern (two characters) in the current line at or after pos; a failed search
// gives the capacity of the line.
std::uint16_t Find2(char a, char b, std::uint16_t pos) {
  std::uint16_t len = LineLength();
  for (std::uint16_t i = pos; i + 1 < len; ++i) {
    if (scanner.line[i] == a && scanner.line[i + 1] == b) return i;
  }
  return kLineCapacity;
}

// Does line n of lines begin, after blanks, with "(*"? Loads nothing.
bool LineOpensComment(lists::List lines, std::uint16_t n, std::uint16_t& at) {
  platform::Address addr = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(lines, n, addr, size, kind);
  const char* p = static_cast<const char*>(platform::Ptr(addr));
  if (p == nullptr) return false;
  std::uint16_t limit = size < kLineCapacity ? size : static_cast<std::uint16_t>(kLineCapacity);
  std::uint16_t i = 0;
  while (i < limit && p[i] == ' ') ++i;
  at = i;
  return i + 1 < limit && p[i] == '(' && p[i + 1] == '*';
}

// Deletes the blanks from pos up to the next delimiter character of the current line.
void Squeeze(std::uint16_t pos) {
  std::uint16_t len = LineLength();
  std::uint16_t out = pos;
  std::uint16_t in = pos;
  while (in < len) {
    char c = scanner.line[in];
    if (c == ' ') {
      ++in;
      continue;
    }
    if (IsDelimiter(c)) break;
    scanner.line[out++] = scanner.line[in++];
  }
  if (out == in) return;
  std::memmove(scanner.line + out, scanner.line + in, len - in);
  std::memset(scanner.line + out + (len - in), 0, in - out);
  Renew();
}

void Upper(text::CharsRef s) {
  std::size_t n = s.Len();
  for (std::size_t i = 0; i < n; ++i) s[i] = text::UpCase(s[i]);
}

}  // namespace

text::CharsRef CurrentLine() { return text::CharsRef(scanner.line); }

void LoadLine(lists::List lines, std::uint16_t lineNo) {
  platform::Address addr = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  std::memset(scanner.line, 0, sizeof scanner.line);
  scanner.len = 0;
  lists::GetElmtAddr(lines, lineNo, addr, size, kind);
  const char* p = static_cast<const char*>(platform::Ptr(addr));
  if (p == nullptr) return;
  std::size_t n = size < kLineCapacity ? size : kLineCapacity;
  const void* z = std::memchr(p, 0, n);
  if (z != nullptr) n = static_cast<std::size_t>(static_cast<const char*>(z) - p);
  std::memcpy(scanner.line, p, n);
  scanner.len = static_cast<std::uint16_t>(n);
}

bool IsDelimiter(char c) { return scanner.isDelimiter[static_cast<unsigned char>(c)]; }

void SkipComment(lists::List lines, std::uint16_t& lineNo, std::uint16_t& pos) {
  Renew();
  if (!CommentAt(pos)) return;
  std::uint16_t count = lists::ListLength(lines);
  unsigned depth = 1;
  pos = static_cast<std::uint16_t>(pos + 2);
  for (;;) {
    std::uint16_t opener = Find2('(', '*', pos);
    std::uint16_t closer = Find2('*', ')', pos);
    if (opener < closer) {
      pos = static_cast<std::uint16_t>(opener + 2);
      ++depth;
    } else if (closer < kLineCapacity) {
      pos = static_cast<std::uint16_t>(closer + 2);
      if (depth == 1) return;
      --depth;
    } else if (lineNo >= count) {
      // An unterminated comment swallows the rest of the source.
      pos = static_cast<std::uint16_t>(LineLength() + 1);
      return;
    } else {
      pos = 0;
      ++lineNo;
      LoadLine(lines, lineNo);
    }
  }
}

void GetToken(lists::List lines, std::uint16_t& lineNo, std::uint16_t& pos, text::CharsRef token,
              char& delim) {
  std::uint16_t count = lists::ListLength(lines);
  Renew();
  if (token.cap > 0) token[0] = 0;
  for (;;) {
    // Find the start of the next token, loading lines as needed.
    for (;;) {
      std::uint16_t len = LineLength();
      if (pos >= len) {
        if (lineNo >= count) {
          // The end stays the end: every later read also returns Ctrl-Z.
          pos = len;
          delim = kEndOfSource;
          return;
        }
        pos = 0;
        ++lineNo;
        LoadLine(lines, lineNo);
        continue;
      }
      if (scanner.line[pos] == ' ') {
        ++pos;
        continue;
      }
      break;
    }
    std::uint16_t len = LineLength();
    std::uint16_t start = pos;
    std::uint16_t end = pos;
    char first = scanner.line[pos];
    if (first == '"' || first == '\'') {
      start = static_cast<std::uint16_t>(pos + 1);
      end = start;
      while (end < len && scanner.line[end] != first) ++end;
    } else {
      while (end < len && !IsDelimiter(scanner.line[end])) ++end;
    }
    std::size_t n = end - start;
    if (n > token.cap) n = token.cap;
    std::memcpy(token.data, scanner.line + start, n);
    if (n < token.cap) token[n] = 0;
    pos = end;
    bool empty = n == 0;

    // A comment that opens the following line is skipped before the delimiter is decided.
    std::uint16_t at = 0;
    if (pos >= len && lineNo < count && LineOpensComment(lines, static_cast<std::uint16_t>(lineNo + 1), at)) {
      ++lineNo;
      LoadLine(lines, lineNo);
      pos = at;
    }
    std::uint16_t c = FirstNonBlank(pos);
    if (CommentAt(c)) {
      pos = c;
      SkipComment(lines, lineNo, pos);
      if (empty) continue;  // comments between tokens are invisible
    }
    break;
  }
  pos = FirstNonBlank(pos);
  std::uint16_t len = LineLength();
  if (pos < len && IsDelimiter(scanner.line[pos])) {
    delim = scanner.line[pos];
    ++pos;
  } else {
    delim = pos >= len ? kEndOfLine : ' ';
  }
}

void GetTokenUpper(text::CharsRef token, char& delim) {
  GetToken(frame.lines, frame.lineNo, frame.pos, token, delim);
  Upper(token);
}

void GetKeyword(text::CharsRef token, char& delim) {
  std::uint16_t count = frame.lineCount;
  Renew();
  while (frame.pos >= LineLength() && frame.lineNo < count) {
    ++frame.lineNo;
    LoadLine(frame.lines, frame.lineNo);
    Squeeze(0);
    frame.pos = 0;
    SkipComment(frame.lines, frame.lineNo, frame.pos);
  }
  Squeeze(frame.pos);
  GetTokenUpper(token, delim);
}

void ReadDelimiter(char& delim) {
  Renew();
  frame.pos = FirstNonBlank(frame.pos);
  if (frame.pos >= LineLength()) {
    delim = kEndOfLine;
    return;
  }
  delim = scanner.line[frame.pos];
  if (IsDelimiter(delim)) ++frame.pos;
}

bool ReadCardinal(std::uint16_t& n) {
  GetTokenUpper(frame.token, frame.delim);
  return text::TextToCard(frame.token, 0, n);
}

bool ReadCoordinate(std::uint16_t& n) {
  if (!ReadCardinal(n) || n == 0) return false;
  --n;
  return true;
}

bool OpenSection() {
  if (frame.delim != ':') return false;
  GetKeyword(frame.token, frame.delim);
  return frame.token[0] == 0 && frame.delim == '{';
}

bool ReadLinkName(text::CharsRef name) {
  if (frame.delim != ':') return false;
  char link[80];
  GetToken(frame.lines, frame.lineNo, frame.pos, link, frame.delim);
  if (text::CharsView(link).Len() > 18) return false;
  CopyText(link, name);
  return true;
}

void InitTokenizer() {
  scanner = Scanner{};
  std::size_t n = sizeof kDelimiterLiteral - 1;
  std::memcpy(scanner.delimiters, kDelimiterLiteral, n);
  scanner.delimiters[n++] = '\'';
  scanner.delimiters[n++] = kEndOfLine;
  scanner.delimiters[n++] = kEndOfSource;
  scanner.len = 0;
  for (std::size_t i = 0; i < n; ++i) {
    scanner.isDelimiter[static_cast<unsigned char>(scanner.delimiters[i])] = true;
  }
}

}  // namespace compiler
