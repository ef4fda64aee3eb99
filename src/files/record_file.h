// Record files: keyed files of named records, each record a GenList stored in the element
// notation, found through an index of 28-byte entries sorted by name. docs/record-file.md
// gives the format to the byte.
//
// A RecordFile is a pointer to an open file's descriptor; CloseRecordFile sets it to null.
// Every operation first checks the descriptor (CheckRecordFile). Fixed conditions are shown by
// message name through RecordMessage; texts that carry data go to support::ReportError.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "format/index_entry_record.h"
#include "lists/gen_list.h"
#include "platform/memory.h"
#include "support/file_ops.h"
#include "text/chars.h"

namespace files {

inline constexpr std::uint16_t kRecordFileMagic = 0xB416;
inline constexpr std::uint16_t kRecordNameLength = 20;
inline constexpr std::int16_t kIndexEntryKind = -3;
inline constexpr std::uint16_t kIndexEntrySize = 28;
// An index holds at most this many entries: its positions are 16-bit.
inline constexpr std::uint16_t kMostIndexEntries = 0xFFFF;

class IndexArray;  // the index's node array, kept beside the list for O(log n) searches

struct RecordFileDesc {
  text::Chars<76> fileName;
  support::FileHandle handle = 0;
  std::uint16_t magic = kRecordFileMagic;
  std::int32_t dataEnd = 0;
  bool dirty = false;
  text::Chars<kRecordNameLength> currentName;  // "" when no record is current
  lists::List index = 0;          // kind -3 entries of 28 bytes, names descending
  // Values of the current record, without its name element; 0 while they are held (below).
  lists::List currentRecord = 0;
  lists::List structure = 0;      // the structure definition, without the status element
  // The reader copies a record's elements into the current record, so no block of the file's
  // bytes stays behind: these stay 0.
  platform::Address recordBlock = 0;
  std::uint16_t recordBlockSize = 0;
  // A write failed since the file was last flushed: the file stays marked "G" on disk, so
  // that the next open rebuilds its index from the records.
  bool failed = false;
  // Offset of the data area: 2 plus the header block's length.
  std::int32_t dataStart = 0;
  // The file-damage handler ran since the file was opened: an index that still does not check
  // out is not handed to it again.
  bool damageHandled = false;
  // The current record replaces a stored copy that could not be read: the new copy goes
  // elsewhere, never over the old one.
  bool replacesUnreadable = false;
  IndexArray* fast = nullptr;
  // A whole record of one value (no sub-list) given for a name the file does not hold, in a
  // file without a structure: the record's block made of the value's bytes (a string's up to
  // its 0 byte, and that byte), status "G", waits here in heldLength bytes of heldBlock, with
  // currentRecord 0, until WriteRecord writes it as it is, or GetRecord makes the value the
  // current record's one element. Each buffer has the room of the scratch block, and a new
  // value is made in spareBlock, so that one that cannot be stored leaves the held one. The
  // value is currentName's: whatever makes another record current lets go of it first.
  bool held = false;
  std::unique_ptr<std::uint8_t[]> heldBlock;
  std::unique_ptr<std::uint8_t[]> spareBlock;
  std::uint16_t heldLength = 0;
  // The file was opened or created to be written and holds the host's lock against any other
  // program writing it; closing the handle gives the lock up.
  bool locked = false;
};
using RecordFile = RecordFileDesc*;

// One index entry as held in the 28 bytes of an index element (format/index_entry_record.h
// encodes and decodes it).
using IndexEntry = format::IndexEntryRecord;
static_assert(kIndexEntrySize == format::index_entry::kSize &&
              kRecordNameLength == format::index_entry::kNameLength);

// Writer.
void CreateRecordFile(RecordFile& f, text::CharsView name, text::CharsView definition);
bool PutField(RecordFile& f, text::CharsView recordName, text::CharsView path, std::int16_t kind,
              const void* value, std::uint16_t size);
bool PutFieldBlock(RecordFile& f, text::CharsView recordName, text::CharsView path,
                   std::int16_t kind, platform::Address address, std::uint16_t size);
bool WriteRecord(RecordFile& f, text::CharsView recordName);
bool DeleteRecord(RecordFile& f, text::CharsView recordName);
void FlushRecordFile(RecordFile f);
void CloseRecordFile(RecordFile& f);
// Shows "BadNdx" and answers FALSE when f is null or not a valid descriptor.
bool CheckRecordFile(RecordFile f);

// Reader.
bool OpenRecordFile(RecordFile& f, text::CharsView name);
// On success name receives the name as stored; on failure capacity receives the 1-based index
// position at which an entry of that name would be inserted. The index's cursor is left on the
// last entry compared.
bool FindRecord(RecordFile f, text::CharsRef name, std::int32_t& position, std::uint16_t& used,
                std::uint16_t& capacity);
bool GetRecord(RecordFile& f, text::CharsView name);
// The record of the index entry at 1-based position made current, as GetRecord makes it
// current by name but without the search: going through a file in index order is a run of
// positions from 1 up to FirstFreeEntry. FALSE for a position past the index or of a free
// entry (the current record is left as it was then), and when the record cannot be read.
bool GetRecordAt(RecordFile& f, std::uint16_t position);
// Opens a file to be written: as OpenRecordFile, but the file is first locked against every
// other program that opens it to be written (readers are not kept out), and every record
// block is checked to begin as its entry claims before anything is written, as a reader
// checks it at its first access: a file that does not check out goes to the file-damage
// handler at once, so that no write builds on an index that does not describe the file. A
// file that another program writes is reported by name and not opened (FALSE; then
// RecordFileInUse answers TRUE). CreateRecordFile locks the same way.
bool OpenRecordFileToWrite(RecordFile& f, text::CharsView name);
// The last OpenRecordFileToWrite or CreateRecordFile found the file written by another program.
bool RecordFileInUse();
// Every named entry's block begins with the record signature, "O" and the entry's own name;
// otherwise the index goes to the file-damage handler (once per open file). TRUE when the
// index checked out as it was.
bool CheckRecordHeads(RecordFile& f);

// The file-damage handler, called when a file's header says it was not closed cleanly or its
// index does not check out. Its initial value shows "NdxDam"; the repair installs itself.
using FileDamageProc = void (*)(RecordFile& f);
extern FileDamageProc FileDamage;

// How a message is shown by name. InitRecordFile writes the name to standard error; start-up
// then installs the message repertoire's box.
using RecordMessageProc = void (*)(text::CharsView name);
extern RecordMessageProc RecordMessage;

// The record-name comparison (byte-wise on the first 20 characters; -1, 0, 1).
using NameCompareProc = int (*)(text::CharsView a, text::CharsView b);
extern NameCompareProc NameCompare;

// Resets the hooks above to their start-up values.
void InitRecordFile();

}  // namespace files
