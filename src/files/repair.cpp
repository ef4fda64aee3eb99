// Index repair: the index of a record file is rebuilt from the records in its data area.
//
// The scan walks the data area block by block. A block that opens with the record signature
// (begin, kind -1, begin, kind -2) and the status "O" and closes cleanly is a live record; a
// "G" block is free space. Because the writer writes every block with "G" and turns it into
// "O" only when all of it is on disk, a block whose bytes were cut short, or which lies half
// over an older one, is always a "G" block: its insides carry no meaning, so the scan passes
// over it to the next record signature without asking anything, and so it does over bytes
// between records. A pending ("N") block, the new copy of a rewrite that stopped half way,
// is the record only when no live block of its name is found. Damage inside a live record is
// reported, and the console asks whether to truncate the file there.
#include "files/repair.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/record_codec.h"
#include "files/record_index.h"
#include "files/record_io.h"
#include "format/byte_order.h"
#include "platform/dos_files.h"
#include "support/dos_environment.h"
#include "support/error_report.h"
#include "text/strings.h"

namespace files {
namespace {

constexpr std::int32_t kWindow = 65000;
constexpr std::uint8_t kSignature[8] = {kMarkerLead, kBeginTag, 0xFF, 0xFF,
                                        kMarkerLead, kBeginTag, 0xFE, 0xFF};
constexpr std::int32_t kMaxRecord = 65535;
// The smallest block the reader takes as a header: the wrapper and a status element of the
// status character and "STRUCTURE" (whose 0 byte it does without).
constexpr std::int32_t kSmallestHeader = 6 + 6 + sizeof "GSTRUCTURE" - 1;

void Report(const std::string& text) {
  support::ReportError(text::CharsView(text.c_str(), text.size() + 1));
}

void DefaultClock(text::CharsRef timeText) {
  std::uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  support::GetTime(hour, minute, second, hundredths, timeText);
}

void Rebuild(RecordFile& f, bool write);

void RepairAfterReport(RecordFile& f) {
  // A file that another program holds to write it is being written, not damaged: its index is
  // rebuilt for this reader from what the file holds, and nothing is written to it. A reader
  // holds the lock only while it repairs, so that it keeps no writer out afterwards.
  bool lockedHere = false;
  if (!f->locked) {
    constexpr platform::DosCode kLockViolation = 33;
    const platform::DosCode code = platform::DosLockFile(f->handle);
    if (code == kLockViolation) {
      Rebuild(f, false);
      return;
    }
    lockedHere = code == 0;
  }
  support::ReportError(text::CharsView("Damaged file. Will attempt to rebuild it"));
  RepairRecordFile(f);
  if (lockedHere) platform::DosUnlockFile(f->handle);
}

// Random access to the file through one window of bytes.
class Bytes {
 public:
  Bytes(RecordFile f, std::int32_t length) : f_(f), length_(length), window_(kWindow) {}
  std::int32_t Length() const { return length_; }
  // The byte at off, or -1 beyond the end of the file (or where it cannot be read).
  int At(std::int32_t off) {
    if (off < 0 || off >= length_) return -1;
    if (off < start_ || off >= start_ + filled_) Load(off);
    if (off >= start_ + filled_) return -1;
    return window_[static_cast<std::size_t>(off - start_)];
  }
  bool Match(std::int32_t off, const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (At(off + static_cast<std::int32_t>(i)) != p[i]) return false;
    return true;
  }
  std::string Slice(std::int32_t off, std::int32_t n) {
    std::string s;
    while (n > 0 && At(off) >= 0) {  // At loads the window that holds off
      std::int32_t part = std::min(n, start_ + filled_ - off);
      s.append(reinterpret_cast<const char*>(window_.data() + (off - start_)),
               static_cast<std::size_t>(part));
      off += part;
      n -= part;
    }
    return s;
  }

 private:
  void Load(std::int32_t off) {
    start_ = off;
    std::int32_t n = length_ - off < kWindow ? length_ - off : kWindow;
    support::ResultCode code = ReadAt(f_, off, window_.data(), static_cast<std::uint16_t>(n));
    filled_ = n;
    if (code != support::kOk) {
      if (code != support::kEndOfFile && code != support::kPartialRead) support::DosErrorReport(code);
      filled_ = static_cast<std::int32_t>(support::FilePosition(f_->handle)) - off;
      if (filled_ < 0) filled_ = 0;
    }
  }

