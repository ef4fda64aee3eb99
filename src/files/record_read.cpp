// The record file reader: opening a file with its header and index checks, and reading a
// record into the file's current record.
#include <algorithm>
#include <cstring>
#include <vector>
#include <new>
#include <string>

#include "files/record_check.h"
#include "files/record_codec.h"
#include "files/record_index.h"
#include "files/record_io.h"
#include "format/byte_order.h"
#include "lists/block_notation.h"
#include "platform/dos_files.h"
#include "support/error_report.h"
#include "storage/vstorage.h"
#include "support/paths.h"
#include "text/strings.h"

namespace files {
namespace {

constexpr char kStructureWord[] = "STRUCTURE";

// The first bytes of element 1, cut to cap without a report (a foreign file may hold anything
// there); the rest of buf stays as it was.
void FirstBytes(lists::List l, char* buf, std::uint16_t cap, std::int16_t& kind) {
  platform::Address addr = 0;
  std::uint16_t size = 0;
  lists::GetElmtAddr(l, 1, addr, size, kind);
  if (addr != 0) std::memcpy(buf, platform::Ptr(addr), size < cap ? size : cap);
}

// The header block in buf[0..length) parses into the structure list to exactly its length and
// begins with the status element: its status character goes to status.
bool ParseHeader(RecordFile f, const std::uint8_t* buf, std::uint32_t length, char& status) {
  if (length < 6 || BlockLength(buf, length) != length) return false;
  lists::DisposeList(f->structure);
  lists::NewList(f->structure);
  if (!lists::IsList(f->structure)) {
    ShowFileMessage("Mem");
    return false;
  }
  if (!DecodeElements(buf + 4, length - 6u, f->structure) ||
      lists::ListLength(f->structure) == 0)
    return false;
  char first[12] = {};
  std::int16_t kind = 0;
  FirstBytes(f->structure, first, sizeof first - 1, kind);
  if (kind != lists::kString || std::strcmp(first + 1, kStructureWord) != 0) return false;
  status = first[0];
  return true;
}

// The status element and the structure definition. A header length that does not match the
// header block (a changed bit) is taken from the block itself; the index does not check out
// then. damaged is set when the file-damage handler was called.
bool ReadHeader(RecordFile& f, bool& damaged) {
  std::uint8_t lengthBytes[2] = {};
  if (ReadAt(f, 0, lengthBytes, 2) != support::kOk) return false;
  std::uint32_t length = format::GetU16(lengthBytes);
  std::uint8_t* buf = RecordScratch();
  char status = 0;
  bool exact = length >= 6 && ReadPlaced(f, 2, buf, static_cast<std::uint16_t>(length)) == support::kOk &&
               ParseHeader(f, buf, length, status);
  if (!exact) {
    std::int32_t fileLength = support::FileLength(f->handle);
    std::int32_t n = std::min<std::int32_t>(fileLength - 2, kMaxBlock);
    if (n < 6 || ReadPlaced(f, 2, buf, static_cast<std::uint16_t>(n)) != support::kOk) return false;
    length = BlockLength(buf, static_cast<std::uint32_t>(n));
    if (!ParseHeader(f, buf, length, status)) return false;
  }
  lists::Delete(f->structure, 1, 1);
  lists::NewList(f->index);
  f->dataStart = static_cast<std::int32_t>(2 + length);
  if (status == kStatusOpen || !exact) {
    damaged = true;
    IndexDamaged(f);
  }
  return true;
}

// Appends the entries in bytes[0..size) to f's index one by one; FALSE when memory ran out.
bool InsertEntries(RecordFile f, const std::uint8_t* bytes, std::uint16_t size) {
  for (std::uint16_t at = 0; at < size; at += kIndexEntrySize) {
    lists::InsertBlock(bytes + at, kIndexEntrySize, kIndexEntryKind, f->index, 0xFFFF);
    if (lists::ListStatus != lists::kListOk) return false;
  }
  return true;
}

// Reads size bytes of index entries from the file into f's index and their unpacked copies
// into entries: into one block of the heap that becomes the elements of a list with one node
// array, joined to the index; one element at a time where memory is short for that. (The
// block is conventional memory, as the nodes are: the elements point into it.) FALSE when the
// read failed or memory ran out.
bool ReadEntries(RecordFile f, std::uint16_t size, std::vector<IndexEntry>& entries) {
  platform::Address block = 0;
  if (storage::DosAvail(size)) storage::DosAlloc(block, size);
  auto* bytes = block != 0 ? platform::PtrAs<std::uint8_t>(block) : RecordScratch();
  const bool read = support::ReadBlock(f->handle, bytes, size) == support::kOk;
  if (read) {
    for (std::uint16_t at = 0; at < size; at += kIndexEntrySize)
      entries.push_back(format::DecodeIndexEntry(bytes + at));
  }
  if (read && block != 0) {
    lists::List part = 0;
    lists::ListFromBlock(block, size, "", "", kIndexEntrySize, kIndexEntryKind, part);
    if (part != 0) {
      lists::Join(part, f->index, 0xFFFF);
      return lists::ListStatus == lists::kListOk;
    }
  }
  // Without a list made of the block, the block is still ours.
  const bool inserted = read && InsertEntries(f, bytes, size);
  if (block != 0) storage::DosDealloc(block, size);
  return inserted;
}

// The index and the trailer; FALSE when they do not check out.
bool ReadIndex(RecordFile& f) {
  std::int32_t fileLength = support::FileLength(f->handle);
  std::uint8_t trailer[format::kTrailerSize] = {};
  if (fileLength < 4 || ReadAt(f, fileLength - 4, trailer, 4) != support::kOk) {
    ShowFileMessage("FRead");
    return false;  // without its data end the file takes no write
  }
  std::int32_t dataEnd = format::DecodeTrailer(trailer);
  if (dataEnd < f->dataStart || dataEnd > fileLength - 6) return false;
  f->dataEnd = dataEnd;
  std::int32_t n = fileLength - dataEnd - 6;
  std::uint8_t marker[2] = {};
  if (ReadAt(f, dataEnd, marker, 2) != support::kOk || marker[0] != kMarkerLead ||
      marker[1] != kEndOfDataTag || n % kIndexEntrySize != 0)
    return false;
  // An index that cannot be held whole would let compaction move records over the ones it
  // lost: it does not check out.
  constexpr std::int32_t kMostEntries = 0xFFFF;
  const bool tooMany = n / kIndexEntrySize > kMostEntries;
  if (tooMany) n = kMostEntries * kIndexEntrySize;
  constexpr std::int32_t kChunk = (0xFFF0 / kIndexEntrySize) * kIndexEntrySize;
  std::vector<IndexEntry> entries;
  entries.reserve(static_cast<std::size_t>(n / kIndexEntrySize));
  for (; n > 0; n -= kChunk) {
    if (!ReadEntries(f, static_cast<std::uint16_t>(std::min(n, kChunk)), entries)) return false;
  }
  if (tooMany) {
    ShowFileMessage("RecLim");
    return false;
  }
  // The cursor stands on the last entry, as after inserting the entries one by one.
  platform::Address addr = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  const std::uint16_t last = lists::ListLength(f->index);
  if (last > 0) lists::GetElmtAddr(f->index, last, addr, size, kind);
  return EntriesCheckOut(entries, f->dataStart, f->dataEnd);
}

// Room for a record block of used bytes and its decoding. The previous record goes first
// when the room is not there while it stays.
bool RoomFor(RecordFile f, std::uint16_t used) {
  const auto need = static_cast<std::uint16_t>(used > 64535 ? 0xFFFF : used + 1000);
  if (storage::DosAvail(need)) return true;
  lists::DisposeList(f->currentRecord);
  return storage::DosAvail(need);
}

// Decoding over the previous record keeps its elements while the new ones are made, so it is
// only done while one free block of the heap could take all the new ones: a block of used
// bytes holds at most one element per 6 bytes, and none takes more than 14 times its bytes
// (a node, a list header and its data, each rounded up to paragraphs). Then the decoding
// never runs out of memory where a new list would not. Virtual storage in expanded memory
// is another pool: there the record goes into a new list.
bool RoomToDecodeOver(std::uint16_t used) {
  const std::uint32_t need = 14u * used + 4096u;
  return !storage::UsesEMS() && need <= 0xFFFF &&
         storage::DosAvail(static_cast<std::uint16_t>(need));
}

// The elements of the record block buf[0..used) in the current record, over the previous
// record's lists or in a new list. A block that parses into complete elements up to its last
// two bytes, and ends with them, is the whole block: the decoding is the check of its
// structure. FALSE when the block does not decode.
bool DecodeRecord(RecordFile f, const std::uint8_t* buf, std::uint16_t used, bool over) {
  if (buf[used - 2] != kMarkerLead || buf[used - 1] != kEndTag) return false;
  if (!over) {
    lists::DisposeList(f->currentRecord);
    lists::NewList(f->currentRecord);
    if (!lists::IsList(f->currentRecord)) return false;
  }
  static std::vector<std::uint8_t> first;
  first.clear();
  return DecodeElements(buf + 4, used - 6u, f->currentRecord, &first) && !first.empty();
}

void FreeDescriptor(RecordFile& f) {
  lists::DisposeList(f->currentRecord);
  lists::DisposeList(f->structure);
  lists::DisposeList(f->index);
  DropIndexArray(f);
  f->magic = 0;
  delete f;
  f = nullptr;
}


bool inUse = false;

// The open of both: toWrite takes the lock before the header is read, since a file that was
// not closed cleanly is repaired (written) at once.
bool Open(RecordFile& f, text::CharsView name, bool toWrite) {
  f = new (std::nothrow) RecordFileDesc;
  if (f == nullptr) {
    ShowFileMessage("Mem");
    return false;
  }
  char path[support::kPathCapacity] = {};
  text::Assign(name, path);
  path[support::kPathCapacity - 1] = 0;
  if (support::OpenSearch(f->handle, path, "path") != support::kOk) {
    FreeDescriptor(f);
    return false;
  }
  f->fileName = text::CharsView(path);
  if (toWrite && !LockForWriting(f)) {
    support::CloseFile(f->handle);
    FreeDescriptor(f);
    return false;
  }
  platform::DosMapFile(f->handle);  // its records are read and written in place
  bool damaged = false;
  if (!ReadHeader(f, damaged)) {
    support::CloseFile(f->handle);
    FreeDescriptor(f);
    return false;
  }
  if (!damaged && !ReadIndex(f)) IndexDamaged(f);
  if (!lists::IsList(f->index)) lists::NewList(f->index);
  lists::DisposeList(f->currentRecord);
  BuildTemplate(f->structure, f->currentRecord);
  return true;
}

}  // namespace

bool OpenRecordFile(RecordFile& f, text::CharsView name) { return Open(f, name, false); }

bool OpenRecordFileToWrite(RecordFile& f, text::CharsView name) {
  ForgetInUse();
  if (!Open(f, name, true)) return false;
  // A name in the index that still sorts but is not its block's (a changed byte) passes the
  // checks of the open; a writer that went on would store that record anew beside its old
  // copy and mark the file clean with both.
  if (!f->damageHandled) CheckRecordHeads(f);
  return true;
}

bool RecordFileInUse() { return inUse; }
void ForgetInUse() { inUse = false; }

bool LockForWriting(RecordFile f) {
  constexpr platform::DosCode kLockViolation = 33;
  const platform::DosCode code = platform::DosLockFile(f->handle);
  if (code == 0) {
    f->locked = true;
    return true;
  }
  if (code != kLockViolation) {
    support::DosErrorReport(code);
    return false;
  }
  inUse = true;
  const std::string host = platform::DosHostName(f->fileName.s);
  std::string text = host + " is being written by another program; it is left as it is";
  support::ReportError(text::CharsView(text.c_str(), text.size() + 1));
  return false;
}

void MakeTemplateCurrent(RecordFile f, const text::Chars<kRecordNameLength>& name) {
  f->held = false;
  lists::DisposeList(f->currentRecord);
  f->replacesUnreadable = false;
  BuildTemplate(f->structure, f->currentRecord);
  f->currentName = name;
}

namespace {

// Makes the record stored under name, in the block of used bytes at position, current; the
// previous record was the file's own list when own.
bool ReadStored(RecordFile& f, const text::Chars<kRecordNameLength>& name, std::int32_t position,
                std::uint16_t used, bool own) {
  // The previous record is decoded over where it is the file's own and the room allows
  // (which leaves room for the block too); otherwise it goes when room is short.
  const bool over = own && RoomToDecodeOver(used);
  if (!over && !RoomFor(f, used)) {
    ShowFileMessage("Mem");
    return false;
  }
  std::uint8_t* buf = RecordScratch();
  if (ReadPlaced(f, position, buf, used) != support::kOk) {
    lists::DisposeList(f->currentRecord);
    return false;
  }
  // The first access of a record checks what its entry claims: a block that does not begin
  // with the record's own head, or whose structure does not end at its last byte, means that
  // the index does not check out.
  IndexEntry entry;
  std::memcpy(entry.name, name.s, name.Len());
  if (!HeadMatches(buf, used, entry.name) || !DecodeRecord(f, buf, used, over)) {
    lists::DisposeList(f->currentRecord);
    if (!BlockMatches(buf, used, entry.name) && IndexDamaged(f)) return GetRecord(f, name);
    return false;
  }
  f->currentName = name;
  return true;
}

// What both readers do before they look for the record: the previous record stays to have
// the new one decoded over it when it is the file's own (own), and goes otherwise; until a
// record is current again no name may answer TRUE at once over the old list.
bool LetGoOfCurrent(RecordFile f) {
  const bool own = lists::IsRootList(f->currentRecord);
  if (!own) lists::DisposeList(f->currentRecord);
  f->held = false;
  f->currentName = text::CharsView("", 1);
  f->replacesUnreadable = false;
  return own;
}

}  // namespace

bool GetRecord(RecordFile& f, text::CharsView recordName) {
  if (!CheckRecordFile(f)) return false;
  text::Chars<kRecordNameLength> name = NormaliseName(recordName);
  // An empty name is no record, even while no record is current (current name "").
  if (name.Len() == 0) return false;
  if (text::Equal(name, f->currentName)) return MakeHeldCurrent(f);
  const bool own = LetGoOfCurrent(f);
  text::Chars<kRecordNameLength + 1> key(name);
  std::int32_t position = 0;
  std::uint16_t used = 0;
  std::uint16_t capacity = 0;
  if (!FindRecord(f, key, position, used, capacity)) {
    MakeTemplateCurrent(f, name);
    return false;
  }
  return ReadStored(f, name, position, used, own);
}

bool GetRecordAt(RecordFile& f, std::uint16_t position) {
  if (!CheckRecordFile(f)) return false;
  if (position == 0 || !lists::IsList(f->index) || position > lists::ListLength(f->index)) return false;
  const IndexEntry e = GetIndexEntry(f, position);
  const text::Chars<kRecordNameLength> name(text::CharsView(e.name, kRecordNameLength));
  if (name.Len() == 0) return false;  // a free entry
  if (text::Equal(name, f->currentName)) return true;
  const bool own = LetGoOfCurrent(f);
  return ReadStored(f, name, e.position, e.used, own);
}

}  // namespace files
