// The record file writer: creating a file, filling and writing records, deleting, flushing
// and closing.
//
// Every change keeps the records already stored readable when the run stops at any write:
// the file is marked "G" before its first changed byte; a record block goes out in one write
// together with its zero fill and with "G" at its offset 8, which becomes "O" only once all
// of it is on disk; a record stored before always has exactly one copy that is the record:
// its new copy is pending ("N") until the old one is dead, and a rewrite in place first puts
// a pending copy at the data end, so that the block being overwritten is never the only one.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "files/record_check.h"
#include "files/record_codec.h"
#include "files/record_index.h"
#include "files/record_io.h"
#include "format/byte_order.h"
#include "platform/dos_files.h"
#include "support/error_report.h"
#include "support/file_ops.h"
#include "support/paths.h"
#include "text/strings.h"

namespace files {
namespace {

constexpr char kStructureWord[] = "STRUCTURE";
constexpr std::uint8_t kEndOfData[2] = {kMarkerLead, kEndOfDataTag};

void ShowNdxDam(RecordFile&) { ShowFileMessage("NdxDam"); }
// The message repertoire's box sits in a higher layer; start-up puts it here. Until then a
// message goes to standard error by name, so none is lost.
void ShowByName(text::CharsView name) { support::WriteLine(2, name); }

int CompareNames(text::CharsView a, text::CharsView b) {
  return text::Compare(text::CharsView(a.data, std::min<std::size_t>(a.cap, kRecordNameLength)),
                       text::CharsView(b.data, std::min<std::size_t>(b.cap, kRecordNameLength)));
}

// Equal arrays hold equal names, which is the common answer and costs one comparison of 20
// bytes; arrays that differ may still hold equal names (bytes behind the end), which the
// comparison of the strings decides.
bool SameName(const text::Chars<kRecordNameLength>& a, const text::Chars<kRecordNameLength>& b) {
  return std::memcmp(a.s, b.s, kRecordNameLength) == 0 || text::Equal(a, b);
}

IndexEntry Entry(text::CharsView name, std::int32_t position, std::uint16_t used,
                 std::uint16_t capacity) {
  IndexEntry e;
  std::memcpy(e.name, name.data, std::min<std::size_t>(text::Length(name), kRecordNameLength));
  e.position = position;
  e.used = used;
  e.capacity = capacity;
  return e;
}

// A file being made: a new one where the name was free, or a new file beside an existing one
// of that name, which takes its place only once its header is written, so that a creation
// that fails (a full disk) leaves the old file as it was.
struct Making {
  support::FileHandle old = 0;  // the existing file, locked until it is replaced
  std::string temporary;        // the new file's own name while it is made beside it
};

// Opens f's file new and locked against other writers. An existing file of that name is
// locked first, so that one that another program writes is left as it is.
bool CreateLocked(RecordFile f, Making& m) {
  ForgetInUse();
  if (support::OpenFile(m.old, f->fileName) == support::kOk) {
    f->handle = m.old;
    const bool locked = LockForWriting(f);
    f->handle = 0;
    if (locked) {
      const platform::DosCode code = platform::DosCreateBeside(f->fileName.s, f->handle, m.temporary);
      if (code == 0 && platform::DosLockFile(f->handle) == 0) return true;
      support::DosErrorReport(code != 0 ? code : 5);
      if (code == 0) {
        support::CloseFile(f->handle);
        platform::DosDelete(m.temporary.c_str());
      }
    }
    support::CloseFile(m.old);
    return false;
  }
  support::ResultCode code = support::CreateFile(f->handle, f->fileName);
  if (code != support::kOk) {
    support::DosErrorReport(code);
    return false;
  }
  if (LockForWriting(f)) return true;
  support::CloseFile(f->handle);
  return false;
}

// The new file takes its name (the old file of that name goes); FALSE when it could not.
bool FinishMaking(RecordFile f, Making& m) {
  if (m.old == 0) return true;
  const platform::DosCode code = platform::DosRename(m.temporary.c_str(), f->fileName.s);
  if (code != 0) {
    support::DosErrorReport(code);
    return false;
  }
  support::CloseFile(m.old);
  m.old = 0;
  return true;
}

// A creation that failed: the new file goes, an old one stays as it was.
void AbandonMaking(RecordFile f, Making& m) {
  support::CloseFile(f->handle);
  platform::DosDelete(m.old != 0 ? m.temporary.c_str() : f->fileName.s);
  if (m.old != 0) support::CloseFile(m.old);
  m.old = 0;
}

// Turns the entry at pos into free space kept at the start of the free entries.
void FreeEntry(RecordFile f, std::uint16_t pos, const IndexEntry& old) {
  DeleteIndexEntry(f, pos);
  InsertIndexEntry(f, FirstFreeEntry(f), Entry("", old.position, 0, old.capacity));
}

// The current record's block, status "G": the one held as it waits, or the list's encoded in
// the scratch block; n receives its length. Either has the scratch block's room behind it. A
// record too long to be stored is reported: nullptr.
std::uint8_t* EncodeCurrent(RecordFile f, const text::Chars<kRecordNameLength>& name,
                            std::uint16_t& n) {
  if (HoldsValue(f)) {
    n = f->heldLength;
    return f->heldBlock.get();
  }
  std::uint32_t length =
      EncodeBlockWithin(f->currentRecord, RecordScratch(), kMaxBlock, kStatusOpen, name);
  if (length > kMaxBlock) {
    std::string message(name.s, name.Len());
    message += ": record too long to be stored";
    support::ReportError(text::CharsView(message.c_str(), message.size() + 1));
    return nullptr;
  }
  n = static_cast<std::uint16_t>(length);
  return RecordScratch();
}

// What FindRecord told of a record's stored copy: its entry's position in the index, and when
// there is none (found FALSE) the position its entry goes to in capacity.
struct StoredCopy {
  bool found = false;
  std::uint16_t entryPos = 0;
  std::int32_t position = 0;
  std::uint16_t used = 0;
  std::uint16_t capacity = 0;
};

// FindRecord for name into s, with the entry's position when it is found.
bool Find(RecordFile f, const text::Chars<kRecordNameLength>& name, StoredCopy& s) {
  text::Chars<kRecordNameLength + 1> key(name);
  s.found = FindRecord(f, key, s.position, s.used, s.capacity);
  s.entryPos = lists::CurrentIndex(f->index);
  return s.found;
}

// The same for a record about to be stored: for a name the index does not hold, the insert of
// its entry places the cursor, so that the search need not leave it where the list's would.
bool FindToStore(RecordFile f, const text::Chars<kRecordNameLength>& name, StoredCopy& s) {
  text::Chars<kRecordNameLength + 1> key(name);
  s.found = FindRecordToStore(f, key, s.position, s.used, s.capacity);
  s.entryPos = lists::CurrentIndex(f->index);
  return s.found;
}

// The status byte of a record block.
constexpr std::uint8_t kLive = kStatusClean;
constexpr std::uint8_t kDead = kStatusOpen;
constexpr std::uint8_t kPending = kStatusPending;

// The old copy of n bytes holds exactly the new block (which carries "G" until it is live):
// rewriting it would change nothing.
bool SameAsStored(RecordFile f, const std::uint8_t* block, std::uint16_t n, const StoredCopy& old) {
  if (n != old.used || n != old.capacity || n <= kRecordStatusOffset) return false;
  static std::uint8_t stored[kMaxBlock];
  return ReadPlaced(f, old.position, stored, n) == support::kOk &&
         stored[kRecordStatusOffset] == kLive &&
         std::memcmp(stored, block, kRecordStatusOffset) == 0 &&
         std::memcmp(stored + kRecordStatusOffset + 1, block + kRecordStatusOffset + 1,
                     n - kRecordStatusOffset - 1u) == 0;
}

// The new block of n bytes at buf over the old copy, which has room for it. The only copy of the
// record is never the one being overwritten: the new block first goes to the data end as a
// pending copy, which is the record from the moment the old copy is marked dead until the
// block over it is live; then the end-of-data marker goes back over the spare copy.
bool WriteInPlace(RecordFile f, std::uint8_t* buf, const text::Chars<kRecordNameLength>& name,
                  std::uint16_t n, const StoredCopy& old) {
  const std::int32_t spare = f->dataEnd;
  std::memcpy(buf + n, kEndOfData, 2);
  if (!WriteAt(f, spare, buf, n + 2u) || !WriteAt(f, spare + kRecordStatusOffset, &kPending, 1))
    return false;  // the old copy stands as it was
  std::memset(buf + n, 0, old.capacity - n);
  if (!WriteAt(f, old.position + kRecordStatusOffset, &kDead, 1) ||
      !WriteAt(f, old.position, buf, old.capacity) ||
      !WriteAt(f, old.position + kRecordStatusOffset, &kLive, 1)) {
    // The spare copy is the one that is whole: the entry names it, and the data area keeps it
    // (the file stays "G", and the next open makes it the live one).
    f->dataEnd += n;
    FreeEntry(f, old.entryPos, Entry(name, old.position, old.used, old.capacity));
    StoredCopy now;
    Find(f, name, now);
    InsertIndexEntry(f, now.capacity, Entry(name, spare, n, n));
    return false;
  }
  ReplaceIndexEntry(f, old.entryPos, Entry(name, old.position, n, n));
  // Only a leftover identical copy remains behind the data end should this write not happen.
  return WriteAt(f, spare, kEndOfData, 2);
}

// The old copy is marked dead; one that could not be read only when it begins as the record's
// block, so that no byte goes into what may be another record's.
bool MarkDead(RecordFile f, const text::Chars<kRecordNameLength>& name, const StoredCopy& old) {
  bool mark = true;
  if (f->replacesUnreadable) {
    IndexEntry named = Entry(name, old.position, old.used, 0);
    std::uint8_t head[kMaxRecordHead + 2];
    auto headLength = static_cast<std::uint16_t>(std::min<std::uint32_t>(old.used, sizeof head));
    mark = ReadPlaced(f, old.position, head, headLength) == support::kOk &&
           HeadMatches(head, headLength, named.name);
  }
  return !mark || WriteAt(f, old.position + kRecordStatusOffset, &kDead, 1);
}

// The new block of n bytes at buf into free space that holds it or at the data end, then its
// entry.
// A record stored before is moved: its new copy is pending until the old one is dead, so that
// at every moment exactly one copy is the record.
bool WriteElsewhere(RecordFile f, std::uint8_t* buf, const text::Chars<kRecordNameLength>& name,
                    std::uint16_t n, StoredCopy old) {
  IndexEntry space;
  std::uint16_t freeAt = FreeEntryFor(f, n, space);
  bool atEnd = freeAt == 0;
  // A full index takes no entry more: a new record is refused before anything is written,
  // and a record that moves leaves its old space without an entry (compaction closes the gap).
  const bool full = lists::ListLength(f->index) >= kMostIndexEntries && freeAt == 0;
  if (full && !old.found) {
    ShowFileMessage("RecLim");
    return false;
  }
  std::int32_t at = atEnd ? f->dataEnd : space.position;
  std::uint16_t reserved = atEnd ? n : space.capacity;
  std::uint32_t out = reserved;
  std::memset(buf + n, 0, reserved - n);
  if (atEnd) {
    std::memcpy(buf + n, kEndOfData, 2);
    out = n + 2u;
  }
  const std::uint8_t mark = old.found ? kPending : kLive;
  if (!WriteAt(f, at, buf, out) || !WriteAt(f, at + kRecordStatusOffset, &mark, 1)) return false;
  if (atEnd) f->dataEnd += n;
  // With the byte-wise comparison the search's answers still hold: the free entry lies behind
  // every named one, and the name's own entry gives way to its new one in place.
  const bool searchAgain = !NamesCompareByteWise();
  std::uint16_t insertAt = old.found ? old.entryPos : old.capacity;
  if (freeAt != 0) DeleteIndexEntry(f, freeAt);
  if (old.found) {
    if (searchAgain) Find(f, name, old);
    if (full)
      DeleteIndexEntry(f, old.entryPos);
    else
      FreeEntry(f, old.entryPos, Entry(name, old.position, old.used, old.capacity));
  }
  if (searchAgain) {
    StoredCopy now;
    if (Find(f, name, now)) return false;
    insertAt = now.capacity;
  }
  std::uint16_t count = lists::ListLength(f->index);
  InsertIndexEntry(f, insertAt, Entry(name, at, n, reserved));
  if (lists::ListLength(f->index) == count) {  // no memory for the entry: the repair finds it
    f->failed = true;
    return false;
  }
  return !old.found ||
         (MarkDead(f, name, old) && WriteAt(f, at + kRecordStatusOffset, &kLive, 1));
}

// Makes name's record the current one as GetRecord does, searching the index once: a name it
// does not hold gets the template at once, and fresh tells that it did.
void MakeCurrent(RecordFile& f, const text::Chars<kRecordNameLength>& name, bool& fresh) {
  fresh = false;
  if (SameName(name, f->currentName)) return;
  StoredCopy stored;
  if (!FindToStore(f, name, stored)) {
    ExpectIndexInsert(f, stored.capacity);  // its entry's neighbours come in during the copy
    MakeTemplateCurrent(f, name);
    fresh = true;
    return;
  }
  if (GetRecord(f, name)) return;
  // A record that is stored but could not be read may be replaced as a whole, never filled
  // field by field from a blank one; its new copy goes elsewhere (WriteRecord).
  if (Find(f, name, stored)) f->replacesUnreadable = true;
  if (!lists::IsList(f->currentRecord)) {
    BuildTemplate(f->structure, f->currentRecord);
    f->currentName = name;
  }
}

// The whole record given as one value: a new list of that element, or the list itself for a
// sub-list. A template made for this call and still empty takes the element itself, since no
// one else can know that list yet.
bool WholeRecord(RecordFile& f, bool fresh, std::int16_t kind, const void* value,
                 std::uint16_t size, lists::List& whole) {
  if (kind == lists::kSubList) {
    if (size != 4) return false;
    std::memcpy(&whole, value, 4);
    return lists::IsList(whole);
  }
  if (fresh && lists::ListLength(f->currentRecord) == 0) {
    lists::InsertBlock(value, size, kind, f->currentRecord, 1);
    whole = f->currentRecord;
    return lists::ListStatus == lists::kListOk;
  }
  lists::NewList(whole);
  lists::InsertBlock(value, size, kind, whole, 1);
  if (lists::ListStatus == lists::kListOk) return true;
  lists::DisposeList(whole);
  return false;
}

// The caller's value is asked for at once, so that it comes in while the index is searched
// instead of when it is copied.
void Prefetch(const void* value, std::uint16_t size) {
  const auto* p = static_cast<const char*>(value);
  for (std::uint32_t at = 0; at < size; at += 64) __builtin_prefetch(p + at);
}

// A whole record of one value for a name the file does not hold, in a file without a
// structure (whose template is an empty list), is held as its block, encoded straight from
// the caller's bytes: WriteRecord writes it as it is, without a list built and taken apart
// again for it, nor another copy of the value. FALSE when the put is not of that kind, or
// the block would be too long to be stored (the list's way reports that when it is written);
// the current record is then as it was.
bool HoldValue(RecordFile f, const text::Chars<kRecordNameLength>& name, std::int16_t kind,
               const void* value, std::uint16_t size, text::CharsView path) {
  if (kind == lists::kSubList || !lists::IsList(f->structure) || lists::ListLength(f->structure) != 0)
    return false;
  lists::List target = 0;
  std::uint16_t pos = 0;
  if (!ResolvePath(f->structure, 0, path, target, pos) || pos != 0) return false;
  const bool over = SameName(name, f->currentName);
  if (over) {
    // A value put over the current record replaces all of it; one read from the file, or
    // made from the template, goes on as a list.
    if (!HoldsValue(f)) return false;
  } else {
    StoredCopy stored;
    if (FindToStore(f, name, stored)) return false;
    ExpectIndexInsert(f, stored.capacity);  // its entry's neighbours come in during the copy
  }
  // A string is kept as a list keeps it: its characters up to a 0 byte, and that byte.
  const auto* bytes = static_cast<const std::uint8_t*>(value);
  std::uint16_t n = size;
  if (kind == lists::kString) {
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(bytes, 0, size));
    const std::size_t length = std::min<std::size_t>(zero != nullptr ? static_cast<std::size_t>(zero - bytes) : size, 65534);
    if (zero == nullptr || bytes + length != zero) {  // no 0 byte right behind the characters
      static std::vector<std::uint8_t> ended;
      ended.assign(bytes, bytes + length);
      ended.push_back(0);
      bytes = ended.data();
    }
    n = static_cast<std::uint16_t>(length + 1);
  }
  if (f->spareBlock == nullptr) f->spareBlock.reset(new (std::nothrow) std::uint8_t[kScratchSize]);
  if (f->spareBlock == nullptr) return false;
  const std::uint32_t length =
      EncodeValueBlockWithin(kind, bytes, n, f->spareBlock.get(), kMaxBlock, kStatusOpen, name);
  if (length > kMaxBlock) return false;
  if (!over) {
    if (lists::IsList(f->currentRecord)) lists::DisposeList(f->currentRecord);
    f->currentRecord = 0;
    f->replacesUnreadable = false;
    f->currentName = name;
  }
  f->heldBlock.swap(f->spareBlock);
  f->heldLength = static_cast<std::uint16_t>(length);
  f->held = true;
  return true;
}

bool PutValue(RecordFile& f, text::CharsView recordName, text::CharsView path, std::int16_t kind,
              const void* value, std::uint16_t size) {
  if (!CheckRecordFile(f)) return false;
  Prefetch(value, size);
  text::Chars<kRecordNameLength> name = NormaliseName(recordName);
  if (name.Len() == 0) return false;
  if (HoldValue(f, name, kind, value, size, path)) return true;
  // Any other put works on the current record's list.
  if (HoldsValue(f) && SameName(name, f->currentName) && !MakeHeldCurrent(f)) return false;
  bool fresh = false;
  MakeCurrent(f, name, fresh);
  lists::List target = 0;
  std::uint16_t pos = 0;
  if (!ResolvePath(f->structure, f->currentRecord, path, target, pos)) return false;
  if (pos > 0) {
    if (f->replacesUnreadable) return false;
    lists::ReplaceBlock(value, size, kind, target, pos);
    return lists::ListStatus <= lists::kListShorter;
  }
  lists::List whole = 0;
  if (!WholeRecord(f, fresh, kind, value, size, whole)) return false;
  if (whole == f->currentRecord) return true;
  if (lists::ListLength(whole) + 1 < lists::ListLength(f->currentRecord)) {
    if (kind != lists::kSubList) lists::DisposeList(whole);
    return false;
  }
  lists::DisposeList(f->currentRecord);
  f->currentRecord = whole;
  return true;
}

}  // namespace

