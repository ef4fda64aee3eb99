// Memory mappings of open files, for the DOS file services: a positioned read or write on a
// mapped descriptor is a copy from or into the mapping, with no system call.
//
// A mapping of a file opened for writing reaches far past the file's end. The file is
// lengthened with zeros ahead of the writes, in steps, so that every byte a write copies lies
// inside the host's file (where the mapping may be touched) and on blocks the file system has
// already granted (a full disk is met by a write call, never by a fault in the mapping). The
// length the DOS services answer, the logical length, is therefore kept apart from the host's;
// Settle makes the two one again, which the services do before a sequential write, a commit,
// anything else that works with the host's length, and at close; a sequential read only stops
// at the logical end. A run that is killed leaves zeros behind the
// logical end, and nothing else: every copy that finished is in the file.
#pragma once

#include <cstdint>

namespace platform {

struct FileMapping {
  char* base = nullptr;
  std::uint64_t reserved = 0;  // bytes of address space held from base
  std::int64_t hostLength = 0;  // the host file's length: the bytes of the mapping that may be touched
  std::int64_t length = 0;      // the file's length as the DOS services answer it
  std::int64_t sentToDisk = 0;  // the bytes before this have been handed to the host's writeback
  bool writable = false;
};

// Maps descriptor fd, a regular file; false (and nothing changed) when it cannot be mapped.
// Mapping a mapped descriptor again does nothing.
bool MapDescriptor(int fd);
// The mapping of fd, or null.
FileMapping* MappingOf(int fd);
// Makes the host's length the logical one; 0 or the errno of the failure.
int Settle(int fd, FileMapping& m);
// Settles and drops the mapping; after a bus error (settle = false) it is only dropped, since
// the file is no longer what the mapping was made of.
void Unmap(int fd, bool settle = true);

// Copies up to n bytes at offset out of the file: got := the bytes read (fewer at the logical
// end). False when the mapping cannot serve the read (bytes the host file does not hold, a bus
// error): the caller reads through the host then.
bool MappedRead(int fd, FileMapping& m, std::int64_t offset, void* buffer, std::uint16_t n,
                std::uint16_t& got);
// Asks the processor to fetch the bytes [offset, offset + n) of the mapping ahead of a read;
// only bytes the host file holds are asked for, and nothing faults or is copied.
void PrefetchMapped(const FileMapping& m, std::int64_t offset, std::uint16_t n);
// Copies n bytes into the file at offset, lengthening it first where needed. False when the
// mapping cannot take the write (no room to lengthen the file, a bus error): the caller writes
// through the host then, and reports what that write did with NoteHostWrite.
bool MappedWrite(int fd, FileMapping& m, std::int64_t offset, const void* buffer, std::uint16_t n);
// A write of n bytes at offset that went through the host on a mapped descriptor.
void NoteHostWrite(FileMapping& m, std::int64_t offset, std::uint16_t n);

}  // namespace platform
