// Record bodies: a list written to an open file, and a list copied out of a virtual block.
#include "lists/list_file.h"

#include <cstring>
#include <vector>

#include "lists/block_notation.h"
#include "lists/list_layout.h"

namespace lists {

using support::ResultCode;
using platform::Address;

namespace {

constexpr std::int16_t kSubListKind = kSubList;
// Deeper nesting than a block's node array could ever hold is damage, not data.
constexpr int kMaxDepth = 65535 / layout::kNodeSize;

// Callers stop at the first failed write, so code still holds that failure when WriteListFile
// returns it. written counts only the blocks that went out whole.
struct Out {
  support::FileHandle file;
  std::int32_t written = 0;
  ResultCode code = support::kOk;

  bool Write(const void* p, std::uint16_t n) {
    code = support::WriteBlock(file, p, n);
    if (code == support::kOk) written += n;
    return code == support::kOk;
  }
  bool Write(Address a, std::uint16_t n) {
    code = support::WriteBlock(file, a, n);
    if (code == support::kOk) written += n;
    return code == support::kOk;
  }
};

// Tries to flatten the whole list with ListToBlock and write it in one go. Any status but kListOk
// leads to the element loop, where each sub-list gets its own try at a single block through the
// recursive call.
bool WriteBody(List l, Out& out, text::CharsView d1, text::CharsView d2, std::uint16_t level) {
  const auto len1 = static_cast<std::uint16_t>(d1.Len());
  const auto len2 = static_cast<std::uint16_t>(d2.Len());
  const bool kinds = len1 > 0 && len2 > 0;
  Address block = 0;
  std::uint16_t size = 0;
  std::uint16_t recSize = 0;
  ListToBlock(l, d1, d2, block, size, recSize);
  if (ListStatus == kListOk) {
    const bool ok = out.Write(block, size);
    // Freed before the result is returned, so a failed write does not leak the block.
    storage::DosDealloc(block, size);
    return ok;
  }
  // Too big for one block: element by element.
  const std::uint16_t n = ListLength(l);
  // The index is 32 bits wide because n may be 65535: a 16-bit one would wrap to 0 and never
  // exceed n.
  for (std::uint32_t i = 1; i <= n; ++i) {
    Address a = 0;
    std::uint16_t elSize = 0;
    std::int16_t kind = 0;
    GetElmtAddr(l, static_cast<std::uint16_t>(i), a, elSize, kind);
    if (!out.Write(d1.data, len1)) return false;
    if (kinds && !out.Write(&kind, 2)) return false;
    if (kind == kSubList) {
      List child = 0;
      GetChildList(l, static_cast<std::uint16_t>(i), child);
      // A dead child is written as an empty list, so its record keeps its opening delimiter, kind
      // and closing delimiter.
      if (!layout::Live(child)) child = 0;
      List empty = 0;
      if (child == 0) NewList(empty);
      const bool ok = WriteBody(child != 0 ? child : empty, out, d1, d2, static_cast<std::uint16_t>(level + 1));
      if (empty != 0) DisposeList(empty);
      if (!ok) return false;
    } else if (!out.Write(a, elSize)) {
      return false;
    }
    if (!out.Write(d2.data, len2)) return false;
  }
  return true;
}

struct CopyParser {
  const unsigned char* block;
  std::uint32_t size;
  const unsigned char* d1;
  const unsigned char* d2;
  std::uint32_t len1;
  std::uint32_t len2;
  // Set when the delimiters differ: records may then nest, and a closing delimiter where a record
  // should start ends the current list.
  bool withKinds;
  // When set along with withKinds, the 2 bytes after the opening delimiter replace the given kind.
  bool kindsStored;
  std::int16_t kind;
  std::uint32_t recSize;
  std::uint32_t offset = 0;
  bool stop = false;
  bool noMemory = false;

  // An empty pattern never matches. Testing at <= size first keeps the unsigned subtraction from
  // wrapping.
  bool At(std::uint32_t at, const unsigned char* pat, std::uint32_t len) const {
    return len > 0 && at <= size && size - at >= len && std::memcmp(block + at, pat, len) == 0;
  }

  std::uint32_t FindClose(std::uint32_t from) const {
    for (std::uint32_t at = from; len2 > 0 && at + len2 <= size; ++at) {
      // The count covers only starts where all of d2 still fits: with size 10, len2 2 and at 4 it
      // is 5, offsets 4 to 8. A hit on the first byte alone resumes one byte further on.
      const void* hit = std::memchr(block + at, d2[0], size - len2 + 1 - at);
      if (hit == nullptr) break;
      at = static_cast<std::uint32_t>(static_cast<const unsigned char*>(hit) - block);
      if (std::memcmp(block + at, d2, len2) == 0) return at;
    }
    return 0xFFFFFFFFu;
  }

  // Any failed insertion sets both flags, which unwinds every Parse level and makes
  // ListFromBlockCopy drop the whole result.
  void Append(List l, const void* data, std::uint16_t n, std::int16_t k) {
    InsertBlock(data, n, k, l, 65535);
    if (ListStatus != kListOk) stop = noMemory = true;
  }