FileDamageProc FileDamage = ShowNdxDam;
RecordMessageProc RecordMessage = ShowByName;
NameCompareProc NameCompare = CompareNames;

void InitRecordFile() {
  FileDamage = ShowNdxDam;
  RecordMessage = ShowByName;
  NameCompare = CompareNames;
}

bool NamesCompareByteWise() { return NameCompare == CompareNames; }

bool HoldsValue(RecordFile f) {
  return f->held && f->currentRecord == 0 && f->currentName.s[0] != 0;
}

bool MakeHeldCurrent(RecordFile f) {
  if (!HoldsValue(f)) return true;
  f->held = false;
  BuildTemplate(f->structure, f->currentRecord);  // an empty list: the structure has no fields
  if (!lists::IsList(f->currentRecord)) return false;
  // The block's elements behind its wrapper's begin: the status and name, which the decoding
  // sets aside, and the value's own element.
  static std::vector<std::uint8_t> head;
  head.clear();
  return DecodeElements(f->heldBlock.get() + 4, f->heldLength - 6u, f->currentRecord, &head) &&
         lists::ListLength(f->currentRecord) == 1;
}

bool CheckRecordFile(RecordFile f) {
  if (f != nullptr && f->magic == kRecordFileMagic) return true;
  ShowFileMessage("BadNdx");
  return false;
}

