// Conventional memory: the reservation and a coalescing best-fit heap inside it.
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

#if defined(VB_ASAN)
#include <sanitizer/asan_interface.h>
#define VB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VB_POISON(p, n) ((void)(p), (void)(n))
#define VB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {
namespace {

struct Heap {
  unsigned char* base = nullptr;
  std::uint32_t size = 0;  // bytes of the heap
  std::uint32_t frame = 0;  // the page frame's address, past the heap
  std::size_t reserved = 0;  // heap, padding and page frame
  std::map<Address, std::uint32_t> freeByAddr;            // start -> paragraphs
  std::set<std::pair<std::uint32_t, Address>> freeBySize;  // (paragraphs, start)
  std::uint64_t freeParas = 0;
  // Nodes of released free blocks, kept for the next free block: an allocation or release
  // then moves tree nodes around instead of asking the host's allocator every time.
  std::vector<std::map<Address, std::uint32_t>::node_type> spareByAddr;
  std::vector<std::set<std::pair<std::uint32_t, Address>>::node_type> spareBySize;
};

Heap heap;
constexpr std::size_t kSpareNodes = 64;

std::uint32_t Paras(std::uint32_t bytes) {
  return bytes == 0 ? 1 : static_cast<std::uint32_t>((std::uint64_t{bytes} + kParagraph - 1) / kParagraph);
}

void AddFree(Address a, std::uint32_t paras) {
  if (heap.spareByAddr.empty()) {
    heap.freeByAddr.emplace(a, paras);
  } else {
    auto node = std::move(heap.spareByAddr.back());
    heap.spareByAddr.pop_back();
    node.key() = a;
    node.mapped() = paras;
    heap.freeByAddr.insert(std::move(node));
  }
  if (heap.spareBySize.empty()) {
    heap.freeBySize.emplace(paras, a);
  } else {
    auto node = std::move(heap.spareBySize.back());
    heap.spareBySize.pop_back();
    node.value() = {paras, a};
    heap.freeBySize.insert(std::move(node));
  }
  heap.freeParas += paras;
}

void RemoveFree(std::map<Address, std::uint32_t>::iterator it) {
  auto bySize = heap.freeBySize.extract({it->second, it->first});
  heap.freeParas -= it->second;
  auto byAddr = heap.freeByAddr.extract(it);
  if (heap.spareBySize.size() < kSpareNodes) heap.spareBySize.push_back(std::move(bySize));
  if (heap.spareByAddr.size() < kSpareNodes) heap.spareByAddr.push_back(std::move(byAddr));
}

// Gives the free block at it the start a and the size paras, reusing both of its tree nodes.
// a lies between the previous free block and its old start, so its place in address order
// stays; the hints make the common cases (the block keeps its place) constant time.
void Rekey(std::map<Address, std::uint32_t>::iterator it, Address a, std::uint32_t paras) {
  auto bySize = heap.freeBySize.find({it->second, it->first});
  auto sizeHint = std::next(bySize);
  auto sizeNode = heap.freeBySize.extract(bySize);
  sizeNode.value() = {paras, a};
  heap.freeBySize.insert(sizeHint, std::move(sizeNode));
  heap.freeParas = heap.freeParas - it->second + paras;
  if (it->first == a) {
    it->second = paras;
    return;
  }
  auto addrHint = std::next(it);
  auto addrNode = heap.freeByAddr.extract(it);
  addrNode.key() = a;
  addrNode.mapped() = paras;
  heap.freeByAddr.insert(addrHint, std::move(addrNode));
}

std::uint32_t MemoryKiBFromEnvironment() {
  const char* v = std::getenv("VB_MEMORY");
  if (v == nullptr || *v == 0) return kDefaultMemoryKiB;
  char* end = nullptr;
  unsigned long k = std::strtoul(v, &end, 10);
  if (end == v || *end != 0 || k < 64 || k > 4u * 1024 * 1024 - 64) {
    std::fprintf(stderr, "VB_MEMORY must be a size in KiB from 64 to 4194240; using %u.\n",
                 kDefaultMemoryKiB);
    return kDefaultMemoryKiB;
  }
  return static_cast<std::uint32_t>(k);
}

}  // namespace

void InitMemory() { InitMemory(MemoryKiBFromEnvironment()); }

