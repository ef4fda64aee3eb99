// Reading and writing text files as lists of lines.
#include "lists/text_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "lists/block_notation.h"
#include "lists/list_layout.h"
#include "storage/vstorage.h"
#include "support/file_rewrite.h"
#include "support/paths.h"

namespace lists {

using support::ResultCode;
using platform::Address;

namespace {

constexpr std::uint16_t kChunk = 65000;
constexpr std::uint32_t kOneChunkFile = 64000;  // shorter files must fit in one chunk
constexpr std::uint32_t kLongestLine = 32000;
constexpr std::uint32_t kMaxLinesPerChunk = 65535 / layout::kNodeSize;  // one node array
constexpr ResultCode kNoMemory = support::kNotEnoughMemory;
constexpr ResultCode kLineTooLong = 13;

// The largest chunk the heap grants, to within 100 bytes.
std::uint16_t ChunkSize() {
  if (storage::DosAvail(kChunk)) return kChunk;
  std::uint32_t lo = 0;
  std::uint32_t hi = kChunk;
  while (hi - lo > 100) {
    const std::uint32_t mid = (lo + hi) / 2;
    if (storage::DosAvail(static_cast<std::uint16_t>(mid))) lo = mid; else hi = mid;
  }
  return static_cast<std::uint16_t>(lo);
}

// Line ends in [b, e): CR LF pairs, or every LF. One vectorised pass either way.
std::uint32_t CountEnds(const unsigned char* b, const unsigned char* e, bool crlf) {
  if (!crlf) return static_cast<std::uint32_t>(std::count(b, e, '\n'));
  std::uint32_t n = 0;
  for (const unsigned char* p = b + 1; p < e; ++p) n += (p[0] == '\n') & (p[-1] == '\r');
  return n;
}

struct Cut {
  std::uint32_t keep;   // bytes up to and including the last whole line end taken
  std::uint32_t lines;  // line ends in them
};

// Where to cut a chunk: after its last whole line end, at most kMaxLinesPerChunk lines and
// looking back at most kLongestLine bytes from the end (keep 0: no line end there). A CR LF
// chunk is cut only after a CR LF, never after a lone LF. The file's last chunk is taken whole.
Cut WholeLines(const unsigned char* p, std::uint32_t n, bool crlf, bool more) {
  const std::uint32_t total = CountEnds(p, p + n, crlf);
  // The file's last line may lack its line end; it is given one and needs a node too.
  const bool ended = n > 0 && p[n - 1] == '\n' && (!crlf || (n > 1 && p[n - 2] == '\r'));
  const std::uint32_t unended = !more && !ended ? 1 : 0;
  if (total + unended > kMaxLinesPerChunk) {
    std::uint32_t lines = 0;
    for (std::uint32_t at = 0; at < n;) {
      const void* lf = std::memchr(p + at, '\n', n - at);
      if (lf == nullptr) break;
      const auto pos = static_cast<std::uint32_t>(static_cast<const unsigned char*>(lf) - p);
      at = pos + 1;
      if (crlf && (pos == 0 || p[pos - 1] != '\r')) continue;
      if (++lines == kMaxLinesPerChunk) return {at, lines};
    }
  }
  if (!more) return {n, total};
  const std::uint32_t stop = n > kLongestLine ? n - kLongestLine : 0;
  for (std::uint32_t pos = n; pos-- > stop;) {
    if (p[pos] == '\n' && (!crlf || (pos > 0 && p[pos - 1] == '\r')))
      return {pos + 1, total - CountEnds(p + pos + 1, p + n, crlf)};
  }
  return {0, 0};
}

// The part was built from the block's first bytes; it must release all n of them.
void OwnWholeBlock(List part, std::uint16_t n) {
  const List blocks = layout::H(part)->blockList;
  const storage::Handle record = layout::N(layout::H(blocks)->first)->data;
  layout::BlockRecord r{};
  storage::VGet(record, 0, &r, sizeof r);
  r.dataSize = n;
  storage::VPut(record, 0, &r, sizeof r);
}

ResultCode Fail(support::FileHandle h, List& l, ResultCode code) {
  support::CloseFile(h);
  if (l != 0) DisposeList(l);
  l = 0;
  return code;
}

}  // namespace

ResultCode ReadTextFile(text::CharsView name, List& l) {
  LineEnds ends = LineEnds::kCrLf;
  return ReadTextFile(name, l, ends);
}

ResultCode ReadTextFile(text::CharsView name, List& l, LineEnds& ends) {
  ends = LineEnds::kLf;
  text::Chars<support::kPathCapacity> path(name);
  support::FileHandle h = 0;
  l = 0;
  ResultCode code = support::OpenSearch(h, path, "PATH");
  if (code != support::kOk) return code;
  NewList(l);
  if (l == 0) return Fail(h, l, kNoMemory);
  const std::int32_t fileLength = support::FileLength(h);
  if (fileLength < 0) return Fail(h, l, 5);
  std::uint32_t remaining = static_cast<std::uint32_t>(fileLength);
  if (remaining == 0) {
    support::CloseFile(h);
    return support::kOk;
  }
  const std::uint16_t chunk = ChunkSize();
  if (remaining < kOneChunkFile && chunk < remaining) return Fail(h, l, kNoMemory);
  if (chunk == 0) return Fail(h, l, kNoMemory);
  int crlf = -1;  // decided by the file's first line end
  while (remaining > 0) {
    std::uint32_t n = remaining < chunk ? remaining : chunk;
    // The chunk that takes the rest of the file has room for a line end of its own, so that
    // a last line without one (as many editors leave it) is read like every other line.
    const auto alloc = static_cast<std::uint16_t>(remaining > n ? n : n + 2);
    if (!storage::DosAvail(alloc)) return Fail(h, l, kNoMemory);
    Address block = 0;
    storage::DosAlloc(block, alloc);
    code = support::ReadBlock(h, block, static_cast<std::uint16_t>(n));
    if (code != support::kOk) {
      storage::DosDealloc(block, alloc);
      return Fail(h, l, code);
    }
    const auto* bytes = platform::PtrAs<const unsigned char>(block);
    if (crlf < 0) {
      const void* lf = std::memchr(bytes, '\n', n);
      if (lf != nullptr) crlf = lf != bytes && static_cast<const unsigned char*>(lf)[-1] == '\r';
      if (crlf > 0) ends = LineEnds::kCrLf;
    }
    bool more = remaining > n;
    Cut cut = WholeLines(bytes, n, crlf != 0, more);
    const std::uint32_t keep = cut.keep;
    if (more || keep < n) {
      if (keep == 0) {
        storage::DosDealloc(block, alloc);
        return Fail(h, l, kLineTooLong);
      }
      if (keep < n) {
        support::SeekFile(h, support::kFromCurrent, -static_cast<std::int32_t>(n - keep));
        more = true;
      }
    }
    remaining -= keep;
    std::uint32_t lineBytes = keep;
    if (!more && lineBytes > 0 && bytes[lineBytes - 1] == 0x1A) --lineBytes;  // DOS end-of-file mark
    const char* delim = crlf != 0 ? "\r\n" : "\n";
    const text::CharsView d(delim, std::strlen(delim));
    if (!more && lineBytes > 0 && alloc > n) {
      auto* end = platform::PtrAs<unsigned char>(block) + lineBytes;
      const bool ended = crlf != 0 ? lineBytes >= 2 && end[-2] == '\r' && end[-1] == '\n'
                                   : end[-1] == '\n';
      if (!ended) {
        if (crlf != 0 && end[-1] == '\r') {
          *end = '\n';
          lineBytes += 1;
        } else {
          std::memcpy(end, delim, d.cap);
          lineBytes += static_cast<std::uint32_t>(d.cap);
        }
        ++cut.lines;
      }
    }
    List part = 0;
    layout::ListFromCountedBlock(block, static_cast<std::uint16_t>(lineBytes), d, d, 0, kString, part, cut.lines);
    if (part == 0) {
      storage::DosDealloc(block, alloc);
      return Fail(h, l, kNoMemory);
    }
    if (lineBytes != alloc) OwnWholeBlock(part, alloc);
    if (std::uint32_t{ListLength(l)} + ListLength(part) > 65535) {
      DisposeList(part);
      return Fail(h, l, kNoMemory);  // a list holds at most 65535 lines
    }
    layout::AppendFlat(part, l);
  }
  support::CloseFile(h);
  return support::kOk;
}

ResultCode WriteTextFile(text::CharsView name, List& l, LineEnds ends) {
  support::Rewrite file;
  ResultCode code = support::BeginRewrite(file, name);
  if (code != support::kOk) return code;
  const char* lineEnd = ends == LineEnds::kLf ? "\n" : "\r\n";
  // Lines are gathered and written in large pieces; each is written whole, however long.
  std::string out;
  const std::uint16_t n = layout::Live(l) ? ListLength(l) : 0;
  for (std::uint32_t i = 1; i <= n && code == support::kOk; ++i) {
    Address a = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    GetElmtAddr(l, static_cast<std::uint16_t>(i), a, size, kind);
    const char* p = platform::PtrAs<const char>(a);
    std::size_t len = size;
    if (kind == kString) {
      const void* z = std::memchr(p, 0, size);
      if (z != nullptr) len = static_cast<std::size_t>(static_cast<const char*>(z) - p);
    }
    out.append(p, len);
    out.append(lineEnd);
    while (out.size() >= 32768 || (i == n && !out.empty())) {
      const std::size_t piece = out.size() < 65535 ? out.size() : 65535;
      code = support::WriteRewrite(file, out.data(), static_cast<std::uint16_t>(piece));
      out.erase(0, piece);
      if (code != support::kOk) break;
    }
  }
  if (code != support::kOk) {
    support::AbandonRewrite(file);
    return code;
  }
  return support::EndRewrite(file);
}

}  // namespace lists