  RecordFile f_;
  std::int32_t length_;
  std::vector<std::uint8_t> window_;
  std::int32_t start_ = 0;
  std::int32_t filled_ = 0;
};

// How a block's structure ends: cleanly at end, or at an anomaly.
struct BlockShape {
  bool clean = false;
  std::int32_t end = 0;       // just after the block's closing marker
  std::int32_t anomaly = 0;   // offset of the marker at fault
  int anomalyByte = 0;        // the byte after 0FDh there; -1 at the end of the file, -2 too long
};

BlockShape Shape(Bytes& b, std::int32_t start) {
  BlockShape s;
  int depth = 0;
  std::int32_t i = start;
  while (true) {
    if (i - start > kMaxRecord) {
      s.anomaly = i;
      s.anomalyByte = -2;
      return s;
    }
    int c = b.At(i);
    if (c < 0) {
      s.anomaly = i;
      s.anomalyByte = -1;
      return s;
    }
    if (c != kMarkerLead) {
      ++i;
      continue;
    }
    int t = b.At(i + 1);
    if (t == kBeginTag) {
      ++depth;
      i += 4;
    } else if (t == kEndTag) {
      i += 2;
      if (--depth == 0) {
        s.clean = true;
        s.end = i;
        return s;
      }
    } else if (t == kEscapeTag) {
      i += 2;
    } else {
      s.anomaly = i;
      s.anomalyByte = t;
      return s;
    }
  }
}

struct Found {
  std::int32_t start = 0;  // 0: no record yet
  std::int32_t end = 0;
  text::Chars<kRecordNameLength> name;
  bool pending = false;  // a whole pending copy: the record unless a live copy turns up
};

class Scan {
 public:
  Scan(RecordFile& f, Bytes& b) : f_(f), b_(b) {}

  void Run(std::int32_t from) {
    std::int32_t off = from;
    while (!done_) {
      int c = b_.At(off);
      if (c < 0) break;
      if (c != kMarkerLead) {
        ++off;
        continue;
      }
      int t = b_.At(off + 1);
      if (t == kEndOfDataTag) {
        EndOfData(off);
        return;
      }
      if (t == kBeginTag) {
        off = Block(off);
        continue;
      }
      if (t == kEscapeTag) {
        off += 2;
        continue;
      }
      // Bytes between records that are no marker are free space: what is left of an older
      // block that a later one was written over (a compaction moves records down this way).
      off = Resync(off + 1, false, false);
    }
    if (done_) return;
    // The end of the file without an end-of-data marker.
    if (records_ == 0) {
      ShowFileMessage("NotNdx");
      f_->dataEnd = dataStart_;
      return;
    }
    f_->dataEnd = last_.start;  // the last block is dropped
  }

  void SetDataStart(std::int32_t s) { dataStart_ = s; }
  // A record was found for which the index had no entry left.
  bool Full() const { return full_; }

