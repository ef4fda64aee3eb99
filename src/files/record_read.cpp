// The record file reader: opening a file with its header and index checks, and reading a
// record into the file's current record.
#include <algorithm>
#include <cstring>
#include <vector>
#include <new>

#include "files/record_codec.h"
#include "files/record_index.h"
#include "files/record_io.h"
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

// The status element and the structure definition. damaged is set when the header's status
// called for the file-damage handler.
bool ReadHeader(RecordFile& f, bool& damaged) {
  std::uint8_t lengthBytes[2] = {};
  if (ReadAt(f, 0, lengthBytes, 2) != support::kOk) return false;
  std::uint16_t length = static_cast<std::uint16_t>(lengthBytes[0] | (lengthBytes[1] << 8));
  if (length < 6) return false;
  std::uint8_t* buf = RecordScratch();
  if (ReadAt(f, 2, buf, length) != support::kOk) return false;
  lists::NewList(f->structure);
  if (!lists::IsList(f->structure)) {
    ShowFileMessage("Mem");
    return false;
  }
  DecodeElements(buf + 4, length - 6u, f->structure);
  if (lists::ListLength(f->structure) == 0) return false;
  char status[12] = {};
  std::int16_t kind = 0;
  FirstBytes(f->structure, status, sizeof status - 1, kind);
  if (kind != lists::kString || std::strcmp(status + 1, kStructureWord) != 0) return false;
  lists::Delete(f->structure, 1, 1);
  lists::NewList(f->index);
  if (status[0] == kStatusOpen) {
    damaged = true;
    FileDamage(f);
  }
  return true;
}

void ReadIndex(RecordFile& f) {
  std::int32_t fileLength = support::FileLength(f->handle);
  std::uint8_t trailer[4] = {};
  if (fileLength < 4 || ReadAt(f, fileLength - 4, trailer, 4) != support::kOk) {
    ShowFileMessage("FRead");
    return;
  }
  std::int32_t dataEnd = static_cast<std::int32_t>(
      trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (static_cast<std::uint32_t>(trailer[3]) << 24));
  if (dataEnd < 0 || dataEnd > fileLength - 6) {
    FileDamage(f);
    return;
  }
  f->dataEnd = dataEnd;
  std::int32_t n = fileLength - dataEnd - 6;
  if (n == 0) return;
  std::uint8_t marker[2] = {};
  if (ReadAt(f, dataEnd, marker, 2) != support::kOk || marker[0] != kMarkerLead ||
      marker[1] != kEndOfDataTag || n % kIndexEntrySize != 0) {
    FileDamage(f);
    return;
  }
  constexpr std::int32_t kChunk = (0xFFF0 / kIndexEntrySize) * kIndexEntrySize;
  std::uint8_t* buf = RecordScratch();
  std::uint32_t entries = 0;
  bool limitShown = false;
  while (n > 0) {
    std::int32_t part = n < kChunk ? n : kChunk;
    if (support::ReadBlock(f->handle, buf, static_cast<std::uint16_t>(part)) != support::kOk) {
      FileDamage(f);
      return;
    }
    for (std::int32_t at = 0; at < part; at += kIndexEntrySize) {
      if (entries == 0xFFFF) {
        if (!limitShown) ShowFileMessage("RecLim");
        limitShown = true;
        break;
      }
      lists::InsertBlock(buf + at, kIndexEntrySize, kIndexEntryKind, f->index, 0xFFFF);
      if (lists::ListStatus != lists::kListOk) return;
      ++entries;
    }
    n -= part;
  }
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

}  // namespace

bool OpenRecordFile(RecordFile& f, text::CharsView name) {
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
  bool damaged = false;
  if (!ReadHeader(f, damaged)) {
    support::CloseFile(f->handle);
    FreeDescriptor(f);
    return false;
  }
  if (!damaged) ReadIndex(f);
  if (!lists::IsList(f->index)) lists::NewList(f->index);
  lists::DisposeList(f->currentRecord);
  BuildTemplate(f->structure, f->currentRecord);
  return true;
}

bool GetRecord(RecordFile& f, text::CharsView recordName) {
  if (!CheckRecordFile(f)) return false;
  text::Chars<kRecordNameLength> name = NormaliseName(recordName);
  // An empty name is no record, even while no record is current (current name "").
  if (name.Len() == 0) return false;
  if (text::Equal(name, f->currentName)) return true;
  lists::DisposeList(f->currentRecord);
  // Until a record is current again no name may answer TRUE at once over the disposed list.
  f->currentName = text::CharsView("", 1);
  text::Chars<kRecordNameLength + 1> key(name);
  std::int32_t position = 0;
  std::uint16_t used = 0;
  std::uint16_t capacity = 0;
  if (!FindRecord(f, key, position, used, capacity)) {
    BuildTemplate(f->structure, f->currentRecord);
    f->currentName = name;
    return false;
  }
  if (!storage::DosAvail(static_cast<std::uint16_t>(used > 64535 ? 0xFFFF : used + 1000))) {
    ShowFileMessage("Mem");
    return false;
  }
  std::uint8_t* buf = RecordScratch();
  if (used < 6 || ReadPlaced(f, position, buf, used) != support::kOk) return false;
  f->currentName = name;
  lists::NewList(f->currentRecord);
  static std::vector<std::uint8_t> first;
  first.clear();
  if (!DecodeElements(buf + 4, used - 6u, f->currentRecord, &first)) return false;
  if (first.empty() && lists::ListLength(f->currentRecord) == 0) {
    lists::DisposeList(f->currentRecord);
    BuildTemplate(f->structure, f->currentRecord);
    return true;
  }
  // The first element: the status character and the name as stored.
  first.resize(std::max<std::size_t>(first.size(), 1));
  std::size_t nameLength = std::min<std::size_t>(first.size() - 1, kRecordNameLength + 1);
  char stored[kRecordNameLength + 2] = {};
  std::memcpy(stored, first.data() + 1, nameLength);
  text::Chars<kRecordNameLength> storedName{text::CharsView(stored, kRecordNameLength + 1)};
  return text::Equal(storedName, name) && first[0] != kStatusOpen;
}

}  // namespace files