void CreateRecordFile(RecordFile& f, text::CharsView name, text::CharsView definition) {
  f = new (std::nothrow) RecordFileDesc;
  if (f == nullptr) {
    ShowFileMessage("Mem");
    return;
  }
  f->fileName = name;
  Making making;
  if (!CreateLocked(f, making)) {
    delete f;  // there is no file to write to: the descriptor would be a trap
    f = nullptr;
    return;
  }
  platform::DosMapFile(f->handle);  // its records are read and written in place
  f->dirty = true;
  lists::NewList(f->index);
  lists::NewList(f->structure);
  std::string text;
  for (std::size_t i = 0, n = text::Length(definition); i < n; ++i)
    if (definition.data[i] != ' ') text.push_back(text::UpCase(definition.data[i]));
  ParseDefinition(text::CharsView(text.c_str(), text.size() + 1), f->structure);

  std::uint8_t* buf = RecordScratch();
  std::uint32_t length = EncodedLength(f->structure, sizeof kStructureWord - 1);
  if (length + 8 > kScratchSize || length > kMaxBlock) {
    ShowFileMessage("StructCreate");
    FinishMaking(f, making);
  } else {
    EncodeBlock(f->structure, buf + 2, kStatusOpen, kStructureWord);
    format::PutU16(buf, static_cast<std::uint16_t>(length));
    f->dataEnd = static_cast<std::int32_t>(length + 2);
    f->dataStart = f->dataEnd;
    std::memcpy(buf + f->dataEnd, kEndOfData, 2);
    format::EncodeTrailer(f->dataEnd, buf + f->dataEnd + 2);
    if (!WriteAt(f, 0, buf, length + 8) || !FinishMaking(f, making)) {
      // A file without its header cannot be opened again: records written to it would be
      // lost while the writes reported success. Nor is an empty file left in its place.
      ShowFileMessage("StructCreate");
      AbandonMaking(f, making);
      lists::DisposeList(f->index);
      lists::DisposeList(f->structure);
      delete f;
      f = nullptr;
      return;
    }
  }
  BuildTemplate(f->structure, f->currentRecord);
}

