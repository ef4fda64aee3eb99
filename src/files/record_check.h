// The checks an open record file's index must pass before the file is used, and the check of a
// record block at the first access of its record. An index that does not check out goes to
// the file-damage handler, as a file that was not closed cleanly does.
#pragma once

#include <cstdint>
#include <vector>

#include "files/record_file.h"

namespace files {

// Every entry lies inside the data area [dataStart, dataEnd) with used at most capacity, a
// named entry has room at least for its own name's block, the named entries stand in strictly
// descending name order before the free ones (used 0), and no two extents overlap.
bool EntriesCheckOut(const std::vector<IndexEntry>& entries, std::int32_t dataStart,
                     std::int32_t dataEnd);
// The same for the index f holds.
bool IndexChecksOut(RecordFile f);

// Sorts keys below 2^48 in ascending order.
void SortKeys(std::vector<std::uint64_t>& keys);

// The smallest record block that can carry e's name.
std::uint32_t SmallestBlock(const IndexEntry& e);

// The first n bytes of a block (at least its head) begin as the live record block named name.
bool HeadMatches(const std::uint8_t* block, std::uint32_t n, const char (&name)[kRecordNameLength]);
// A whole block read for the entry: its head names the entry, and its structure closes at
// exactly its last byte.
bool BlockMatches(const std::uint8_t* block, std::uint32_t n, const char (&name)[kRecordNameLength]);

// The index does not check out: the file-damage handler is called, once per open file. When
// the handler did not rebuild the index (the repair does), or it still does not check out,
// the file keeps no index, new records go behind its last byte, and it stays marked "G" on
// disk, so that nothing is written over a record and the next open rebuilds the index. TRUE when the
// handler was called now, so that the caller looks again.
bool IndexDamaged(RecordFile& f);

}  // namespace files
