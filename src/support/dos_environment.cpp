// The DOS environment operations, on the environment block and prefix the platform provides.
#include "support/dos_environment.h"

#include <cstring>

#include "platform/environment.h"
#include "platform/process.h"
#include "support/error_report.h"
#include "text/codec.h"
#include "text/strings.h"

namespace support {
namespace {

// One length byte plus at most 127 characters, so a count of 128 or more is cut to 127 in
// CommandTail.
constexpr std::size_t kTailCapacity = 128;
constexpr std::size_t kEntryBuffer = 256;

// Set by InitDosEnvironment; until that has run, CommandTail, and ParsedParam through it, keep the
// first word of the command line.
bool runTimeOnly = false;

// Copies n bytes into a string, cut to its capacity, 0-ended when shorter.
void Assign(text::CharsRef dst, const char* src, std::size_t n) { text::Assign(text::CharsView(src, n), dst); }

}  // namespace

void DosVersion(std::uint16_t& major, std::uint16_t& minor) {
  std::uint8_t ma = 0;
  std::uint8_t mi = 0;
  platform::DosGetVersion(ma, mi);
  if (ma == 0) {
    ma = 1;
    mi = 0;
  }
  major = ma;
  minor = mi;
}

const std::uint8_t* ProgramSegmentPrefix() {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  DosVersion(major, minor);
  if (major < 3) {
    ReportError("Program requires DOS 3.0 or higher");
    // ReportError may return, so the exit here is what keeps callers from getting a prefix on an
    // older DOS.
    platform::Exit(0);
  }
  return platform::ProgramSegmentPrefixBytes();
}

const std::uint8_t* EnvironmentSegment() {
  // Called for its version check alone; the pointer it returns is not needed.
  ProgramSegmentPrefix();
  return platform::EnvironmentBlock();
}

void ProgramPath(text::CharsRef path) {
  const char* b = reinterpret_cast<const char*>(EnvironmentSegment());
  const std::size_t size = platform::EnvironmentBlockSize();
  std::size_t i = 0;
  // The double 0 that ends the variables (a block without entries starts with it).
  while (i + 1 < size && !(b[i] == 0 && b[i + 1] == 0)) {
    const void* zero = std::memchr(b + i + 1, 0, size - i - 1);
    i = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - b) : size;
  }
  i += 2;
  while (i < size && b[i] != 0) ++i;  // the count word, up to and including its 0 byte
  ++i;
  std::size_t start = i;
  while (i < size && b[i] != 0) ++i;
  std::size_t len = i < size ? i - start : 0;
  if (start >= size || len >= 256) len = 0;
  Assign(path, start < size ? b + start : "", len);
}

void GetEnvironmentVariable(text::CharsView name, text::CharsRef value) {
  Assign(value, "", 0);
  char key[kEntryBuffer];
  std::size_t keyLen = name.Len() < kEntryBuffer ? name.Len() : kEntryBuffer;
  for (std::size_t k = 0; k < keyLen; ++k) key[k] = text::UpCase(name[k]);

  // An entry is read as its first 256 bytes upper-cased: it matches when those begin with the
  // name and hold a "=". Upper-casing leaves "=" alone, so only the name's length of each entry
  // is compared, and most entries differ at their first letter.
  const char* b = reinterpret_cast<const char*>(EnvironmentSegment());
  const std::size_t size = platform::EnvironmentBlockSize();
  std::size_t i = 0;
  while (i < size && b[i] != 0) {
    const std::size_t start = i;
    const void* zero = std::memchr(b + start, 0, size - start);
    const std::size_t len = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - b) - start
                                            : size - start;
    i = start + len + 1;
    const std::size_t n = len < kEntryBuffer ? len : kEntryBuffer;
    if (n < keyLen) continue;
    std::size_t k = 0;
    while (k < keyLen && text::UpCase(b[start + k]) == key[k]) ++k;
    if (k < keyLen) continue;
    const void* eq = std::memchr(b + start, '=', n);
    if (eq == nullptr) continue;
    // The value keeps its case: host paths are case-sensitive.
    std::size_t v = static_cast<std::size_t>(static_cast<const char*>(eq) - b) + 1;
    while (v < start + len && b[v] == ' ') ++v;
    Assign(value, b + v, start + len - v);
    return;
  }
}