bool PutField(RecordFile& f, text::CharsView recordName, text::CharsView path, std::int16_t kind,
              const void* value, std::uint16_t size) {
  return PutValue(f, recordName, path, kind, value, size);
}

bool PutFieldBlock(RecordFile& f, text::CharsView recordName, text::CharsView path,
                   std::int16_t kind, platform::Address address, std::uint16_t size) {
  return PutValue(f, recordName, path, kind, platform::Ptr(address), size);
}

bool WriteRecord(RecordFile& f, text::CharsView recordName) {
  if (!CheckRecordFile(f)) return false;
  text::Chars<kRecordNameLength> name = NormaliseName(recordName);
  if (name.Len() == 0 || !SameName(name, f->currentName) ||
      !(HoldsValue(f) || lists::IsList(f->currentRecord)))
    return false;
  std::uint16_t n = 0;
  std::uint8_t* block = EncodeCurrent(f, name, n);
  if (block == nullptr) return false;
  StoredCopy old;
  FindToStore(f, name, old);
  const bool unchanged = old.found && !f->replacesUnreadable && SameAsStored(f, block, n, old);
  if (!unchanged && !MarkModified(f)) return false;
  // The index changes only once the file holds the new block, so that a failed write leaves
  // an index that still describes the file. In place only over a copy that was read and
  // checked: an unreadable one may not be what its entry claims.
  bool inPlace = old.found && n <= old.capacity && !f->replacesUnreadable;
  if (!unchanged &&
      !(inPlace ? WriteInPlace(f, block, name, n, old) : WriteElsewhere(f, block, name, n, old)))
    return false;
  if (lists::IsList(f->currentRecord)) lists::DisposeList(f->currentRecord);
  f->held = false;  // its bytes stay for the next one: no allocation per record
  f->currentName = text::CharsView("", 1);
  f->replacesUnreadable = false;
  return true;
}