  // A record entered under a new name still carries its old one, and would not read under
  // the name the user was told: each is written anew at the data end with its new name, and
  // its old copy becomes free space.
  void StoreRenamed() {
    if (renamed_.empty() && !freeOutOfOrder_) return;
    for (const IndexEntry& e : renamed_) {
      std::string block = b_.Slice(e.position, e.used);
      std::size_t close = block.find("\xFD\x45", kRecordStatusOffset + 1);
      std::string name(e.name, strnlen(e.name, kRecordNameLength));
      std::uint8_t head[kMaxRecordHead];
      std::uint32_t headLength = RecordHead(text::CharsView(name.c_str(), name.size() + 1), head);
      std::string fresh;
      if (close != std::string::npos)
        fresh = std::string(reinterpret_cast<const char*>(head), headLength - 2) + block.substr(close);
      text::Chars<kRecordNameLength + 1> key(text::CharsView(name.c_str(), name.size() + 1));
      std::int32_t position = 0;
      std::uint16_t oldUsed = 0;
      std::uint16_t capacity = 0;
      if (fresh.empty() || fresh.size() > kMaxRecord) {
        // No room for the new name in a block: the record cannot be read under it, and is
        // free space like any block that names no record.
        if (FindRecord(f_, key, position, oldUsed, capacity))
          DeleteIndexEntry(f_, lists::CurrentIndex(f_->index));
        IndexEntry free;
        free.position = e.position;
        free.capacity = e.capacity;
        InsertIndexEntry(f_, 0xFFFF, free);
        continue;
      }
      fresh[kRecordStatusOffset] = kStatusOpen;
      std::int32_t at = f_->dataEnd;
      auto used = static_cast<std::uint16_t>(fresh.size());
      fresh += "\xFD\x58";
      const std::uint8_t live = kStatusClean;
      const std::uint8_t dead = kStatusOpen;
      if (!WriteAt(f_, at, fresh.data(), static_cast<std::uint32_t>(fresh.size())) ||
          !WriteAt(f_, at + kRecordStatusOffset, &live, 1))
        return;
      f_->dataEnd += used;
      if (!WriteAt(f_, e.position + kRecordStatusOffset, &dead, 1)) return;
      if (!FindRecord(f_, key, position, oldUsed, capacity)) continue;
      IndexEntry moved = e;
      moved.position = at;
      moved.used = moved.capacity = used;
      ReplaceIndexEntry(f_, lists::CurrentIndex(f_->index), moved);
      IndexEntry free;
      free.position = e.position;
      free.capacity = e.capacity;
      InsertIndexEntry(f_, 0xFFFF, free);
    }
    // The free entries in the order of their positions, as a scan of the file enters them,
    // so that a second repair finds the same index.
    std::uint16_t first = FirstFreeEntry(f_);
    std::vector<IndexEntry> free;
    for (std::uint32_t i = first; i <= lists::ListLength(f_->index); ++i)
      free.push_back(GetIndexEntry(f_, i));
    std::stable_sort(free.begin(), free.end(), [](const IndexEntry& a, const IndexEntry& b) {
      return a.position < b.position;
    });
    for (std::size_t k = 0; k < free.size(); ++k)
      ReplaceIndexEntry(f_, static_cast<std::uint16_t>(first + k), free[k]);
  }

 private:
  void IllegalCharacter(int t, std::int32_t at) {
    std::string text = "\"";
    text.push_back(static_cast<char>(t < 0 ? ' ' : t));
    text += "\": illegal character at " + std::to_string(at);
    Report(text);
  }

  // A block that begins at off; answers where the scan goes on.
  std::int32_t Block(std::int32_t off) {
    BlockShape shape = Shape(b_, off);
    const int status = IsSignature(off) ? b_.At(off + kRecordStatusOffset) : -1;
    bool live = status == kStatusClean;
    if (status == kStatusPending && shape.clean && Parses(off, shape.end)) {
      Start(off);
      last_.end = shape.end;
      last_.name = RecordName(off);
      last_.pending = true;
      return shape.end;
    }
    if (shape.clean && live && !Parses(off, shape.end)) {
      // Its markers pair up, but bytes stand between its elements: no reader takes it.
      Start(off);
      last_.name = RecordName(off);
      return Damaged(parseFault_, off + 1, true, true);
    }
    // Only a record's block says where the next one may start: a lone element that closes
    // cleanly may stand inside a damaged record, and what follows it may be a list of that
    // record, which the search for the next record start tells apart. A dead block that
    // parses as a whole record counts as a live one does, so that marking a block dead (as
    // the repair does with a renamed record's old copy) does not change where the scan goes.
    if (shape.clean && (live || (IsSignature(off) && (FollowedByBlockOrEnd(shape.end) ||
                                                      Parses(off, shape.end))))) {
      Start(off);
      last_.end = shape.end;
      if (live) last_.name = RecordName(off);
      return shape.end;
    }
    Start(off);
    if (!live) return Resync(off + 1, false, false);  // a block cut short: free space, nothing asked
    last_.name = RecordName(off);
    if (shape.anomalyByte == -2) {
      Report("NdxFile may be irreparably damaged");
    } else if (shape.anomalyByte != -1) {
      IllegalCharacter(shape.anomalyByte, shape.anomaly + 1);
    }
    // The scan looks for the next record from inside the damaged block (its markers may pair
    // up anywhere behind it), where a list nested in it is no record start and an end-of-data
    // marker counts only when no record follows.
    return Damaged(shape.anomaly < off ? off : shape.anomaly, off + 1, true, true);
  }