void CommandTail(text::CharsRef tail) {
  const std::uint8_t* psp = ProgramSegmentPrefix() + platform::kCommandTailOffset;
  const std::size_t len = psp[0] < kTailCapacity ? psp[0] : kTailCapacity - 1;
  // The length byte and DOS's blank before the parameters go.
  text::Chars<kTailCapacity> t;
  if (len > 0) Assign(t, reinterpret_cast<const char*>(psp) + 2, len - 1);
  if (runTimeOnly) {
    text::CompressBlanks(t);
    const std::size_t n = t.Len();
    const void* blank = std::memchr(t.s, ' ', n);
    // The cut takes the blank along: "APP X Y" has it at index 3, so 4 characters go and "X Y"
    // remains. Without a blank the whole tail goes.
    const std::size_t cut = blank != nullptr ? static_cast<std::size_t>(static_cast<const char*>(blank) - t.s) + 1 : n;
    text::Delete(t, 0, cut);
  }
  text::Assign(t, tail);
}

bool ParsedParam(std::uint16_t n, text::CharsRef param) {
  text::Chars<kTailCapacity> tail;
  CommandTail(tail);
  text::CompressBlanks(tail);
  char t[kTailCapacity + 1];
  std::size_t len = tail.Len();
  std::memcpy(t, tail.s, len);
  // The added blank ends the last word like the others, which is why t is one byte larger than the
  // tail.
  t[len++] = ' ';
  // An empty tail gives false for every n, even 0, and leaves param unchanged.
  if (len <= 1) return false;
  if (n == 0) {
    ReportError("Zero passed to ParsedParam");
    Assign(param, "", 0);
    return true;
  }
  std::size_t start = 0;
  // Each pass takes the word from start to the next blank. For n = 2 in "A BC " the blanks are at
  // 1 and 4, so start becomes 2 and "BC" is copied.
  for (std::uint16_t word = 1;; ++word) {
    const void* blank = std::memchr(t + start, ' ', len - start);
    if (blank == nullptr) return false;
    std::size_t end = static_cast<std::size_t>(static_cast<const char*>(blank) - t);
    if (word == n) {
      Assign(param, t + start, end - start);
      return true;
    }
    start = end + 1;
    // Fewer than n words: false, with param untouched.
    if (start >= len) return false;
  }
}

void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths) {
  std::uint8_t h = 0, m = 0, s = 0, hs = 0;
  platform::DosGetTime(h, m, s, hs);
  hour = h;
  minute = m;
  second = s;
  hundredths = hs;
}

void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths,
             text::CharsRef timeText) {
  GetTime(hour, minute, second, hundredths);
  text::TimeToText(hour, minute, second, hundredths, timeText);
}

bool RunTimeOnly() { return runTimeOnly; }

void InitDosEnvironment() {
  runTimeOnly = false;
  char value[kEntryBuffer];
  GetEnvironmentVariable("QMV", value);
  // Only the single letter Y, in either case, counts; "YES" fails because its second character is
  // not 0.
  const bool envSays = text::UpCase(value[0]) == 'Y' && value[1] == 0;
  char path[kEntryBuffer];
  ProgramPath(path);
  const std::size_t len = text::CharsView(path).Len();
  // The program's own name: contains QMV.EXE, or is qmv.
  const char* base = path;
  for (std::size_t i = 0; i < len; ++i) {
    if (path[i] == '/' || path[i] == '\\') base = path + i + 1;
  }
  // Both slash styles end a directory, so "/usr/bin/qmv" has its base at 9 and a base length of 12
  // - 9 = 3. Caps then works on path in place, and base sees the capitals.
  const std::size_t baseLen = len - static_cast<std::size_t>(base - path);
  text::Caps(path);
  const bool nameSays = text::Pos("QMV.EXE", path) < sizeof path || (baseLen == 3 && std::memcmp(base, "QMV", 3) == 0);
  runTimeOnly = envSays || nameSays;
}

}  // namespace support