  // All levels share offset, so a nested call leaves it just past the child's closing delimiter.
  // With "(" and ")" and stored kinds, a record holding "ab" takes 6 bytes: offset goes from 0 to
  // 1, then 3 after the kind, the close is found at 5 and next is 6.
  void Parse(List l, int depth) {
    while (!stop && offset < size) {
      if (withKinds) {
        if (At(offset, d2, len2)) {  // the end of this list
          offset += len2;
          return;
        }
        if (len1 > 0) {
          while (offset < size && !At(offset, d1, len1)) offset += len1;
          if (offset >= size) return;
          offset += len1;
        }
      }
      std::int16_t k = kind;
      if (withKinds && kindsStored) {
        if (size - offset < 2) {
          // Moving to the end stops the enclosing levels too; they would otherwise read the
          // leftover byte as a record.
          offset = size;
          return;
        }
        std::memcpy(&k, block + offset, 2);
        offset += 2;
      }
      // An opening delimiter directly after the record's start marks a sub-list even when its kind
      // is not -1.
      if (withKinds && (k == kSubListKind || At(offset, d1, len1))) {
        if (depth >= kMaxDepth) {
          // Only stop is set, not noMemory, so what was parsed so far is kept and still attached
          // to its parents.
          stop = true;
          return;
        }
        List child = 0;
        NewList(child);
        if (child == 0) {
          stop = noMemory = true;
          return;
        }
        if (At(offset, d2, len2)) {
          offset += len2;
        } else {
          Parse(child, depth + 1);
        }
        if (noMemory) {
          // The child is not yet an element of l, so nothing else would free it.
          DisposeList(child);
          return;
        }
        Append(l, &child, 4, kSubList);
        if (noMemory) {
          DisposeList(child);
          return;
        }
        continue;
      }
      if (k == kSubListKind) {  // a given kind of -1: no element may pose as a sub-list
        stop = true;
        return;
      }
      std::uint32_t end = 0;
      std::uint32_t next = 0;
      if (recSize > 0) {
        if (size - offset < recSize) return;
        end = offset + recSize;
        next = end;
      } else {
        // With "," as both delimiters, "ab,cd," gives "ab" and "cd", while "ab,cd" gives only
        // "ab".
        end = FindClose(offset);
        if (end == 0xFFFFFFFFu) {  // no closing delimiter: not an element
          offset = size;
          return;
        }
        next = end + len2;
      }
      Append(l, block + offset, static_cast<std::uint16_t>(end - offset), k);
      offset = next;
    }
  }
};

}  // namespace

ResultCode WriteListFile(List l, support::FileHandle file, text::CharsView delim1, text::CharsView delim2,
                         std::uint16_t level, std::int32_t& written) {
  Out out{file};
  const auto len1 = static_cast<std::uint16_t>(delim1.Len());
  const auto len2 = static_cast<std::uint16_t>(delim2.Len());
  List empty = 0;
  if (!layout::Live(l)) {
    NewList(empty);
    l = empty;
  }
  bool ok = true;
  // At level 0 the list is wrapped as a sub-list record of its own; at other levels only its
  // elements are written.
  if (level == 0) {
    const std::int16_t kind = kSubList;
    ok = out.Write(delim1.data, len1) && (len1 == 0 || len2 == 0 || out.Write(&kind, 2));
  }
  if (ok) ok = WriteBody(l, out, delim1, delim2, level);
  // The result can be ignored here because out.code records it.
  if (ok && level == 0) out.Write(delim2.data, len2);
  if (empty != 0) DisposeList(empty);
  written = out.written;
  return out.code;
}

// Takes over h: every path frees it, including the refusals, which leave l null.
void ListFromBlockCopy(storage::Handle h, std::uint16_t size, text::CharsView delim1, text::CharsView delim2,
                       std::uint16_t recSize, std::int16_t kind, List& l) {
  const auto len1 = static_cast<std::uint32_t>(delim1.Len());
  const auto len2 = static_cast<std::uint32_t>(delim2.Len());
  l = 0;
  if ((len1 > 0 || len2 > 0) && recSize > 0) {
    layout::Report("Delim-RecSize conflict");
    storage::VDeallocate(h, size);
    return;
  }
  // Size 10 with recSize 4 would leave 2 stray bytes and is refused; size 0 passes and gives an
  // empty list.
  if (recSize > 0 && size % recSize != 0) {
    layout::Report("Bad Recsize");
    storage::VDeallocate(h, size);
    return;
  }
  // The bytes are copied out first: every InsertBlock locks storage of its own.
  std::vector<unsigned char> bytes(size);
  if (size > 0) storage::VGet(h, 0, bytes.data(), size);
  NewList(l);
  if (l != 0) {
    // The parser only borrows bytes and the delimiters, so they must outlive it. Lengths are
    // compared before contents, which keeps memcmp within both delimiters.
    CopyParser p{bytes.data(), size,
                 reinterpret_cast<const unsigned char*>(delim1.data),
                 reinterpret_cast<const unsigned char*>(delim2.data),
                 len1, len2,
                 (len1 > 0 || len2 > 0) && (len1 != len2 || std::memcmp(delim1.data, delim2.data, len1) != 0),
                 static_cast<std::uint16_t>(kind) < kFirstGivenKind, kind, recSize};
    if (recSize == 0 && len1 == 0 && len2 == 0) p.offset = size;  // nothing delimits an element
    p.Parse(l, 0);
    if (p.noMemory) {
      DisposeList(l);
      l = 0;
      // Set after DisposeList, which would overwrite it with kListOk.
      ListStatus = kListNoMemory;
    } else {
      ListStatus = kListOk;  // the cursor stays on the last element appended
    }
  }
  storage::VDeallocate(h, size);
}

}  // namespace lists