  // The block [off, end) parses as the reader reads a record; parseFault_ receives the offset
  // where it does not.
  bool Parses(std::int32_t off, std::int32_t end) {
    std::string block = b_.Slice(off, end - off);
    std::uint32_t fault = 0;
    std::uint32_t n = BlockLength(reinterpret_cast<const std::uint8_t*>(block.data()),
                                  static_cast<std::uint32_t>(block.size()), &fault);
    parseFault_ = off + static_cast<std::int32_t>(fault);
    return n == block.size();
  }

  // The eight bytes of a record's opening and a status character "O", "G" or "N".
  bool IsSignature(std::int32_t off) {
    int status = b_.At(off + kRecordStatusOffset);
    return b_.Match(off, kSignature, sizeof kSignature) &&
           (status == kStatusClean || status == kStatusOpen || status == kStatusPending);
  }

  // A signature found while looking for the next record is a record start only at top level:
  // a list nested in a record may begin the same way (a link "ORDER"). Not at top level is a
  // block right after the opening of a list, or one followed, once it closes (and past any
  // further record signatures), by an end marker (its enclosing list closes) or by an element
  // that is no list. Anything else, a damaged record too, leaves it a record start: a record
  // is never passed over for want of proof. 0 when s may be a record start; otherwise where
  // the search goes on.
  std::int32_t NestedUntil(std::int32_t s) {
    if (s >= 4 && b_.Match(s - 4, kSignature, 4)) return s + 1;
    std::int32_t at = s;
    for (int step = 0; step < 16; ++step) {
      BlockShape shape = Shape(b_, at);
      if (!shape.clean) return 0;  // damaged or cut short: the scan settles it
      std::int32_t e = shape.end;
      if (b_.At(e) != kMarkerLead) return 0;
      int t = b_.At(e + 1);
      if (t == kEndTag) return e + 2;
      if (t != kBeginTag) return 0;
      if (!b_.Match(e, kSignature, 4)) return e;  // an element that is no list
      if (!IsSignature(e)) return 0;
      at = e;
    }
    return 0;
  }

  // After a clean block that is not a live record: only zeros may stand before the next block.
  bool FollowedByBlockOrEnd(std::int32_t at) {
    for (;; ++at) {
      int c = b_.At(at);
      if (c < 0) return true;
      if (c == 0) continue;
      int t = b_.At(at + 1);
      return c == kMarkerLead && (t == kBeginTag || t == kEndOfDataTag);
    }
  }

  // The bytes of the record's name element as stored, its escapes removed (an 0FDh followed
  // by anything else is dropped with that byte).
  std::string StoredName(std::int32_t off) {
    std::string name;
    for (std::int32_t i = off + kRecordStatusOffset + 1; name.size() < 255; ++i) {
      int c = b_.At(i);
      if (c < 0) break;
      if (c == kMarkerLead) {
        int t = b_.At(i + 1);
        if (t == kEndTag) break;
        if (t == kEscapeTag) name.push_back(static_cast<char>(kMarkerLead));
        ++i;
        continue;
      }
      name.push_back(static_cast<char>(c));
    }
    return name;
  }

  // The name a live record is indexed under. A stored name that is not in the normal form of
  // record names could never be read under any name: such a block is free space.
  text::Chars<kRecordNameLength> RecordName(std::int32_t off) {
    std::string stored = StoredName(off);
    // The name element holds the name and one 0 byte, nothing after it.
    bool whole = !stored.empty() && stored.back() == 0 &&
                 std::strlen(stored.c_str()) == stored.size() - 1;
    stored.resize(std::strlen(stored.c_str()));
    text::Chars<kRecordNameLength> name =
        NormaliseName(text::CharsView(stored.c_str(), stored.size() + 1));
    if (!whole || stored.size() > kRecordNameLength || std::string(name.s, name.Len()) != stored)
      return text::Chars<kRecordNameLength>(text::CharsView("", 1));
    return name;
  }