bool DeleteRecord(RecordFile& f, text::CharsView recordName) {
  if (!CheckRecordFile(f)) return false;
  text::Chars<kRecordNameLength> name = NormaliseName(recordName);
  if (name.Len() == 0) return false;
  text::Chars<kRecordNameLength + 1> key(name);
  std::int32_t position = 0;
  std::uint16_t used = 0;
  std::uint16_t capacity = 0;
  if (!FindRecord(f, key, position, used, capacity)) return false;
  std::uint16_t entryPos = lists::CurrentIndex(f->index);
  // Its status byte is written only into a block that is what the entry claims.
  IndexEntry entry = Entry(name, position, used, capacity);
  std::uint8_t head[kMaxRecordHead + 2];
  auto headLength = static_cast<std::uint16_t>(std::min<std::uint32_t>(used, sizeof head));
  if (ReadPlaced(f, position, head, headLength) != support::kOk ||
      !HeadMatches(head, headLength, entry.name)) {
    if (IndexDamaged(f)) return DeleteRecord(f, name);
    return false;
  }
  const std::uint8_t dead = kStatusOpen;
  if (!MarkModified(f) || !WriteAt(f, position + kRecordStatusOffset, &dead, 1)) return false;
  FreeEntry(f, entryPos, Entry(name, position, used, capacity));
  if (SameName(name, f->currentName)) {
    f->currentName = text::CharsView("", 1);
    f->replacesUnreadable = false;
  }
  return true;
}

