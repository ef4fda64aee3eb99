// Helpers shared by the record file's writer, reader, repair and compaction: positioned reads
// and writes that notice every failure, the modified mark, and record-name normalisation.
#pragma once

#include <cstdint>

#include "files/record_file.h"

namespace files {

// Shows a message by name through the installed hook.
inline void ShowFileMessage(text::CharsView name) { RecordMessage(name); }

// TRUE while NameCompare is the byte-wise comparison it starts as.
bool NamesCompareByteWise();

// A record name with the blank compression applied, cut to 20 characters.
text::Chars<kRecordNameLength> NormaliseName(text::CharsView name);

// Writes n bytes at pos. A failure (the DOS code is reported; a short write the file layer
// has reported already) marks f as failed, so that it stays "G" on disk, and answers FALSE.
bool WriteAt(RecordFile f, std::int32_t pos, const void* buffer, std::uint32_t n);
// Reads n bytes at pos; the result code of the read.
support::ResultCode ReadAt(RecordFile f, std::int32_t pos, void* buffer, std::uint16_t n);
// The same in one call that leaves the file pointer where it was: for reads whose position
// nothing after them relies on.
support::ResultCode ReadPlaced(RecordFile f, std::int32_t pos, void* buffer, std::uint16_t n);

// Takes the host's lock of f's file against other writers (f->locked then). A file that
// another program holds is reported by name and RecordFileInUse answers TRUE; FALSE for it and
// for any other failure, which is reported as its DOS code.
bool LockForWriting(RecordFile f);
// RecordFileInUse answers FALSE until the next lock is refused.
void ForgetInUse();

// Makes a blank record current under name, built from the structure: what a record the file
// does not hold starts as.
void MakeTemplateCurrent(RecordFile f, const text::Chars<kRecordNameLength>& name);

// TRUE while the current record is a value waiting in f->heldBlock (see RecordFileDesc).
bool HoldsValue(RecordFile f);
// Makes a value waiting there the current record's list: FALSE when memory ran out.
bool MakeHeldCurrent(RecordFile f);

// Writes "G" at offset 10 unless the file is already marked. FALSE when that write failed.
bool MarkModified(RecordFile f);

// Writes the end-of-data marker, the index and the trailer at f's data end and ends the file
// there, with everything made durable; FALSE when any of it failed.
bool WriteIndexAndTrailer(RecordFile f);

// One block of scratch memory for a record and its zero fill (or a chunk of index entries).
std::uint8_t* RecordScratch();
inline constexpr std::uint32_t kScratchSize = 65536 + 16;

}  // namespace files
