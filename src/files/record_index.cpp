// Index entries, the index's node array, walks over the entries and FindRecord.
#include "files/record_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "files/record_io.h"
#include "lists/list_nodes.h"
#include "platform/dos_files.h"
#include "storage/vstorage.h"
#include "text/strings.h"

namespace files {

// ---- the node array ----

namespace {

// Names as zero-padded 20-byte keys: with the byte-wise comparison one memcmp then orders two
// names as the comparison does, a name before every longer one it begins.
void PadName(char (&name)[kRecordNameLength]) {
  const void* end = std::memchr(name, 0, kRecordNameLength);
  if (end != nullptr) {
    auto at = static_cast<std::size_t>(static_cast<const char*>(end) - name);
    std::memset(name + at, 0, kRecordNameLength - at);
  }
}

// Unsigned bytes of a key in the order memcmp gives them, read as one number.
template <typename Word>
Word KeyWord(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (sizeof w == 8) {
      w = __builtin_bswap64(w);
    } else {
      w = __builtin_bswap32(w);
    }
  }
  return w;
}

IndexEntry EntryOfNode(platform::Address node) {
  std::uint8_t bytes[kIndexEntrySize] = {};
  if (lists::NodeSize(node) >= kIndexEntrySize)
    storage::VGet(lists::NodeData(node), 0, bytes, kIndexEntrySize);
  return format::DecodeIndexEntry(bytes);
}

// What a lookup of the name of node a's entry e reaches for next.
PositionHints::Ahead AheadOf(platform::Address a, const IndexEntry& e) {
  const storage::Handle data = lists::NodeData(a);
  const platform::Address entry = storage::IsVHandle(data) ? 0 : data;
  return PositionHints::Ahead{a, entry, e.position, e.used};
}

PositionHints::Ahead AheadOf(platform::Address a) { return AheadOf(a, EntryOfNode(a)); }

// Asks for both cache lines that n bytes at p may lie across.
void Fetch(platform::Address p, std::uint16_t n) {
  const char* at = static_cast<const char*>(platform::Ptr(p));
  __builtin_prefetch(at);
  __builtin_prefetch(at + n - 1);
}

// Asks for what a hint carries while the slot is compared: the node, its entry and the
// record's block in the file.
void FetchAhead(const PositionHints::Ahead& a, platform::DosHandle file) {
  Fetch(a.node, lists::kNodeBytes);
  if (a.entry != 0) Fetch(a.entry, kIndexEntrySize);
  platform::DosPrefetchAt(file, a.record, a.used);
}

// memcmp's order of two padded keys (-1, 0, 1), in three word comparisons.
int ComparePadded(const char* a, const char* b) {
  static_assert(kRecordNameLength == 20);
  for (std::size_t at : {0u, 8u}) {
    const auto x = KeyWord<std::uint64_t>(a + at), y = KeyWord<std::uint64_t>(b + at);
    if (x != y) return x < y ? -1 : 1;
  }
  const auto x = KeyWord<std::uint32_t>(a + 16), y = KeyWord<std::uint32_t>(b + 16);
  return x == y ? 0 : (x < y ? -1 : 1);
}

}  // namespace


void IndexArray::Recount() {
  std::size_t n = chunks_.size();
  tree_.assign(n + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    tree_[i] += static_cast<std::int32_t>(chunks_[i - 1].size());
    std::size_t j = i + (i & (~i + 1));
    if (j <= n) tree_[j] += tree_[i];
  }
}