void FlushRecordFile(RecordFile f) {
  if (!CheckRecordFile(f)) return;
  // Also an unchanged file is marked first: a stop while its index is rewritten must not
  // leave a file that looks clean.
  bool ok = MarkModified(f) && WriteIndexAndTrailer(f);
  if (ok && !f->failed) {
    // The index is durable now (TruncateHere commits); should the mark itself be lost, the
    // file reads as "G" and is rebuilt, which is safe.
    const std::uint8_t clean = kStatusClean;
    WriteAt(f, kHeaderStatusOffset, &clean, 1);
  }
  f->dirty = false;
}

void CloseRecordFile(RecordFile& f) {
  if (!CheckRecordFile(f)) return;
  if (f->dirty) FlushRecordFile(f);
  lists::DisposeList(f->currentRecord);
  lists::DisposeList(f->structure);
  lists::DisposeList(f->index);
  DropIndexArray(f);
  if (f->handle != 0) {
    support::ResultCode code = support::CloseFile(f->handle);
    if (code != support::kOk) support::DosErrorReport(code);
  }
  f->magic = 0;
  delete f;
  f = nullptr;
}

// ---- shared helpers ----

text::Chars<kRecordNameLength> NormaliseName(text::CharsView name) {
  char work[256];
  const std::size_t cap = std::min<std::size_t>(name.cap, 255);
  // A name without blanks and tabs is its own normal form.
  const auto* zero = static_cast<const char*>(std::memchr(name.data, 0, cap));
  const std::size_t n = zero != nullptr ? static_cast<std::size_t>(zero - name.data) : cap;
  if (std::memchr(name.data, ' ', n) == nullptr && std::memchr(name.data, '\t', n) == nullptr) {
    text::Chars<kRecordNameLength> same;
    std::memcpy(same.s, name.data, std::min<std::size_t>(n, kRecordNameLength));
    return same;
  }
  std::memcpy(work, name.data, n);
  work[n] = 0;
  text::CompressBlanks(work);  // tabs expand: the whole buffer is room
  return text::Chars<kRecordNameLength>(work);
}