  // Damage at offset at, inside the record found last or (not inRecord) after its end:
  // reported, then the question whether to truncate the file there. A damaged record becomes
  // free space; a complete record before damaged free space stays.
  std::int32_t Damaged(std::int32_t at, std::int32_t from, bool inRecord, bool insideBlock) {
    std::string name = inRecord ? std::string(last_.name.s, last_.name.Len()) : std::string();
    Report(std::to_string(at) + "= file offset. This record has been corrupted: \"" + name + "\"");
    if (inRecord) last_.name = text::CharsView("", 1);
    support::WriteLine(support::kStdOut, "");
    support::WriteStr(support::kStdOut, "Do you want to truncate the file here? ");
    char answer[81] = {};
    support::ReadStr(support::kStdIn, answer);
    if (answer[0] == 'Y' || answer[0] == 'y') {
      if (last_.start == 0) last_.start = at;
      truncated_ = {last_.start, at};
      EndOfData(at);
      return at;
    }
    support::WriteLine(support::kStdOut, "Skipping over this data:");
    return Resync(from, true, insideBlock);
  }

  // The next record start or end-of-data marker from off (the end of the file when none).
  // insideBlock: off lies inside a record's block, where an end-of-data marker is taken only
  // when no record start follows it.
  std::int32_t Resync(std::int32_t off, bool echo, bool insideBlock) {
    std::string shown;
    std::int32_t endOfData = -1;
    for (;; ++off) {
      int c = b_.At(off);
      if (c < 0) break;
      if (c == kMarkerLead) {
        int t = b_.At(off + 1);
        if (t == kEndOfDataTag) {
          if (!insideBlock) break;
          if (endOfData < 0) endOfData = off;
          continue;
        }
        if (t == kBeginTag && IsSignature(off)) {
          std::int32_t next = NestedUntil(off);
          if (next == 0) break;
          off = next - 1;
        }
        continue;
      }
      if (echo && endOfData < 0) shown.push_back(static_cast<char>(c));
      if (shown.size() >= 4096) {
        support::WriteBlock(support::kStdOut, shown.data(), static_cast<std::uint16_t>(shown.size()));
        shown.clear();
      }
    }
    if (!shown.empty()) support::WriteBlock(support::kStdOut, shown.data(), static_cast<std::uint16_t>(shown.size()));
    if (b_.At(off) < 0 && endOfData >= 0) return endOfData;
    return off;
  }

  void Start(std::int32_t off) {
    Enter(off);
    last_ = Found{};
    last_.start = off;
    ++records_;
  }

  void EndOfData(std::int32_t at) {
    Enter(at);
    f_->dataEnd = at;
    done_ = true;
  }

  // Enters the block found last, which ends where the next one starts.
  void Enter(std::int32_t next) {
    if (last_.start == 0) return;
    if (lists::ListLength(f_->index) >= kMostIndexEntries) {
      // No entry is left for this block. Free space may go unnamed (compaction closes any
      // gap), a record may not: an index without it would let compaction move others over it.
      if (last_.name.Len() > 0 && !full_) {
        full_ = true;
        ShowFileMessage("RecLim");
      }
      return;
    }
    std::int32_t capacity = next - last_.start;
    if (capacity > 0xFFFF) capacity = 0xFFFF;
    IndexEntry e;
    e.position = last_.start;
    e.capacity = static_cast<std::uint16_t>(capacity < 0 ? 0 : capacity);
    if (last_.name.Len() == 0) {
      InsertIndexEntry(f_, 0xFFFF, e);
      return;
    }
    std::int32_t used = last_.end - last_.start;
    e.used = static_cast<std::uint16_t>(used > capacity ? capacity : used);
    text::Chars<kRecordNameLength> name = last_.name;
    if (last_.pending) {
      EnterPending(e, name);
      return;
    }
    TakeOverFromPending(name);
    std::set<std::string> tried;
    for (bool reported = false;; reported = true) {
      text::Chars<kRecordNameLength + 1> key(name);
      std::int32_t position = 0;
      std::uint16_t oldUsed = 0;
      std::uint16_t insertAt = 0;
      if (!FindRecord(f_, key, position, oldUsed, insertAt)) {
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name.s, name.Len());
        InsertIndexEntry(f_, insertAt, e);
        if (reported) renamed_.push_back(e);
        return;
      }
      if (!reported && oldUsed == e.used &&
          b_.Slice(position, oldUsed) == b_.Slice(e.position, e.used)) {
        // A second copy of the same bytes: a move that stopped before the old copy was gone.
        e.used = 0;
        InsertIndexEntry(f_, 0xFFFF, e);
        return;
      }
      std::string taken(name.s, name.Len());
      if (!reported) Report(taken + ": " + "Duplicate RecName found. Will try to make it unique");
      tried.insert(taken);
      name = Unique(name, tried);
      Report("Trying \"" + std::string(name.s, name.Len()) + "\".  Please note new name");
    }
  }