void InitMemory(std::uint32_t kib) {
  if (heap.base != nullptr) {
    VB_UNPOISON(heap.base, heap.size);
    munmap(heap.base, heap.reserved);
  }
  heap = Heap{};
  heap.size = kib * 1024u;
  // VB_MEMORY's largest size ends 64 KiB below 4 GiB, on a 16 KiB boundary, so the frame's
  // addresses stay 32-bit.
  heap.frame = (heap.size + kPageFrameAlignment - 1) / kPageFrameAlignment * kPageFrameAlignment;
  heap.reserved = std::size_t{heap.frame} + kPageFrameSize;
  void* p = mmap(nullptr, heap.reserved, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    std::fprintf(stderr, "Cannot reserve %u KiB of memory.\n", kib);
    std::_Exit(1);
  }
  heap.base = static_cast<unsigned char*>(p);
  detail::memoryBase = heap.base;
  VB_POISON(heap.base, heap.size);
  // The first paragraph stays unused so that no block has the null address.
  AddFree(kParagraph, heap.size / kParagraph - 1);
}

namespace detail {
unsigned char* memoryBase = nullptr;
}  // namespace detail

Address AddressOf(const void* p) {
  auto* b = static_cast<const unsigned char*>(p);
  if (p == nullptr || b < heap.base || b >= heap.base + heap.reserved) return 0;
  return static_cast<Address>(b - heap.base);
}

bool InReservation(Address a, std::uint32_t size) {
  return a != 0 && a < heap.reserved && size <= heap.reserved - a;
}

Address PageFrameArea() { return heap.frame; }

bool DosAvail(std::uint32_t size) {
  return !heap.freeBySize.empty() && heap.freeBySize.rbegin()->first >= Paras(size);
}

bool DosAlloc(Address& a, std::uint32_t size) {
  std::uint32_t need = Paras(size);
  auto fit = heap.freeBySize.lower_bound({need, 0});
  if (fit == heap.freeBySize.end()) {
    a = 0;
    return false;
  }
  Address start = fit->second;
  std::uint32_t have = fit->first;
  auto byAddr = heap.freeByAddr.find(start);
  if (have > need) {
    Rekey(byAddr, start + need * kParagraph, have - need);
  } else {
    RemoveFree(byAddr);
  }
  VB_UNPOISON(heap.base + start, size == 0 ? 1 : size);
  a = start;
  return true;
}

void DosDealloc(Address& a, std::uint32_t size) {
  if (a == 0) return;
  std::uint32_t paras = Paras(size);
  Address start = a;
  auto next = heap.freeByAddr.lower_bound(start);
  // A block released twice, or with a size larger than it was taken with, would overlap a
  // free block; merging it would corrupt the heap, so such a release is refused.
  const bool overlapsNext = next != heap.freeByAddr.end() && next->first < start + paras * kParagraph;
  const bool overlapsPrev = next != heap.freeByAddr.begin() &&
                            std::prev(next)->first + std::prev(next)->second * kParagraph > start;
  if (start % kParagraph != 0 || start + std::uint64_t{paras} * kParagraph > heap.size ||
      overlapsNext || overlapsPrev) {
    std::fprintf(stderr, "Memory block at %u released twice or with a wrong size; the release was ignored.\n",
                 start);
#if defined(VB_ASAN)
    std::abort();
#endif
    a = 0;
    return;
  }
  VB_POISON(heap.base + start, paras * kParagraph);
  const bool joinNext = next != heap.freeByAddr.end() && next->first == start + paras * kParagraph;
  auto prev = next == heap.freeByAddr.begin() ? heap.freeByAddr.end() : std::prev(next);
  const bool joinPrev =
      prev != heap.freeByAddr.end() && prev->first + prev->second * kParagraph == start;
  if (joinPrev && joinNext) {
    std::uint32_t total = prev->second + paras + next->second;
    RemoveFree(next);
    Rekey(prev, prev->first, total);
  } else if (joinPrev) {
    Rekey(prev, prev->first, prev->second + paras);
  } else if (joinNext) {
    Rekey(next, start, next->second + paras);
  } else {
    AddFree(start, paras);
  }
  a = 0;
}

std::uint32_t FreeTotal() { return static_cast<std::uint32_t>(heap.freeParas * kParagraph); }

std::uint32_t LargestFree() {
  return heap.freeBySize.empty() ? 0 : heap.freeBySize.rbegin()->first * kParagraph;
}

std::uint32_t ReservationSize() { return heap.size; }

}  // namespace platform