std::uint8_t* RecordScratch() {
  static std::uint8_t scratch[kScratchSize];
  return scratch;
}

bool WriteAt(RecordFile f, std::int32_t pos, const void* buffer, std::uint32_t n) {
  // The DOS write itself rather than WriteBlock: a short write (full disk) must fail the
  // operation, and WriteBlock answers success once its report returns.
  // Positioned: one call instead of a seek and a write; nothing after a WriteAt relies on the
  // file pointer except the cut behind the trailer, which seeks for itself.
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  while (n > 0) {
    auto part = static_cast<std::uint16_t>(std::min<std::uint32_t>(n, 0xFFF0));
    std::uint16_t written = 0;
    support::ResultCode code = platform::DosWriteAt(f->handle, pos, p, part, written);
    if (code != support::kOk) {
      support::DosErrorReport(code);
      f->failed = true;
      return false;
    }
    if (written < part) {
      support::ReportError(text::CharsView("No room to write."));
      f->failed = true;
      return false;
    }
    p += part;
    pos += part;
    n -= part;
  }
  return true;
}

support::ResultCode ReadAt(RecordFile f, std::int32_t pos, void* buffer, std::uint16_t n) {
  support::SeekFile(f->handle, support::kFromStart, pos);
  return support::ReadBlock(f->handle, buffer, n);
}