  // A pending copy is the record only while no live copy of its name is found, before it or
  // after it: a rewrite that stopped before its old copy was marked dead keeps the old value.
  void EnterPending(IndexEntry e, const text::Chars<kRecordNameLength>& name) {
    text::Chars<kRecordNameLength + 1> key(name);
    std::int32_t position = 0;
    std::uint16_t used = 0;
    std::uint16_t insertAt = 0;
    if (FindRecord(f_, key, position, used, insertAt)) {
      e.used = 0;
      InsertIndexEntry(f_, 0xFFFF, e);
      return;
    }
    std::memcpy(e.name, name.s, name.Len());
    InsertIndexEntry(f_, insertAt, e);
    pendingAt_.insert(e.position);
  }

  // A live copy of name found after a pending one: the pending copy becomes free space.
  void TakeOverFromPending(const text::Chars<kRecordNameLength>& name) {
    text::Chars<kRecordNameLength + 1> key(name);
    std::int32_t position = 0;
    std::uint16_t used = 0;
    std::uint16_t capacity = 0;
    if (!FindRecord(f_, key, position, used, capacity) || pendingAt_.erase(position) == 0) return;
    DeleteIndexEntry(f_, lists::CurrentIndex(f_->index));
    IndexEntry free;
    free.position = position;
    free.capacity = capacity;
    InsertIndexEntry(f_, 0xFFFF, free);
    freeOutOfOrder_ = true;
  }

 public:
  // Every pending copy that is the record now becomes a live block, as the writer would have
  // made it. FALSE when a write failed.
  bool AdoptPending() {
    const std::uint8_t live = kStatusClean;
    bool ok = true;
    for (std::int32_t at : pendingAt_) ok = WriteAt(f_, at + kRecordStatusOffset, &live, 1) && ok;
    return ok;
  }

  // The damaged record the file was truncated in becomes zeros, which every later scan passes
  // over: the damage is gone, as the answer asked, and what is written behind it at the data
  // end can never be taken for a part of it. FALSE when the write failed.
  bool ClearTruncated() {
    const auto [from, to] = truncated_;
    if (to <= from) return true;
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(to - from), 0);
    return WriteAt(f_, from, zeros.data(), static_cast<std::uint32_t>(zeros.size()));
  }

 private:
  static text::Chars<kRecordNameLength> Unique(const text::Chars<kRecordNameLength>& name,
                                               const std::set<std::string>& tried) {
    char clock[32] = {};
    RepairClock(text::CharsRef(clock));
    std::string t;
    for (char c : std::string(clock)) {
      if (c != ':' && c != ' ') t.push_back(c);
    }
    if (t.empty()) t.push_back('0');
    std::string base(name.s, name.Len());
    std::string next;
    if (base.size() < kRecordNameLength - 2) {
      next = base;
      next.push_back(t.front());
      next.push_back(t.back());
    } else {
      next = t.substr(0, kRecordNameLength);
    }
    // The clock may stand still between two tries: a name tried before gets a counter instead.
    for (int n = 0; tried.count(next) != 0; ++n) {
      std::string suffix = std::to_string(n);
      next = base.substr(0, kRecordNameLength - suffix.size()) + suffix;
    }
    return text::Chars<kRecordNameLength>(text::CharsView(next.c_str(), next.size() + 1));
  }

