// Memory mappings of open files: mapping, lengthening ahead of the writes, the copies, and
// making the host's length the logical one again.
#include "platform/file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/process.h"

namespace platform {
namespace {

// DOS offsets stay below 2 GiB, and one write is at most 64 KiB: a writable mapping reserves
// that much address space once, so that it never has to move.
constexpr std::uint64_t kWritableReserve = (std::uint64_t{1} << 31) + (std::uint64_t{1} << 16);
// The file is lengthened by an eighth of its length, at least 256 KiB and at most 4 MiB at a
// time: a file written record by record is lengthened a few dozen times in all (a small one
// once or twice, where each step costs a write call and the faults of its pages), and the
// zeros that close cuts off again stay few.
constexpr std::int64_t kLeastStep = std::int64_t{1} << 18;
constexpr std::int64_t kLargestStep = std::int64_t{1} << 22;
constexpr std::int64_t kLengthenAlign = std::int64_t{1} << 16;

std::vector<FileMapping> mappings;  // by descriptor

// Zeros to lengthen files with: in the zero-initialised data, so they cost no memory.
char zeros[1 << 20];

// A file that is lengthened has mostly been written up to its end: what lies more than the
// largest step behind it is handed to the host's writeback now, which then writes to the disk
// while the writes go on, so that a commit waits only for the last few steps. Bytes written
// there again are only written back again.
void StartWriteback(int fd, FileMapping& m) {
  std::int64_t behind = (m.hostLength - kLargestStep) / kLengthenAlign * kLengthenAlign;
  if (behind <= m.sentToDisk) return;
  ::sync_file_range(fd, m.sentToDisk, behind - m.sentToDisk, SYNC_FILE_RANGE_WRITE);
  m.sentToDisk = behind;
}

// Writes zeros from the host file's end up to at least need (more, by the step); false when
// the file could not be made that long (a full disk): what was written is kept.
bool Lengthen(int fd, FileMapping& m, std::int64_t need) {
  StartWriteback(fd, m);
  std::int64_t step = std::clamp(m.hostLength / 8, kLeastStep, kLargestStep);
  std::int64_t target = std::max(need, m.hostLength + step);
  target = (target + kLengthenAlign - 1) / kLengthenAlign * kLengthenAlign;
  target = std::min<std::int64_t>(target, static_cast<std::int64_t>(m.reserved));
  while (m.hostLength < target) {
    std::size_t part = static_cast<std::size_t>(std::min<std::int64_t>(target - m.hostLength, sizeof zeros));
    ssize_t r = ::pwrite(fd, zeros, part, static_cast<off_t>(m.hostLength));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    m.hostLength += r;
  }
  return m.hostLength >= need;
}

// A write into the mapping stores its bytes from the first to the last, as the host's write
// call fills a file: a run killed in the middle of it leaves a prefix of the new bytes and
// the old ones behind them, never new bytes behind old ones (memcpy may store in any order).
// Each store is one instruction, which a kill never splits.
void* CopyInOrderNarrow(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  auto store16 = [&](std::size_t at) {
    unsigned char part[16];
    std::memcpy(part, s + at, 16);
    std::memcpy(d + at, part, 16);
    std::atomic_signal_fence(std::memory_order_seq_cst);  // no store moves past the next
  };
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    store16(i);
    store16(i + 16);
    store16(i + 32);
    store16(i + 48);
  }
  for (; i + 16 <= n; i += 16) store16(i);
  if (i < n && n >= 16) {
    // The last 16 bytes in one store: those of them already copied get the same bytes again.
    store16(n - 16);
    return to;
  }
  for (; i < n; ++i) {
    d[i] = s[i];
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  return to;
}

#if defined(__x86_64__)
// The same in 32-byte stores where the processor has them: half the instructions for a record's
// block. A block shorter than 32 bytes goes the narrow way.
__attribute__((target("avx2"), always_inline)) inline void Store32(unsigned char* d,
                                                                  const unsigned char* s) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
  std::atomic_signal_fence(std::memory_order_seq_cst);  // no store moves past the next
}

__attribute__((target("avx2"))) void* CopyInOrderWide(void* to, const void* from, std::size_t n) {
  if (n < 32) return CopyInOrderNarrow(to, from, n);
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  std::size_t i = 0;
  for (; i + 128 <= n; i += 128) {
    Store32(d + i, s + i);
    Store32(d + i + 32, s + i + 32);
    Store32(d + i + 64, s + i + 64);
    Store32(d + i + 96, s + i + 96);
  }
  for (; i + 32 <= n; i += 32) Store32(d + i, s + i);
  // The last 32 bytes in one store: those of them already copied get the same bytes again.
  if (i < n) Store32(d + n - 32, s + n - 32);
  return to;
}
#endif

void* CopyInOrder(void* to, const void* from, std::size_t n) {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return CopyInOrderWide(to, from, n);
#endif
  return CopyInOrderNarrow(to, from, n);
}

}  // namespace