support::ResultCode ReadPlaced(RecordFile f, std::int32_t pos, void* buffer, std::uint16_t n) {
  std::uint16_t got = 0;
  support::ResultCode code = platform::DosReadAt(f->handle, pos, buffer, n, got);
  constexpr support::ResultCode kSeekError = 25;  // a negative position
  if (code == kSeekError) support::DosErrorReport(code);  // as the seek of ReadAt reports it
  if (code != support::kOk) return code;
  if (got == n) return support::kOk;
  return got == 0 ? support::kPartialRead : support::kEndOfFile;
}

bool MarkModified(RecordFile f) {
  if (f->dirty) return true;
  const std::uint8_t open = kStatusOpen;
  if (!WriteAt(f, kHeaderStatusOffset, &open, 1)) return false;
  f->dirty = true;
  return true;
}

bool WriteIndexAndTrailer(RecordFile f) {
  std::uint8_t* buf = RecordScratch();
  constexpr std::uint32_t kChunk = (0xFFF0 / kIndexEntrySize) * kIndexEntrySize;
  std::int32_t at = f->dataEnd;
  std::memcpy(buf, kEndOfData, 2);
  std::uint32_t fill = 2;
  bool indexOk = true;
  for (IndexWalk entries(f); entries.Next(buf + fill);) {
    fill += kIndexEntrySize;
    if (fill + kIndexEntrySize > kChunk) {
      if (indexOk && !WriteAt(f, at, buf, fill)) indexOk = false;
      at += static_cast<std::int32_t>(fill);
      fill = 0;
    }
  }
  if (fill > 0 && indexOk && !WriteAt(f, at, buf, fill)) indexOk = false;
  if (fill > 0) at += static_cast<std::int32_t>(fill);
  if (!indexOk) ShowFileMessage("NdxWrt");
  format::EncodeTrailer(f->dataEnd, buf);
  bool ok = indexOk && WriteAt(f, at, buf, 4);
  if (ok) {
    support::SeekFile(f->handle, support::kFromStart, at + 4);
    support::TruncateHere(f->handle);
  }
  else f->failed = true;
  return ok;
}

}  // namespace files
