// The expanded-memory manager: pages in a memory file, mapped into the page frame for real.
#include "platform/ems.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr char kDeviceName[8] = {'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};
constexpr std::uint16_t kHandles = 255;  // handle 0 is never given out

struct Manager {
  bool installed = false;
  int file = -1;
  std::uint16_t total = 0;
  std::vector<std::uint16_t> freePages;             // pages of the file no handle holds
  std::vector<std::vector<std::uint16_t>> pagesOf;  // per handle: its logical pages' file pages
  std::vector<bool> open;                           // per handle
  // What each physical page shows: the handle and the page of the file, or nothing.
  struct Physical {
    std::uint16_t handle = 0;
    bool mapped = false;
  } physical[kEmsPhysicalPages];
};

Manager ems;

unsigned char* PhysicalAt(std::uint8_t p) {
  return static_cast<unsigned char*>(Ptr(PageFrameArea())) + std::size_t{p} * kEmsPageSize;
}

// Puts blank memory under a physical page: no expanded-memory page shows through it, and what
// is written there reaches none.
void Blank(std::uint8_t p) {
  void* at = mmap(PhysicalAt(p), kEmsPageSize, PROT_READ | PROT_WRITE,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (at == MAP_FAILED) {
    std::fprintf(stderr, "Expanded memory: a physical page cannot be unmapped (%s).\n", std::strerror(errno));
    std::_Exit(1);
  }
  ems.physical[p] = {};
}

bool ValidHandle(std::uint16_t h) { return h < ems.open.size() && ems.open[h]; }

bool ParsePages(const char* v, std::uint16_t& pages) {
  char* end = nullptr;
  errno = 0;
  unsigned long n = std::strtoul(v, &end, 10);
  if (v[0] < '0' || v[0] > '9' || *end != 0 || errno != 0 || n == 0 || n > kEmsMaxPages)
    return false;
  pages = static_cast<std::uint16_t>(n);
  return true;
}

}  // namespace

void EmsDeviceName(char (&name)[8]) {
  if (ems.installed) {
    std::memcpy(name, kDeviceName, sizeof name);
  } else {
    std::memset(name, 0, sizeof name);
  }
}

std::uint8_t EmsGetStatus() { return kEmsOk; }

std::uint8_t EmsGetPageFrame(Address& frame) {
  frame = PageFrameArea();
  return kEmsOk;
}

std::uint8_t EmsGetPageCounts(std::uint16_t& unallocated, std::uint16_t& total) {
  unallocated = static_cast<std::uint16_t>(ems.freePages.size());
  total = ems.total;
  return kEmsOk;
}

std::uint8_t EmsAllocatePages(std::uint16_t pages, std::uint16_t& handle) {
  if (pages == 0) return kEmsZeroPages;
  if (pages > ems.total) return kEmsTooManyPages;
  if (pages > ems.freePages.size()) return kEmsLackFreePages;
  std::uint16_t h = 1;
  while (h < kHandles && ValidHandle(h)) ++h;
  if (h >= kHandles) return kEmsNoHandleFree;
  if (h >= ems.open.size()) {
    ems.open.resize(h + 1u, false);
    ems.pagesOf.resize(h + 1u);
  }
  std::vector<std::uint16_t>& mine = ems.pagesOf[h];
  for (std::uint16_t i = 0; i < pages; ++i) {
    mine.push_back(ems.freePages.back());
    ems.freePages.pop_back();
  }
  ems.open[h] = true;
  handle = h;
  return kEmsOk;
}

std::uint8_t EmsMapPage(std::uint8_t physical, std::uint16_t logical, std::uint16_t handle) {
  if (!ValidHandle(handle)) return kEmsNoSuchHandle;
  if (physical >= kEmsPhysicalPages) return kEmsPhysicalOutOfRange;
  if (logical == kEmsUnmap) {
    Blank(physical);
    return kEmsOk;
  }
  if (logical >= ems.pagesOf[handle].size()) return kEmsLogicalOutOfRange;
  const off_t at = off_t{ems.pagesOf[handle][logical]} * kEmsPageSize;
  if (mmap(PhysicalAt(physical), kEmsPageSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, ems.file, at) ==
      MAP_FAILED)
    return kEmsSoftwareFault;
  ems.physical[physical] = {handle, true};
  return kEmsOk;
}

std::uint8_t EmsDeallocatePages(std::uint16_t handle) {
  if (!ValidHandle(handle)) return kEmsNoSuchHandle;
  // A page of the handle still shown in the frame would let the next owner's data be reached
  // through an old address.
  for (std::uint8_t p = 0; p < kEmsPhysicalPages; ++p)
    if (ems.physical[p].mapped && ems.physical[p].handle == handle) Blank(p);
  std::vector<std::uint16_t>& mine = ems.pagesOf[handle];
  ems.freePages.insert(ems.freePages.end(), mine.rbegin(), mine.rend());
  mine.clear();
  ems.open[handle] = false;
  return kEmsOk;
}

void InitEms() {
  const char* v = std::getenv("VB_EMS_PAGES");
  std::uint16_t pages = 0;
  if (v != nullptr && *v != 0 && !ParsePages(v, pages)) {
    std::fprintf(stderr,
                 "VB_EMS_PAGES=%s is not a number of 16 KiB pages from 1 to %u; running without expanded "
                 "memory.\n",
                 v, kEmsMaxPages);
    pages = 0;
  }
  InitEms(pages);
}

void InitEms(std::uint16_t pages) {
  if (ems.file >= 0) ::close(ems.file);
  ems = Manager{};
  if (Ptr(PageFrameArea()) == nullptr) return;  // no conventional memory yet
  for (std::uint8_t p = 0; p < kEmsPhysicalPages; ++p) Blank(p);
  if (pages == 0) return;
  if (pages > kEmsMaxPages) pages = kEmsMaxPages;
  int fd = memfd_create("expanded-memory", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, off_t{pages} * kEmsPageSize) != 0) {
    std::fprintf(stderr, "Expanded memory of %u pages cannot be set up (%s); running without it.\n", pages,
                 std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return;
  }
  ems.file = fd;
  ems.total = pages;
  // Kept highest first: allocation takes from the back, so a fresh manager hands out the file
  // in order.
  for (std::uint16_t i = pages; i > 0; --i) ems.freePages.push_back(static_cast<std::uint16_t>(i - 1));
  ems.installed = true;
}

}  // namespace platform
