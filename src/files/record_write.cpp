// The record file writer: creating a file, filling and writing records, deleting, flushing
// and closing.
//
// Every change keeps the records already stored readable when the run stops at any write:
// the file is marked "G" before its first changed byte; a record block goes out in one write
// together with its zero fill and with "G" at its offset 8, which becomes "O" only once all
// of it is on disk; a record that moves keeps its old copy live until the new one is.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "files/record_check.h"
#include "files/record_codec.h"
#include "files/record_index.h"
#include "files/record_io.h"
#include "platform/dos_files.h"
#include "screen/messages.h"
#include "support/error_report.h"
#include "support/paths.h"
#include "text/strings.h"

namespace files {
namespace {

constexpr char kStructureWord[] = "STRUCTURE";
constexpr std::uint8_t kEndOfData[2] = {kMarkerLead, kEndOfDataTag};

void ShowNdxDam(RecordFile&) { ShowFileMessage("NdxDam"); }
void ShowByName(text::CharsView name) { screen::ShowMessage(name); }

int CompareNames(text::CharsView a, text::CharsView b) {
  return text::Compare(text::CharsView(a.data, std::min<std::size_t>(a.cap, kRecordNameLength)),
                       text::CharsView(b.data, std::min<std::size_t>(b.cap, kRecordNameLength)));
}

void PutLittle32(std::uint8_t* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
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

// Turns the entry at pos into free space kept at the start of the free entries.
void FreeEntry(RecordFile f, std::uint16_t pos, const IndexEntry& old) {
  DeleteIndexEntry(f, pos);
  InsertIndexEntry(f, FirstFreeEntry(f), Entry("", old.position, 0, old.capacity));
}

bool PutValue(RecordFile& f, text::CharsView recordName, text::CharsView path, std::int16_t kind,
              const void* value, std::uint16_t size) {
  if (!CheckRecordFile(f)) return false;
  text::Chars<kRecordNameLength> name = NormaliseName(recordName);
  if (name.Len() == 0) return false;
  if (!GetRecord(f, name)) {
    // A record that is stored but could not be read may be replaced as a whole, never filled
    // field by field from a blank one; its new copy goes elsewhere (WriteRecord).
    text::Chars<kRecordNameLength + 1> key(name);
    std::int32_t position = 0;
    std::uint16_t used = 0;
    std::uint16_t capacity = 0;
    if (FindRecord(f, key, position, used, capacity)) f->replacesUnreadable = true;
    if (!lists::IsList(f->currentRecord)) {
      BuildTemplate(f->structure, f->currentRecord);
      f->currentName = name;
    }
  }
  lists::List target = 0;
  std::uint16_t pos = 0;
  if (!ResolvePath(f->structure, f->currentRecord, path, target, pos)) return false;
  if (pos > 0) {
    if (f->replacesUnreadable) return false;
    lists::ReplaceBlock(value, size, kind, target, pos);
    return lists::ListStatus <= lists::kListShorter;
  }
  lists::List whole = 0;
  if (kind == lists::kSubList) {
    if (size != 4) return false;
    std::memcpy(&whole, value, 4);
    if (!lists::IsList(whole)) return false;
  } else {
    lists::NewList(whole);
    lists::InsertBlock(value, size, kind, whole, 1);
    if (lists::ListStatus != lists::kListOk) {
      lists::DisposeList(whole);
      return false;
    }
  }
  if (lists::ListLength(whole) + 1 < lists::ListLength(f->currentRecord)) {
    if (kind != lists::kSubList) lists::DisposeList(whole);
    return false;
  }
  if (whole != f->currentRecord) lists::DisposeList(f->currentRecord);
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
  support::ResultCode code = support::CreateFile(f->handle, f->fileName);
  if (code != support::kOk) {
    support::DosErrorReport(code);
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
  } else {
    EncodeBlock(f->structure, buf + 2, kStatusOpen, kStructureWord);
    buf[0] = static_cast<std::uint8_t>(length & 0xFF);
    buf[1] = static_cast<std::uint8_t>(length >> 8);
    f->dataEnd = static_cast<std::int32_t>(length + 2);
    f->dataStart = f->dataEnd;
    std::memcpy(buf + f->dataEnd, kEndOfData, 2);
    PutLittle32(buf + f->dataEnd + 2, f->dataEnd);
    if (!WriteAt(f, 0, buf, length + 8)) {
      // A file without its header cannot be opened again: records written to it would be
      // lost while the writes reported success.
      ShowFileMessage("StructCreate");
      support::CloseFile(f->handle);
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
  if (name.Len() == 0 || !text::Equal(name, f->currentName) || !lists::IsList(f->currentRecord))
    return false;
  std::uint32_t length =
      EncodedLength(f->currentRecord, static_cast<std::int32_t>(EscapedLength(name.s, name.Len())));
  if (length > kMaxBlock) {
    std::string message(name.s, name.Len());
    message += ": record too long to be stored";
    support::ReportError(text::CharsView(message.c_str(), message.size() + 1));
    return false;
  }
  auto n = static_cast<std::uint16_t>(length);
  text::Chars<kRecordNameLength + 1> key(name);
  std::int32_t position = 0;
  std::uint16_t used = 0;
  std::uint16_t capacity = 0;
  bool found = FindRecord(f, key, position, used, capacity);
  std::uint16_t entryPos = lists::CurrentIndex(f->index);

  std::uint8_t* buf = RecordScratch();
  EncodeBlock(f->currentRecord, buf, kStatusOpen, name);
  if (!MarkModified(f)) return false;

  // The index changes only once the file holds the new block, so that a failed write leaves
  // an index that still describes the file.
  const std::uint8_t live = kStatusClean;
  const std::uint8_t dead = kStatusOpen;
  // In place only over a copy that was read and checked: an unreadable one may not be what
  // its entry claims.
  if (found && n <= capacity && !f->replacesUnreadable) {
    std::memset(buf + n, 0, capacity - n);
    if (!WriteAt(f, position, buf, capacity) ||
        !WriteAt(f, position + kRecordStatusOffset, &live, 1)) {
      // The old copy may be overwritten in part: its space is free from now on.
      FreeEntry(f, entryPos, Entry(name, position, used, capacity));
      return false;
    }
    ReplaceIndexEntry(f, entryPos, Entry(name, position, n, n));
  } else {
    std::int32_t at = f->dataEnd;
    std::uint16_t reserved = n;
    std::uint16_t freeAt = 0;
    for (std::uint16_t i = lists::ListLength(f->index); i >= 1; --i) {
      IndexEntry e = GetIndexEntry(f, i);
      if (e.name[0] != 0) break;
      if (e.capacity >= n) {
        at = e.position;
        reserved = e.capacity;
        freeAt = i;
        break;
      }
    }
    bool atEnd = freeAt == 0;
    std::uint32_t out = reserved;
    std::memset(buf + n, 0, reserved - n);
    if (atEnd) {
      std::memcpy(buf + n, kEndOfData, 2);
      out = n + 2u;
    }
    if (!WriteAt(f, at, buf, out) || !WriteAt(f, at + kRecordStatusOffset, &live, 1)) return false;
    if (atEnd) f->dataEnd += n;
    if (freeAt != 0) DeleteIndexEntry(f, freeAt);
    if (found) {
      FindRecord(f, key, position, used, capacity);
      FreeEntry(f, lists::CurrentIndex(f->index), Entry(name, position, used, capacity));
    }
    std::int32_t oldPosition = position;
    std::uint16_t oldUsed = used;
    if (FindRecord(f, key, position, used, capacity)) return false;
    std::uint16_t count = lists::ListLength(f->index);
    InsertIndexEntry(f, capacity, Entry(name, at, n, reserved));
    if (lists::ListLength(f->index) == count) {  // no memory for the entry: the repair finds it
      f->failed = true;
      return false;
    }
    // The old copy is marked dead; one that could not be read only when it begins as the
    // record's block, so that no byte goes into what may be another record's.
    IndexEntry named = Entry(name, oldPosition, oldUsed, 0);
    std::uint8_t head[kMaxRecordHead + 2];
    bool mark = found;
    if (found && f->replacesUnreadable) {
      auto headLength = static_cast<std::uint16_t>(std::min<std::uint32_t>(oldUsed, sizeof head));
      mark = ReadPlaced(f, oldPosition, head, headLength) == support::kOk &&
             HeadMatches(head, headLength, named.name);
    }
    if (mark && !WriteAt(f, oldPosition + kRecordStatusOffset, &dead, 1)) return false;
  }
  lists::DisposeList(f->currentRecord);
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
  if (text::Equal(name, f->currentName)) {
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
  std::size_t n = text::Length(text::CharsView(name.data, std::min<std::size_t>(name.cap, 255)));
  // A name without blanks and tabs is its own normal form.
  bool plain = true;
  for (std::size_t i = 0; i < n && plain; ++i) plain = name.data[i] != ' ' && name.data[i] != '\t';
  if (plain) return text::Chars<kRecordNameLength>(text::CharsView(name.data, n));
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
  std::uint16_t n = lists::ListLength(f->index);
  std::int32_t at = f->dataEnd;
  std::memcpy(buf, kEndOfData, 2);
  std::uint32_t fill = 2;
  bool indexOk = true;
  for (std::uint16_t i = 1; i <= n; ++i) {
    std::int16_t kind = 0;
    lists::GetElmt(f->index, i, buf + fill, kIndexEntrySize, kind);
    fill += kIndexEntrySize;
    if (fill + kIndexEntrySize > kChunk || i == n) {
      if (indexOk && !WriteAt(f, at, buf, fill)) indexOk = false;
      at += static_cast<std::int32_t>(fill);
      fill = 0;
    }
  }
  if (fill > 0 && indexOk && !WriteAt(f, at, buf, fill)) indexOk = false;
  if (fill > 0) at += static_cast<std::int32_t>(fill);
  if (!indexOk) ShowFileMessage("NdxWrt");
  PutLittle32(buf, f->dataEnd);
  bool ok = indexOk && WriteAt(f, at, buf, 4);
  if (ok) {
    support::SeekFile(f->handle, support::kFromStart, at + 4);
    support::TruncateHere(f->handle);
  }
  else f->failed = true;
  return ok;
}

}  // namespace files