  RecordFile& f_;
  Bytes& b_;
  Found last_;
  std::vector<IndexEntry> renamed_;
  std::set<std::int32_t> pendingAt_;  // positions of the pending copies entered as records
  bool freeOutOfOrder_ = false;       // a free entry was entered after later ones
  std::pair<std::int32_t, std::int32_t> truncated_{0, 0};  // the damaged record cut by "Y"
  std::int32_t records_ = 0;
  std::int32_t parseFault_ = 0;
  std::int32_t dataStart_ = 0;
  bool done_ = false;
  bool full_ = false;
};

// The length of the header block at offset 2 when it is a whole block that begins with the
// status element; 0 otherwise.
std::int32_t HeaderBlockLength(Bytes& b) {
  std::string block = b.Slice(2, std::min<std::int32_t>(b.Length() - 2, kMaxRecord));
  const auto* p = reinterpret_cast<const std::uint8_t*>(block.data());
  std::uint32_t n = BlockLength(p, static_cast<std::uint32_t>(block.size()));
  // As the reader takes it: the status character and the word, then its 0 byte or the end of
  // the element.
  constexpr char kWord[] = "STRUCTURE";
  constexpr std::size_t kAfter = 9 + sizeof kWord - 1;
  if (n < static_cast<std::uint32_t>(kSmallestHeader) ||
      !std::equal(kSignature + 4, kSignature + 8, p + 4) ||
      block.compare(9, sizeof kWord - 1, kWord) != 0 ||
      !(p[kAfter] == 0 || (p[kAfter] == kMarkerLead && p[kAfter + 1] == kEndTag)))
    return 0;
  return static_cast<std::int32_t>(n);
}

}  // namespace

RepairClockProc RepairClock = DefaultClock;

void InitRepair() {
  RepairClock = DefaultClock;
  FileDamage = RepairAfterReport;
}

void RepairRecordFile(RecordFile& f) { Rebuild(f, true); }

namespace {

void Rebuild(RecordFile& f, bool write) {
  if (!CheckRecordFile(f)) return;
  lists::DisposeList(f->index);
  lists::NewList(f->index);
  ForgetIndexArray(f);
  std::int32_t length = support::FileLength(f->handle);
  std::uint8_t header[2] = {};
  ReadAt(f, 0, header, 2);
  std::int32_t headerLength = format::GetU16(header);
  Bytes bytes(f, length);
  // The header block gives its own length; one that the length field does not match (a
  // changed bit) is written there again, or the scan would start inside the header or a record.
  std::int32_t blockLength = HeaderBlockLength(bytes);
  if (blockLength > 0 && blockLength != headerLength) {
    headerLength = blockLength;
    std::uint8_t fixed[2] = {};
    format::PutU16(fixed, static_cast<std::uint16_t>(blockLength));
    if (write) WriteAt(f, 0, fixed, 2);
  }
  if (length < 65535 && headerLength > length) Report("NdxFile may be irreparably damaged");
  // The file's status byte at offset 10 is written at every change: no record may lie over
  // it, whatever a damaged length field says. Records begin behind the smallest header.
  headerLength = std::max(headerLength, kSmallestHeader);
  f->dataStart = 2 + headerLength;
  Scan scan(f, bytes);
  scan.SetDataStart(2 + headerLength);
  scan.Run(2 + headerLength);
  if (f->dataEnd < 2 + headerLength) f->dataEnd = 2 + headerLength;
  f->failed = false;
  if (scan.Full()) {
    // The file holds more records than one index can name: it is left as it is, marked "G",
    // and this open takes no index from it.
    f->failed = true;
    f->dirty = false;
    return;
  }
  if (!write) {
    // A record entered under a new name is read under its old one until a writer stores it.
    f->dirty = false;
    return;
  }
  scan.StoreRenamed();
  scan.AdoptPending();
  scan.ClearTruncated();
  f->dirty = true;
  FlushRecordFile(f);
}

}  // namespace

}  // namespace files
