// The index of an open record file: entry access, the edits the writer, the repair and the
// compaction make, and FindRecord's search.
//
// The index is a GenList, so that everything that walks it by position keeps working. Beside
// it the descriptor keeps an IndexArray: the list's nodes in list order with their names, so
// that the binary search reaches any entry in O(log n) and leaves the list's cursor where the
// search on the list itself would leave it. The array is rebuilt in one walk whenever the list
// was changed behind its back (its length or its ends no longer match).
#pragma once

#include <cstdint>
#include <vector>

#include "files/position_hints.h"
#include "files/record_file.h"
#include "platform/dos_files.h"

namespace files {

class IndexArray {
 public:
  struct Slot {
    platform::Address node;
    char name[kRecordNameLength];
  };

  bool Matches(lists::List l) const;
  void Rebuild(lists::List l);
  std::uint32_t Size() const { return size_; }
  const Slot& At(std::uint32_t pos) const;  // 1-based
  Slot& At(std::uint32_t pos);
  void InsertAt(std::uint32_t pos, const Slot& s);
  void EraseAt(std::uint32_t pos);
  // The slots in order a chunk at a time: chunk c (from 0) and its number of slots, nullptr
  // past the last chunk.
  const Slot* Chunk(std::uint32_t c, std::uint32_t& n) const;
  // With the names zero-padded and descending: the position of the first slot whose name
  // is not greater than key (memcmp), Size() + 1 when there is none; equal tells whether
  // that name is key, and node that slot's node then (0 otherwise). A stored name is found
  // through its hint, whose record block is asked of file ahead of the read; any other key by
  // a search over the chunks' last names, then inside one chunk.
  std::uint32_t FirstNotAbove(const char* key, bool& equal, platform::DosHandle file,
                              platform::Address& node) const;

 private:
  // The slots lie in chunks of kChunk to 2 * kChunk; a Fenwick tree over the chunk sizes finds
  // the chunk of a position and keeps the counts in O(log n).
  static constexpr std::uint32_t kChunk = 128;
  std::uint32_t Find(const char* key, bool& equal) const;
  // The slot at pos when it holds key, else null.
  const Slot* Holding(std::uint32_t pos, const char* key) const;
  // Hints for every named slot, with room for about expected names.
  void Rehint(std::uint32_t expected) const;
  void Locate(std::uint32_t pos, std::uint32_t& chunk, std::uint32_t& offset) const;
  void Count(std::uint32_t chunk, std::int32_t delta);
  void Recount();

  std::vector<std::vector<Slot>> chunks_;
  std::vector<std::int32_t> tree_ = {0};  // 1-based Fenwick tree of chunk sizes
  std::uint32_t size_ = 0;
  // The last answer of FirstNotAbove, good until the slots change: a record stored after a
  // lookup of its name (several searches for one name in a row) costs one search.
  struct Remembered {
    bool valid = false;
    char key[kRecordNameLength];
    std::uint32_t stands;
    bool equal;
    platform::Address node;
  };
  mutable Remembered last_;
  mutable PositionHints hints_;
};

// Entry pos of the index (1-based); moves the list's cursor there.
IndexEntry GetIndexEntry(RecordFile f, std::uint16_t pos);
// Edits that keep the array in step with the list.
void InsertIndexEntry(RecordFile f, std::uint16_t pos, const IndexEntry& e);
void ReplaceIndexEntry(RecordFile f, std::uint16_t pos, const IndexEntry& e);
void DeleteIndexEntry(RecordFile f, std::uint16_t pos);
// Fetches the entries on both sides of pos ahead of an insert there, while other work goes on.
void ExpectIndexInsert(RecordFile f, std::uint16_t pos);
// Any other change: the array is rebuilt on the next search.
void ForgetIndexArray(RecordFile f);
void DropIndexArray(RecordFile f);

// The search exactly as written for the list (quick check at the cursor, then a binary search
// moving the cursor), kept for the differential test. FindRecord runs the same comparisons on
// the array.
bool FindRecordOnList(RecordFile f, text::CharsRef name, std::int32_t& position,
                      std::uint16_t& used, std::uint16_t& capacity);

// FindRecord for a writer that is about to store name: the same answer, but for a name the
// index does not hold (capacity then receives its insertion position) the list's cursor is
// left where it was instead of where the search on the list would leave it, which the insert
// that follows places anew. That answer costs one search over the node array.
bool FindRecordToStore(RecordFile f, text::CharsRef name, std::int32_t& position,
                       std::uint16_t& used, std::uint16_t& capacity);

// Position of the first free entry (one past the last named entry).
std::uint16_t FirstFreeEntry(RecordFile f);
// The free entry nearest the index's end that holds at least n bytes, looked for among the
// free entries at its end: its position, 0 when there is none; e receives it.
std::uint16_t FreeEntryFor(RecordFile f, std::uint16_t n, IndexEntry& e);

// The index's entries in list order, read without moving its cursor: from the node array's
// slots while it is in step with the list, so that the nodes are known ahead, else along the
// list.
class IndexWalk {
 public:
  explicit IndexWalk(RecordFile f);
  // Copies the next entry's 28 bytes to out; FALSE after the last one.
  bool Next(std::uint8_t* out);

 private:
  platform::Address NextNode();

  const IndexArray* array_ = nullptr;
  std::uint32_t chunk_ = 0;
  const IndexArray::Slot* slot_ = nullptr;  // the next slot of the chunk
  const IndexArray::Slot* end_ = nullptr;
  platform::Address node_ = 0;  // without the array: the next node
};

}  // namespace files
