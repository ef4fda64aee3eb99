// The DOS file layer: block operations, console text lines, the line reader, error texts.
#include "support/file_ops.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "support/error_report.h"

namespace support {

namespace {

constexpr std::uint8_t kAccessMode = 2;       // read/write, compatibility sharing
constexpr std::uint8_t kCreateAttribute = 0;  // normal file
constexpr std::size_t kNameBuffer = 80;
constexpr std::uint16_t kLineBlock = 255;
constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kCtrlZ = 26;

// One per handle that ReadStr has been used on. pos and count both kLineBlock means empty.
struct LineBuffer {
  char data[kLineBlock];
  std::uint16_t pos = kLineBlock;
  std::uint16_t count = kLineBlock;
  bool atEnd = false;
  bool skipLf = false;  // a CR ended the last block: an LF opening the next belongs to it
};

struct State {
  std::map<FileHandle, LineBuffer> lineBuffers;
  bool writeFailed = false;
};

State state;

// Normal termination: the termination procedures run, then the program ends with code 0.
[[noreturn]] void EndProgram() {
  RunTermProcs();
  platform::Exit(0);
}

// The copy of a name that DOS gets: 79 characters at most.
struct DosName {
  char s[kNameBuffer];
  explicit DosName(text::CharsView name) {
    std::size_t n = name.Len();
    if (n > kNameBuffer - 1) n = kNameBuffer - 1;
    std::memcpy(s, name.data, n);
    s[n] = 0;
  }
};

void MarkEmpty(FileHandle h) {
  auto it = state.lineBuffers.find(h);
  if (it != state.lineBuffers.end()) {
    it->second.pos = kLineBlock;
    it->second.count = kLineBlock;
    it->second.skipLf = false;
  }
}

// False after a failed read, which was reported and leaves the buffer empty.
bool Refill(FileHandle h, LineBuffer& b) {
  b.pos = 0;
  std::uint16_t got = 0;
  ResultCode code = platform::DosRead(h, b.data, kLineBlock, got);
  if (code != 0) {
    b.count = 0;  // nothing of a failed read is handed out
    b.skipLf = false;
    b.atEnd = true;
    DosErrorReport(code);
    return false;
  }
  b.count = got;
  if (const void* z = std::memchr(b.data, kCtrlZ, b.count)) {
    auto i = static_cast<std::uint16_t>(static_cast<const char*>(z) - b.data);
    b.data[i] = kCr;
    b.count = i;
  }
  if (b.skipLf && b.count > 0 && b.data[0] == kLf) b.pos = 1;
  b.skipLf = false;
  b.atEnd = b.count == 0 || (b.count == 1 && b.data[0] == kLf);
  return true;
}

// Finds the first line end in data[from, count): end := its index, and the read position is
// moved past it (CR LF, a lone CR, or a lone LF).
bool TakeLineEnd(LineBuffer& b, std::uint16_t from, std::uint16_t& end) {
  for (std::uint16_t i = from; i < b.count; ++i) {
    char c = b.data[i];
    if (c != kCr && c != kLf) continue;
    end = i;
    std::uint16_t next = static_cast<std::uint16_t>(i + 1);
    if (c == kCr) {
      if (next < b.count && b.data[next] == kLf) {
        ++next;
      } else if (next == b.count) {
        b.skipLf = true;
      }
    }
    b.pos = next;
    return true;
  }
  return false;
}

struct WorkLine {
  char s[256];
  std::size_t len = 0;
  void Append(const char* p, std::size_t n) {
    if (n > sizeof s - 1 - len) n = sizeof s - 1 - len;
    std::memcpy(s + len, p, n);
    len += n;
  }
};

}  // namespace

ResultCode OpenFile(FileHandle& h, text::CharsView name) {
  h = 0;
  return platform::DosOpen(DosName(name).s, kAccessMode, h);
}

ResultCode CreateFile(FileHandle& h, text::CharsView name) {
  h = 0;
  return platform::DosCreate(DosName(name).s, kCreateAttribute, h);
}

ResultCode CloseFile(FileHandle h) {
  ResultCode code = platform::DosClose(h);
  state.lineBuffers.erase(h);
  return code;
}

ResultCode ReadBlock(FileHandle h, void* buffer, std::uint16_t n) {
  std::uint16_t got = 0;
  ResultCode code = platform::DosRead(h, buffer, n, got);
  if (code != 0) return code;
  if (got == n) return kOk;
  return got == 0 ? kPartialRead : kEndOfFile;
}

ResultCode ReadBlock(FileHandle h, platform::Address adr, std::uint16_t n) {
  if (n > 0 && !platform::InReservation(adr, n)) return 9;
  return ReadBlock(h, platform::Ptr(adr), n);
}

ResultCode WriteBlock(FileHandle h, const void* buffer, std::uint16_t n) {
  if (n == 0) return kOk;  // DOS would cut the file here
  std::uint16_t written = 0;
  ResultCode code = platform::DosWrite(h, buffer, n, written);
  if (code == 0 && written < n) ReportError(text::CharsView("No room to write."));
  return code;
}

ResultCode WriteBlock(FileHandle h, platform::Address adr, std::uint16_t n) {
  if (n > 0 && !platform::InReservation(adr, n)) return 9;
  return WriteBlock(h, platform::Ptr(adr), n);
}

void SeekFile(FileHandle h, std::uint8_t mode, std::int32_t pos) {
  MarkEmpty(h);
  std::int32_t at = 0;
  ResultCode code;
  if (mode == kFromEnd) {
    std::int32_t length = SeekToEnd(h);
    if (length < 0) return;  // reported
    std::int64_t target = std::int64_t{length} + pos;
    code = target > INT32_MAX ? 25
                              : platform::DosSeek(h, kFromStart, static_cast<std::int32_t>(target), at);
  } else {
    code = platform::DosSeek(h, mode == kFromCurrent ? kFromCurrent : kFromStart, pos, at);
  }
  DosErrorReport(code);
}

namespace {

// Offset 0 from mode: the resulting position, or -1 after a reported failure.
std::int32_t SeekReported(FileHandle h, std::uint8_t mode) {
  std::int32_t at = 0;
  ResultCode code = platform::DosSeek(h, mode, 0, at);
  if (code != 0) {
    DosErrorReport(code);
    return -1;
  }
  return at;
}

}  // namespace

std::int32_t FilePosition(FileHandle h) { return SeekReported(h, kFromCurrent); }

std::int32_t SeekToEnd(FileHandle h) {
  MarkEmpty(h);
  return SeekReported(h, kFromEnd);
}

std::int32_t FileLength(FileHandle h) {
  std::int32_t here = FilePosition(h);
  if (here < 0) return -1;
  std::int32_t length = 0;
  std::int32_t back = 0;
  ResultCode code = platform::DosSeek(h, kFromEnd, 0, length);
  if (code == 0) code = platform::DosSeek(h, kFromStart, here, back);
  if (code != 0) {
    DosErrorReport(code);
    return -1;
  }
  return length;
}

ResultCode DupHandle(FileHandle h, FileHandle& h2) { return platform::DosDuplicate(h, h2); }

void CommitFile(FileHandle h) { DosErrorReport(platform::DosCommit(h)); }

ResultCode WriteFilled(FileHandle h, std::uint16_t n, std::uint8_t b) {
  if (n == 0) return kOk;
  platform::Address block = 0;
  if (!platform::DosAlloc(block, n)) return kNotEnoughMemory;
  std::memset(platform::Ptr(block), b, n);
  ResultCode code = WriteBlock(h, block, n);
  platform::DosDealloc(block, n);
  return code;
}

void WriteStr(FileHandle h, text::CharsView s) {
  // One DOS write carries at most 65,535 bytes; a longer string goes out in as many as it needs.
  const char* p = s.data;
  std::size_t len = s.Len();
  ResultCode code = 0;
  std::uint16_t n = 0;
  std::uint16_t written = 0;
  do {
    n = static_cast<std::uint16_t>(len > 0xFFFF ? 0xFFFF : len);
    code = platform::DosWrite(h, p, n, written);
    p += written;
    len -= written;
  } while (code == 0 && written == n && len > 0);
  if (state.writeFailed || (code == 0 && written == n)) return;
  state.writeFailed = true;
  const char* complaint = code != 0 ? "Error in WriteStr." : "No room to write.";
  std::uint16_t ignored = 0;
  platform::DosWrite(kStdErr, complaint, static_cast<std::uint16_t>(std::strlen(complaint)),
                     ignored);
  EndProgram();
}

void WriteLine(FileHandle h, text::CharsView s) {
  std::size_t len = s.Len();
  if (len <= 254) {
    char line[256];
    std::memcpy(line, s.data, len);
    line[len] = kCr;
    line[len + 1] = kLf;
    if (len + 2 < sizeof line) line[len + 2] = 0;
    WriteStr(h, line);
  } else {
    WriteStr(h, s);
    WriteStr(h, kLineEnd);
  }
}

void ReadStr(FileHandle h, text::CharsRef s) {
  if (s.cap > 0) s[0] = 0;
  LineBuffer* b = nullptr;
  try {
    b = &state.lineBuffers.try_emplace(h).first->second;
  } catch (const std::bad_alloc&) {
    ReportError(text::CharsView("Too little memory"));
    return;
  }
  if (b->pos >= b->count && !Refill(h, *b)) return;
  WorkLine work;
  std::uint16_t start = b->pos;
  std::uint16_t end = 0;
  if (TakeLineEnd(*b, start, end)) {
    work.Append(b->data + start, end - start);
  } else {
    // The line goes on in the next block.
    work.Append(b->data + start, b->count - start);
    b->pos = b->count;
    Refill(h, *b);
    if (b->atEnd) {
      b->pos = b->count;  // a lone LF that makes the block the end belongs to this line
    } else {
      start = b->pos;
      if (TakeLineEnd(*b, start, end)) {
        work.Append(b->data + start, end - start);
      } else if (b->count < kLineBlock) {
        work.Append(b->data + start, b->count - start);
        b->pos = b->count;
        b->atEnd = true;
      } else {
        ReportError(text::CharsView("Line too long in ReadStr"));
        // The rest of the block is cut off the line; what follows it is read as the next
        // line rather than lost.
        work.Append(b->data + start, b->count - start);
        b->pos = b->count;
      }
    }
  }
  std::size_t n = work.len < s.cap ? work.len : s.cap;
  std::memcpy(s.data, work.s, n);
  if (n < s.cap) s[n] = 0;
}

void DosErrorText(ResultCode code, text::CharsRef text) {
  static const char* const kTexts[] = {"",
                                       "Invalid function number",
                                       "File not found",
                                       "Path not found",
                                       "No handles left",
                                       "Access denied",
                                       "Invalid handle",
                                       "Memory control blocks destroyed",
                                       "Insufficient memory",
                                       "Invalid memory block address",
                                       "Invalid environment",
                                       "Invalid format",
                                       "Invalid access code",
                                       "Invalid data",
                                       "Missing message 14",
                                       "Invalid drive was specified",
                                       "Attempt to remove current dir",
                                       "Different device",
                                       "No more files",
                                       "Partial read",
                                       "End of file"};
  // Codes DOS answers beyond the table: its critical and sharing errors.
  static const struct {
    ResultCode code;
    const char* text;
  } kMore[] = {{21, "Drive not ready"},    {23, "Data error"},        {25, "Seek error"},
               {26, "Unknown media type"}, {27, "Sector not found"},  {29, "Write fault"},
               {30, "Read fault"},         {31, "General failure"},   {32, "Sharing violation"},
               {33, "Lock violation"},     {80, "File already exists"}};
  char buf[32];
  const char* t = nullptr;
  if (code < sizeof kTexts / sizeof kTexts[0]) t = kTexts[code];
  for (const auto& m : kMore) {
    if (m.code == code) t = m.text;
  }
  if (t == nullptr) {
    std::snprintf(buf, sizeof buf, "DOS error %u", static_cast<unsigned>(code));
    t = buf;
  }
  std::size_t n = std::strlen(t);
  if (n > text.cap) n = text.cap;
  std::memcpy(text.data, t, n);
  if (n < text.cap) text[n] = 0;
}

void DosErrorReport(ResultCode code) {
  if (code == kOk) return;
  char msg[40];
  DosErrorText(code, msg);
  if (code == kPartialRead || code == kEndOfFile) {
    WriteStr(kStdErr, msg);
  } else {
    ReportError(text::CharsView(msg));
  }
}

void InitDosFile() { state = State{}; }

}  // namespace support