void IndexArray::Count(std::uint32_t chunk, std::int32_t delta) {
  for (std::size_t i = chunk + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

void IndexArray::Locate(std::uint32_t pos, std::uint32_t& chunk, std::uint32_t& offset) const {
  std::size_t n = tree_.size() - 1;
  if (n <= 1) {  // a small index lies in one chunk
    chunk = 0;
    offset = pos - 1;
    return;
  }
  std::size_t at = 0;
  auto rest = static_cast<std::int32_t>(pos - 1);
  std::size_t step = 1;
  while (step * 2 <= n) step *= 2;
  for (; step > 0; step /= 2) {
    if (at + step <= n && tree_[at + step] <= rest) {
      at += step;
      rest -= tree_[at];
    }
  }
  chunk = static_cast<std::uint32_t>(at);
  offset = static_cast<std::uint32_t>(rest);
}

const IndexArray::Slot* IndexArray::Chunk(std::uint32_t c, std::uint32_t& n) const {
  if (c >= chunks_.size()) return nullptr;
  n = static_cast<std::uint32_t>(chunks_[c].size());
  return chunks_[c].data();
}

const IndexArray::Slot& IndexArray::At(std::uint32_t pos) const {
  std::uint32_t c = 0, off = 0;
  Locate(pos, c, off);
  return chunks_[c][off];
}

IndexArray::Slot& IndexArray::At(std::uint32_t pos) {
  last_.valid = false;  // the slot may be changed through the reference
  std::uint32_t c = 0, off = 0;
  Locate(pos, c, off);
  return chunks_[c][off];
}

void IndexArray::InsertAt(std::uint32_t pos, const Slot& s) {
  if (chunks_.empty()) {
    chunks_.emplace_back();
    Recount();
  }
  std::uint32_t c = 0, off = 0;
  if (pos > size_) {
    c = static_cast<std::uint32_t>(chunks_.size()) - 1;
    off = static_cast<std::uint32_t>(chunks_[c].size());
  } else {
    Locate(pos, c, off);
  }
  chunks_[c].insert(chunks_[c].begin() + off, s);
  ++size_;
  last_.valid = false;
  if (chunks_[c].size() > 2 * kChunk) {
    std::vector<Slot> upper(chunks_[c].begin() + kChunk, chunks_[c].end());
    chunks_[c].resize(kChunk);
    chunks_.insert(chunks_.begin() + c + 1, std::move(upper));
    Recount();
  } else {
    Count(c, 1);
  }
}

void IndexArray::EraseAt(std::uint32_t pos) {
  std::uint32_t c = 0, off = 0;
  Locate(pos, c, off);
  chunks_[c].erase(chunks_[c].begin() + off);
  --size_;
  last_.valid = false;
  if (chunks_[c].empty()) {
    chunks_.erase(chunks_.begin() + c);
    Recount();
  } else {
    Count(c, -1);
  }
}

std::uint32_t IndexArray::FirstNotAbove(const char* key, bool& equal, platform::DosHandle file,
                                        platform::Address& node) const {
  if (last_.valid && ComparePadded(last_.key, key) == 0) {
    equal = last_.equal;
    node = last_.node;
    return last_.stands;
  }
  const std::uint32_t hash = PositionHints::Hash(key);
  node = 0;
  auto holds = [&](std::uint32_t pos) { return Holding(pos, key) != nullptr; };
  auto found = [&](std::uint32_t pos) {
    const Slot* s = Holding(pos, key);
    if (s != nullptr) node = s->node;
    return s != nullptr;
  };
  auto fetch = [&](const PositionHints::Ahead& a) { FetchAhead(a, file); };
  std::uint32_t stands = hints_.Lookup(hash, found, fetch);
  equal = stands != 0;
  if (!equal) {
    stands = Find(key, equal);
    if (equal) node = At(stands).node;
    if (equal && !hints_.Remember(hash, stands, AheadOf(node), holds)) Rehint(2 * size_);
  }
  last_.valid = true;
  std::memcpy(last_.key, key, kRecordNameLength);
  last_.stands = stands;
  last_.equal = equal;
  last_.node = node;
  return stands;
}

const IndexArray::Slot* IndexArray::Holding(std::uint32_t pos, const char* key) const {
  if (pos > size_) return nullptr;
  const Slot& s = At(pos);
  return ComparePadded(s.name, key) == 0 ? &s : nullptr;
}

void IndexArray::Rehint(std::uint32_t expected) const {
  hints_.Reset(expected);
  std::uint32_t pos = 0;
  for (const std::vector<Slot>& chunk : chunks_) {
    for (const Slot& s : chunk) {
      ++pos;
      if (s.name[0] != 0) hints_.Add(PositionHints::Hash(s.name), pos, AheadOf(s.node));
    }
  }
}

std::uint32_t IndexArray::Find(const char* key, bool& equal) const {
  equal = false;
  std::size_t lo = 0, hi = chunks_.size();  // the first chunk whose last name is not above key
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (ComparePadded(chunks_[mid].back().name, key) > 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == chunks_.size()) return size_ + 1;
  const std::vector<Slot>& chunk = chunks_[lo];
  std::size_t a = 0, b = chunk.size();
  while (a < b) {
    std::size_t mid = (a + b) / 2;
    if (ComparePadded(chunk[mid].name, key) > 0) {
      a = mid + 1;
    } else {
      b = mid;
    }
  }
  equal = ComparePadded(chunk[a].name, key) == 0;
  std::uint32_t before = 0;  // the slots of the chunks before this one
  for (std::size_t i = lo; i > 0; i -= i & (~i + 1)) before += static_cast<std::uint32_t>(tree_[i]);
  return before + static_cast<std::uint32_t>(a) + 1;
}

bool IndexArray::Matches(lists::List l) const {
  if (!lists::ListIsLive(l)) return false;
  if (lists::ListLength(l) != size_) return false;
  // No chunk stays empty: the first and last slots are the ends of the first and last chunks.
  return size_ == 0 ||
         (lists::FirstNode(l) == chunks_.front().front().node &&
          lists::LastNode(l) == chunks_.back().back().node);
}

void IndexArray::Rebuild(lists::List l) {
  chunks_.clear();
  tree_.assign(1, 0);
  size_ = 0;
  last_.valid = false;
  hints_.Reset(0);
  if (!lists::ListIsLive(l)) return;
  const std::uint16_t count = lists::ListLength(l);
  chunks_.reserve(count / kChunk + 1);
  hints_.Reset(count);  // filled in the same walk
  std::vector<Slot> chunk;
  chunk.reserve(kChunk);
  for (platform::Address a = lists::FirstNode(l); a != 0; a = lists::NextNode(a)) {
    Slot s{a, {}};
    std::uint8_t entry[kIndexEntrySize] = {};
    const std::uint16_t size = lists::NodeSize(a);
    if (size >= kRecordNameLength)
      storage::VGet(lists::NodeData(a), 0, entry, std::min(size, kIndexEntrySize));
    std::memcpy(s.name, entry, kRecordNameLength);
    PadName(s.name);
    chunk.push_back(s);
    const IndexEntry e = format::DecodeIndexEntry(entry);
    const auto pos = size_ + static_cast<std::uint32_t>(chunk.size());
    if (s.name[0] != 0 && pos <= count)  // a table sized by count is never overfilled
      hints_.Add(PositionHints::Hash(s.name), pos, AheadOf(a, e));
    if (chunk.size() == kChunk) {
      size_ += kChunk;
      chunks_.push_back(std::move(chunk));
      chunk = std::vector<Slot>();
      chunk.reserve(kChunk);
    }
  }
  if (!chunk.empty()) {
    size_ += static_cast<std::uint32_t>(chunk.size());
    chunks_.push_back(std::move(chunk));
  }
  Recount();
}

// ---- entries ----

namespace {

IndexArray* ArrayOf(RecordFile f) {
  if (f->fast == nullptr) f->fast = new IndexArray;
  return f->fast;
}

bool InStep(RecordFile f) { return f->fast != nullptr && f->fast->Matches(f->index); }

int CompareKey(text::CharsView key, const char* name) {
  return NameCompare(key, text::CharsView(name, kRecordNameLength));
}

// The search shared by both ways: compareAt(i) compares the name with entry i and leaves the
// cursor there. Answers the position found (0 when not found) and the insertion position.
template <typename CompareAt>
std::uint16_t Search(std::uint16_t n, std::uint16_t cursor, CompareAt compareAt,
                     std::uint16_t& insertAt, std::uint16_t& last) {
  if (n == 0) {
    insertAt = 1;
    last = 0;
    return 0;
  }
  if (cursor >= 1 && cursor <= n) {
    last = cursor;
    int c = compareAt(cursor);
    if (c == 0) return cursor;
    if (c > 0) {
      if (cursor == 1) {
        insertAt = 1;
        return 0;
      }
      last = static_cast<std::uint16_t>(cursor - 1);
      int c2 = compareAt(last);
      if (c2 == 0) return last;
      if (c2 < 0) {
        insertAt = cursor;
        return 0;
      }
    } else {
      if (cursor == n) {
        insertAt = static_cast<std::uint16_t>(n + 1);
        return 0;
      }
      last = static_cast<std::uint16_t>(cursor + 1);
      int c2 = compareAt(last);
      if (c2 == 0) return last;
      if (c2 > 0) {
        insertAt = last;
        return 0;
      }
    }
  }
  std::int32_t lo = 1;
  std::int32_t hi = n;
  while (lo <= hi) {
    auto mid = static_cast<std::uint16_t>((lo + hi) / 2);
    last = mid;
    int c = compareAt(mid);
    if (c == 0) return mid;
    if (c > 0) {
      hi = mid - 1;  // descending order: a greater name stands earlier
    } else {
      lo = mid + 1;
    }
  }
  insertAt = static_cast<std::uint16_t>(lo);
  return 0;
}

void Deliver(const IndexEntry& e, text::CharsRef name, std::int32_t& position,
             std::uint16_t& used, std::uint16_t& capacity) {
  text::Assign(text::CharsView(e.name, kRecordNameLength), name);
  if (name.cap > kRecordNameLength) name[kRecordNameLength] = 0;
  position = e.position;
  used = e.used;
  capacity = e.capacity;
}

text::CharsView Key(text::CharsRef name) {
  return text::CharsView(name.data, std::min<std::size_t>(name.cap, kRecordNameLength));
}

}  // namespace

IndexEntry GetIndexEntry(RecordFile f, std::uint16_t pos) {
  std::uint8_t bytes[kIndexEntrySize] = {};
  std::int16_t kind = 0;
  lists::GetElmt(f->index, pos, bytes, kIndexEntrySize, kind);
  return format::DecodeIndexEntry(bytes);
}

namespace {

// The nodes of the entries on both sides of an insert at pos, from the array (in step with
// the list); the one at pos is 0 for an insert at the end.
void NeighboursOf(const IndexArray& a, std::uint16_t count, std::uint16_t pos,
                  platform::Address& before, platform::Address& at) {
  before = pos > 1 && pos - 1 <= count ? a.At(pos - 1u).node : 0;
  at = pos >= 1 && pos <= count ? a.At(pos).node : 0;
}

void Prefetch(platform::Address node) {
  if (node != 0) __builtin_prefetch(platform::Ptr(node), 1);
}

// Puts the list's cursor on the entry at pos, known from the array (in step with the list), so
// that the edit at pos that follows does not walk the list to it; the entry before it is
// fetched meanwhile. Nothing changes for a pos past the last entry.
void PlaceCursor(RecordFile f, std::uint16_t pos) {
  platform::Address before = 0, at = 0;
  NeighboursOf(*f->fast, lists::ListLength(f->index), pos, before, at);
  Prefetch(before);
  lists::PlaceCursor(f->index, pos, at);
}

}  // namespace

void ExpectIndexInsert(RecordFile f, std::uint16_t pos) {
  if (!InStep(f)) return;
  platform::Address before = 0, at = 0;
  NeighboursOf(*f->fast, lists::ListLength(f->index), pos, before, at);
  Prefetch(before);
  Prefetch(at);
}

void InsertIndexEntry(RecordFile f, std::uint16_t pos, const IndexEntry& e) {
  bool inStep = InStep(f);
  if (inStep) PlaceCursor(f, pos);  // the neighbour comes in while the entry's storage is taken
  std::uint8_t bytes[kIndexEntrySize];
  format::EncodeIndexEntry(e, bytes);
  lists::InsertBlock(bytes, kIndexEntrySize, kIndexEntryKind, f->index, pos);
  if (!inStep || lists::ListStatus != lists::kListOk) return;
  IndexArray::Slot s{lists::CursorNode(f->index), {}};
  std::memcpy(s.name, e.name, kRecordNameLength);
  PadName(s.name);
  f->fast->InsertAt(lists::CurrentIndex(f->index), s);
}

void ReplaceIndexEntry(RecordFile f, std::uint16_t pos, const IndexEntry& e) {
  bool inStep = InStep(f);
  if (inStep) PlaceCursor(f, pos);
  std::uint8_t bytes[kIndexEntrySize];
  format::EncodeIndexEntry(e, bytes);
  lists::ReplaceBlock(bytes, kIndexEntrySize, kIndexEntryKind, f->index, pos);
  if (!inStep) return;
  if (!f->fast->Matches(f->index)) return;  // the element got a node of its own: rebuild
  char (&name)[kRecordNameLength] = f->fast->At(pos).name;
  std::memcpy(name, e.name, kRecordNameLength);
  PadName(name);
}

void DeleteIndexEntry(RecordFile f, std::uint16_t pos) {
  bool inStep = InStep(f);
  if (inStep) PlaceCursor(f, pos);
  lists::Delete(f->index, pos, 1);
  if (inStep) f->fast->EraseAt(pos);
}

void ForgetIndexArray(RecordFile f) {
  if (f->fast != nullptr) f->fast->Rebuild(0);
}

void DropIndexArray(RecordFile f) {
  delete f->fast;
  f->fast = nullptr;
}

namespace {

// The entries at the index's end from the last one back: pos counts down with them.
class BackWalk {
 public:
  explicit BackWalk(RecordFile f) {
    if (!lists::ListIsLive(f->index)) return;
    node_ = lists::LastNode(f->index);
    pos_ = lists::ListLength(f->index);
  }
  bool More() const { return node_ != 0 && pos_ >= 1; }
  bool Free() const { return Entry().name[0] == 0; }
  IndexEntry Entry() const { return EntryOfNode(node_); }
  std::uint16_t Pos() const { return pos_; }
  void Back() {
    node_ = lists::PrevNode(node_);
    --pos_;
  }

 private:
  platform::Address node_ = 0;
  std::uint16_t pos_ = 0;
};

}  // namespace

std::uint16_t FirstFreeEntry(RecordFile f) {
  if (NamesCompareByteWise() && InStep(f)) {
    // With the byte-wise comparison no edit puts a named entry behind a free one (an empty
    // name is below every other): the first free entry is found by halving, not by a walk
    // back over every free entry.
    const IndexArray& a = *f->fast;
    std::uint32_t lo = 1, hi = a.Size() + 1;
    while (lo < hi) {
      const std::uint32_t mid = (lo + hi) / 2;
      if (a.At(mid).name[0] == 0) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return static_cast<std::uint16_t>(lo);
  }
  BackWalk w(f);
  while (w.More() && w.Free()) w.Back();
  return static_cast<std::uint16_t>(w.Pos() + 1);
}

std::uint16_t FreeEntryFor(RecordFile f, std::uint16_t n, IndexEntry& e) {
  for (BackWalk w(f); w.More(); w.Back()) {
    e = w.Entry();
    if (e.name[0] != 0) return 0;
    if (e.capacity >= n) return w.Pos();
  }
  return 0;
}

IndexWalk::IndexWalk(RecordFile f) {
  if (!lists::ListIsLive(f->index)) return;
  if (InStep(f)) {
    array_ = f->fast;
  } else {
    node_ = lists::FirstNode(f->index);
  }
}

platform::Address IndexWalk::NextNode() {
  if (array_ == nullptr) {
    platform::Address a = node_;
    if (a != 0) node_ = lists::NextNode(a);
    return a;
  }
  while (slot_ == end_) {
    std::uint32_t n = 0;
    slot_ = array_->Chunk(chunk_++, n);
    if (slot_ == nullptr) {
      end_ = nullptr;
      return 0;
    }
    end_ = slot_ + n;
  }
  // The nodes lie anywhere in the heap: the ones a few slots on are fetched meanwhile.
  constexpr std::ptrdiff_t kAhead = 8;
  if (end_ - slot_ > kAhead) __builtin_prefetch(platform::Ptr(slot_[kAhead].node));
  return (slot_++)->node;
}

bool IndexWalk::Next(std::uint8_t* out) {
  platform::Address a = NextNode();
  if (a == 0) return false;
  const std::uint16_t size = lists::NodeSize(a);
  storage::VGet(lists::NodeData(a), 0, out, std::min(size, kIndexEntrySize));
  return true;
}

bool FindRecordOnList(RecordFile f, text::CharsRef name, std::int32_t& position,
                      std::uint16_t& used, std::uint16_t& capacity) {
  if (!CheckRecordFile(f)) return false;
  text::CharsView key = Key(name);
  std::uint16_t insertAt = 1;
  std::uint16_t last = 0;
  auto compareAt = [&](std::uint16_t i) { return CompareKey(key, GetIndexEntry(f, i).name); };
  std::uint16_t at = Search(lists::ListLength(f->index), lists::CurrentIndex(f->index), compareAt,
                            insertAt, last);
  if (at == 0) {
    capacity = insertAt;
    return false;
  }
  Deliver(GetIndexEntry(f, at), name, position, used, capacity);
  return true;
}

bool FindRecord(RecordFile f, text::CharsRef name, std::int32_t& position, std::uint16_t& used,
                std::uint16_t& capacity) {
  if (!CheckRecordFile(f)) return false;
  if (!lists::ListIsLive(f->index)) {
    capacity = 1;
    return false;
  }
  if (!ArrayOf(f)->Matches(f->index)) f->fast->Rebuild(f->index);
  const IndexArray& a = *f->fast;  // read only: its remembered answer stays good
  text::CharsView key = Key(name);
  std::uint16_t insertAt = 1;
  std::uint16_t last = 0;
  const std::uint16_t count = lists::ListLength(f->index);
  const std::uint16_t cursor = lists::CurrentIndex(f->index);
  std::uint16_t at = 0;
  platform::Address found = 0;  // the node of a stored name found through the array
  if (NamesCompareByteWise() && key.Len() > 0) {
    // The index holds distinct names in descending order (the open checks it, every edit
    // keeps it), free entries with empty names behind them. So every comparison of the
    // search follows from where the name stands, found in one search over the chunks; the
    // search then runs on those answers and leaves the cursor where it always does.
    char padded[kRecordNameLength] = {};
    std::memcpy(padded, key.data, key.Len());
    bool equal = false;
    const std::uint32_t stands = a.FirstNotAbove(padded, equal, f->handle, found);
    auto compareAt = [&](std::uint16_t i) {
      if (i == stands && equal) return 0;
      return i < stands ? -1 : 1;
    };
    // Only the entry itself compares equal, so the search for a stored name ends on it,
    // whichever way it goes there.
    if (equal) {
      at = last = static_cast<std::uint16_t>(stands);
    } else {
      at = Search(count, cursor, compareAt, insertAt, last);
    }
  } else {
    auto compareAt = [&](std::uint16_t i) { return CompareKey(key, a.At(i).name); };
    at = Search(count, cursor, compareAt, insertAt, last);
  }
  if (last != 0) lists::PlaceCursor(f->index, last, found != 0 ? found : a.At(last).node);
  if (at == 0) {
    capacity = insertAt;
    return false;
  }
  // A name found is the last one compared: the cursor's node is its entry.
  Deliver(EntryOfNode(at == last ? lists::CursorNode(f->index) : a.At(at).node), name, position,
          used, capacity);
  return true;
}

bool FindRecordToStore(RecordFile f, text::CharsRef name, std::int32_t& position,
                       std::uint16_t& used, std::uint16_t& capacity) {
  if (!CheckRecordFile(f) || !lists::ListIsLive(f->index) || !NamesCompareByteWise())
    return FindRecord(f, name, position, used, capacity);
  const text::CharsView key = Key(name);
  if (key.Len() == 0) return FindRecord(f, name, position, used, capacity);
  if (!ArrayOf(f)->Matches(f->index)) f->fast->Rebuild(f->index);
  char padded[kRecordNameLength] = {};
  std::memcpy(padded, key.data, key.Len());
  bool equal = false;
  platform::Address node = 0;
  const std::uint32_t stands = f->fast->FirstNotAbove(padded, equal, f->handle, node);
  // A stored name is looked up as FindRecord does, so that the cursor is on its entry; the
  // search for it costs nothing more now that the array remembers the answer.
  if (equal) return FindRecord(f, name, position, used, capacity);
  // Every entry before stands sorts above the name and every one from it below: the search
  // on the list would end with stands as its insertion position.
  capacity = static_cast<std::uint16_t>(stands);
  return false;
}

}  // namespace files
