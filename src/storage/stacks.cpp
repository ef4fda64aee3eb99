// Stacks of tagged byte and word cells in virtual storage.
#include "storage/stacks.h"

#include <cstring>

#include "format/byte_order.h"
#include "support/error_report.h"

namespace storage {
namespace {

// Cell layout: the handle below, the width tag, the value (low byte first).
constexpr std::uint16_t kNext = 0;
constexpr std::uint16_t kTag = 4;
constexpr std::uint16_t kValue = 5;
constexpr std::uint8_t kByteTag = 'B';
constexpr std::uint8_t kWordTag = 'W';

void Report(const char* message) {
  support::ReportError(text::CharsView(message, std::strlen(message)));
}

unsigned char* Locked(Handle h) { return static_cast<unsigned char*>(platform::Ptr(VLock(h))); }

void Push(Stack& s, std::uint8_t tag, std::uint16_t value) {
  Handle cell = 0;
  if (!VAllocate(cell, kStackCellSize)) {
    Report("Out of memory");
    return;
  }
  unsigned char* p = Locked(cell);
  std::memcpy(p + kNext, &s, sizeof s);
  VUnlock(cell);
  s = cell;
  p = Locked(cell);
  p[kTag] = tag;
  if (tag == kWordTag)
    format::PutU16(p + kValue, value);
  else
    p[kValue] = static_cast<unsigned char>(value & 0xFF);
  VUnlock(cell);
}

std::uint16_t Pop(Stack& s, std::uint8_t tag) {
  if (s == 0) {
    Report("Misuse of stack: pop in wrong order or omission of NewStack");
    return 0;
  }
  const Handle cell = s;
  unsigned char* p = Locked(cell);
  const bool misuse = p[kTag] != tag;
  const std::uint16_t value = tag == kWordTag ? format::GetU16(p + kValue) : p[kValue];
  VUnlock(cell);
  // The report may return; the cell is then popped with the width asked for.
  if (misuse) Report("Misuse of stack: pop in wrong order or omission of NewStack");
  Handle next = 0;
  p = Locked(cell);
  std::memcpy(&next, p + kNext, sizeof next);
  VUnlock(cell);
  VDeallocate(cell, kStackCellSize);
  s = next;
  return value;
}

}  // namespace

void NewStack(Stack& s) { s = 0; }
void PushByte(Stack& s, std::uint8_t b) { Push(s, kByteTag, b); }
void PushWord(Stack& s, std::uint16_t w) { Push(s, kWordTag, w); }
std::uint8_t PopByte(Stack& s) { return static_cast<std::uint8_t>(Pop(s, kByteTag)); }
std::uint16_t PopWord(Stack& s) { return Pop(s, kWordTag); }

}  // namespace storage
