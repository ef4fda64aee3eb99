// The handle manager's start, its virtual operations and their release at the end.
#include "storage/handle_manager.h"

#include <cstdio>
#include <cstring>

#include "platform/ems.h"
#include "storage/ems_driver.h"
#include "storage/handle_manager_state.h"
#include "support/error_report.h"

namespace storage {
namespace detail {

ManagerState hm;

void Report(const char* message) { support::ReportError(text::CharsView(message, std::strlen(message))); }

}  // namespace detail

using namespace detail;

namespace {

bool AlwaysCompact() { return true; }

// First use: every unallocated page but the reserve, with one allocation; one free span over
// all of them and the first directory block.
bool TakePages() {
  if (hm.emsHandle != kNoPage) return true;
  std::uint16_t unallocated = 0, total = 0;
  if (EMSPageCounts(unallocated, total) != 0) return false;
  const std::uint16_t held = static_cast<std::uint16_t>(total - unallocated);
  const std::uint16_t keep = hm.reserve > held ? static_cast<std::uint16_t>(hm.reserve - held) : 0;
  std::uint16_t pages = unallocated > keep ? static_cast<std::uint16_t>(unallocated - keep) : 0;
  if (hm.maximum != 0 && pages > hm.maximum) pages = hm.maximum;
  if (pages > platform::kEmsMaxPages) pages = platform::kEmsMaxPages;
  if (pages == 0) return false;
  std::uint16_t handle = 0;
  if (EMSAllocate(pages, handle) != 0) return false;
  hm.emsHandle = handle;
  hm.pagesTaken = pages;
  std::uint16_t number = 0;
  if (!NewRing(0, AreaEnd()) || FreeEntry(number) == nullptr || !KeepSpareSpan()) {
    ReleaseExpandedMemory();
    return false;
  }
  return true;
}

// Next fit, and when nothing fits, once more after compaction.
bool FindRoom(std::uint32_t size, Address& span, Pos& at) {
  if (FindSpace(size, span, at)) return true;
  // Compaction cannot make room that is not there.
  if (FreeBytes() < size || !Compact()) return false;
  return FindSpace(size, span, at);
}

std::int32_t HmVMemAvail() {
  if (!TakePages()) return 0;
  return static_cast<std::int32_t>(FreeBytes());
}

bool HmVAvailable(std::uint16_t size) {
  Address span = 0;
  Pos at = 0;
  std::uint16_t number = 0;
  if (!TakePages() || FreeEntry(number) == nullptr || !FindRoom(Footprint(size), span, at)) return false;
  hm.currentSpan = span;
  return true;
}

bool HmVAllocate(Handle& h, std::uint16_t size) {
  Address span = 0;
  Pos at = 0;
  std::uint16_t number = 0;
  if (!TakePages()) return false;
  DirEntry* e = FreeEntry(number);
  if (e == nullptr || !FindRoom(Footprint(size), span, at)) return false;
  TakeSpace(span, at, Footprint(size));
  // Compaction may have walked the directory, but the entry stays where it is.
  SetEntryPos(*e, at);
  e->size = size;
  CountEntry(number, true);
  hm.hint = static_cast<std::uint16_t>(number == kLastHandle ? kLastHandle : number + 1u);
  h = MakeHandle(number);
  return true;
}

void HmVDeallocate(Handle h, std::uint16_t size) {
  if (!HasHandleTag(h)) {
    platform::Address a = h;
    DosDealloc(a, size);
    return;
  }
  const std::uint16_t number = HandleNumber(h);
  DirEntry* e = FindEntry(number);
  if (e == nullptr) return Report("Handle doesn't exist");
  // The block's own size, not the caller's: a wrong size must not free a neighbour's bytes.
  Discard(EntryPos(*e), e->size);
  GiveBack(EntryPos(*e), Footprint(e->size));
  e->page = kNoPage;
  CountEntry(number, false);
  if (number < hm.hint) hm.hint = number;
}

platform::Address HmVLock(Handle h) {
  if (hm.locked != kNullHandle && h != hm.locked) Report("Improper Lock");
  hm.locked = kNullHandle;  // reported once: the lock's own access is not checked again
  const platform::Address a = Access(h, 0, nullptr, 0, AccessMode::kAddress);
  hm.locked = h;
  return a;
}

void HmVUnlock(Handle h) {
  if (h != hm.locked) Report("Improper Lock");
  hm.locked = kNullHandle;
}

void HmVGet(Handle h, std::uint16_t offset, void* buf, std::uint16_t size) {
  Access(h, offset, buf, size, AccessMode::kRead);
}

void HmVPut(Handle h, std::uint16_t offset, const void* buf, std::uint16_t size) {
  Access(h, offset, const_cast<void*>(buf), size, AccessMode::kWrite);
}

bool HmIsVHandle(Handle h) { return HasHandleTag(h); }
bool HmUsesEMS() { return true; }

void ResetState() {
  const ManagerState keep = hm;
  hm = ManagerState{};
  hm.inUse = keep.inUse;
  hm.frame = keep.frame;
  hm.reserve = keep.reserve;
  hm.maximum = keep.maximum;
}

}  // namespace

CompactionHookProc CompactionAllowed = AlwaysCompact;

void InitHandleManager() {
  InitEMSDriver();
  hm = ManagerState{};
  std::uint16_t unallocated = 0, total = 0;
  const bool present = EMSStatus() != kEMSNotInstalled;
  bool usable = present && EMSPageCounts(unallocated, total) == 0 && unallocated > 0;
  // Handles share the 32-bit space with addresses: the heap and the page frame past it must
  // end below the first handle.
  if (usable && std::uint64_t{platform::PageFrameArea()} + platform::kPageFrameSize > kHandleTag) {
    std::fprintf(stderr,
                 "Expanded memory needs a conventional memory of at most 3932096 KiB; running without it.\n");
    usable = false;
  }
  hm.inUse = usable;
  if (!usable) return;
  VMemAvail = HmVMemAvail;
  VAvailable = HmVAvailable;
  VAllocate = HmVAllocate;
  VDeallocate = HmVDeallocate;
  VLock = HmVLock;
  VUnlock = HmVUnlock;
  VGet = HmVGet;
  VPut = HmVPut;
  IsVHandle = HmIsVHandle;
  UsesEMS = HmUsesEMS;
  EMSPageFrame(hm.frame);
  CompactionAllowed = AlwaysCompact;
  support::InstallTermProc(ReleaseExpandedMemory);
}

void ReleaseExpandedMemory() {
  ReleaseDirectory();
  ReleaseSpans();
  if (hm.emsHandle != kNoPage) EMSDeallocate(hm.emsHandle);
  ResetState();
}

void SetPageLimits(std::uint16_t reserve, std::uint16_t maximum) {
  hm.reserve = reserve;
  hm.maximum = maximum;
}

bool ExpandedMemoryAvailable(std::int32_t& bytes) {
  bytes = 0;
  if (!hm.inUse || !UsesEMS()) return false;
  bytes = VMemAvail();
  return true;
}

bool HandlePlace(Handle h, BlockPlace& place) {
  const DirEntry* e = HasHandleTag(h) ? FindEntry(HandleNumber(h)) : nullptr;
  if (e == nullptr) return false;
  place = {e->page, e->offset, e->size};
  return true;
}

PhysicalPage MappingOf(std::uint8_t physical) {
  if (physical >= kPhysicalPages) return {kNoPage, 0};
  return {hm.map[physical].logical, hm.map[physical].age};
}

std::uint16_t FreeSpanCount() { return SpanCount(); }

}  // namespace storage