bool MapDescriptor(int fd) {
  if (fd < 0) return false;
  if (MappingOf(fd) != nullptr) return true;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int access = ::fcntl(fd, F_GETFL);
  if (access < 0) return false;
  access &= O_ACCMODE;
  if (access == O_WRONLY) return false;  // a mapping must be readable
  FileMapping m;
  m.writable = access == O_RDWR;
  m.hostLength = m.length = st.st_size;
  if (st.st_size > INT32_MAX) return false;
  // A file opened for reading only is mapped as it is; reads past that go to the host.
  m.reserved = m.writable ? kWritableReserve : static_cast<std::uint64_t>(st.st_size);
  if (m.reserved == 0) return false;
  void* p = ::mmap(nullptr, m.reserved, m.writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return false;
  m.base = static_cast<char*>(p);
  if (static_cast<std::size_t>(fd) >= mappings.size()) mappings.resize(static_cast<std::size_t>(fd) + 1);
  mappings[static_cast<std::size_t>(fd)] = m;
  return true;
}

FileMapping* MappingOf(int fd) {
  if (fd < 0 || static_cast<std::size_t>(fd) >= mappings.size()) return nullptr;
  FileMapping& m = mappings[static_cast<std::size_t>(fd)];
  return m.base != nullptr ? &m : nullptr;
}

int Settle(int fd, FileMapping& m) {
  if (m.hostLength == m.length) return 0;
  while (::ftruncate(fd, static_cast<off_t>(m.length)) != 0) {
    if (errno != EINTR) return errno;
  }
  m.hostLength = m.length;
  m.sentToDisk = std::min(m.sentToDisk, m.length);
  return 0;
}

void Unmap(int fd, bool settle) {
  FileMapping* m = MappingOf(fd);
  if (m == nullptr) return;
  if (settle) Settle(fd, *m);
  ::munmap(m->base, m->reserved);
  *m = FileMapping{};
}

bool MappedRead(int fd, FileMapping& m, std::int64_t offset, void* buffer, std::uint16_t n,
                std::uint16_t& got) {
  got = 0;
  std::int64_t end = offset + n;
  if (end > m.length) {
    // Behind the logical end lie the zeros written ahead, which the file does not hold; where
    // there are none, the host answers, and sees what another program may have added since.
    if (m.hostLength <= m.length) return false;
    end = std::max(offset, m.length);
  }
  if (!CopyGuarded(buffer, m.base + offset, static_cast<std::size_t>(end - offset))) {
    Unmap(fd, false);
    return false;
  }
  got = static_cast<std::uint16_t>(end - offset);
  return true;
}

void PrefetchMapped(const FileMapping& m, std::int64_t offset, std::uint16_t n) {
  // Every 64-byte line: not every processor brings the line beside one asked for, and a
  // record read at random waits for each line that is not there yet.
  constexpr std::int64_t kStep = 64;
  const std::int64_t end = std::min({offset + n, m.length, m.hostLength});
  for (std::int64_t at = std::max<std::int64_t>(offset, 0); at < end; at += kStep)
    __builtin_prefetch(m.base + at);
}

bool MappedWrite(int fd, FileMapping& m, std::int64_t offset, const void* buffer, std::uint16_t n) {
  std::int64_t end = offset + n;
  if (!m.writable || static_cast<std::uint64_t>(end) > m.reserved) return false;
  if (end > m.hostLength && !Lengthen(fd, m, end)) return false;
  if (!CopyGuarded(m.base + offset, buffer, n, CopyInOrder)) {
    Unmap(fd, false);
    return false;
  }
  m.length = std::max(m.length, end);
  return true;
}

void NoteHostWrite(FileMapping& m, std::int64_t offset, std::uint16_t n) {
  std::int64_t end = offset + n;
  m.length = std::max(m.length, end);
  m.hostLength = std::max(m.hostLength, end);
}

}  // namespace platform
