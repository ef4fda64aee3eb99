// DOS file services of the emulated PC, carried out on the host's files.
//
// A DOS handle is the host's file descriptor; 0, 1 and 2 are the standard streams, routed
// through the console. Only descriptors that these services opened count as handles: any other
// (the program's own terminal or memory files, a handle already closed) answers 6. Names are written as DOS programs write them: `\` separates directories
// like `/`, a drive prefix "X:" is accepted and ignored, and a component that does not exist
// under its exact name is matched without regard to case (MENUS.DSP opens menus.dsp). A file
// that is created anew gets the name exactly as given.
//
// Every service answers a DOS result code: 0 for success, otherwise the DOS error number that
// the host's error maps onto (ENOENT 2, ENOTDIR 3, EMFILE 4, EACCES/EPERM 5, EBADF 6,
// ENOMEM 8, ...). A full disk is not an error: the write reports fewer bytes than asked.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using DosHandle = std::uint16_t;
using DosCode = std::uint8_t;

// The host's path of a DOS name as the services below resolve it (drive dropped, backslashes made
// slashes, each component matched without regard to case where it does not exist as written), so
// that messages can name the file as the host knows it.
std::string DosHostName(const char* name);

// Function 43h (get attributes): attributes := kDirectoryAttribute for a directory, with
// kReadOnlyAttribute when no one may write it (as a file created read-only); 2 or 3 (and 0)
// when the name, or the directory it would be in, is not there.
inline constexpr std::uint8_t kReadOnlyAttribute = 0x01;
inline constexpr std::uint8_t kDirectoryAttribute = 0x10;
DosCode DosGetAttributes(const char* name, std::uint8_t& attributes);

// Function 3Ch: creates or truncates. attribute bit 0 makes the new file read-only.
DosCode DosCreate(const char* name, std::uint8_t attribute, DosHandle& h);
// Function 3Dh: the low three bits of mode choose read (0), write (1) or both (2). A file that
// may only be read is opened for reading when both were asked, so that read-only sources
// still open; a write on it then answers 5.
DosCode DosOpen(const char* name, std::uint8_t mode, DosHandle& h);
// Function 3Eh.
DosCode DosClose(DosHandle h);
// Function 41h: removes the file of that name.
DosCode DosDelete(const char* name);
// Function 3Fh: got := the number of bytes read (0 at the end of the file). Of the standard
// streams only handle 0 can be read; a handle opened for writing only answers 5.
DosCode DosRead(DosHandle h, void* buffer, std::uint16_t n, std::uint16_t& got);
// Function 3Fh at a given offset (a seek and a read in one call, for files only): the file
// pointer stays where it was, and nothing is traced or counted, as for any read. A negative
// offset answers 25; the standard streams answer 1.
DosCode DosReadAt(DosHandle h, std::int32_t offset, void* buffer, std::uint16_t n,
                  std::uint16_t& got);
// Asks that the n bytes at offset be fetched ahead of a DosReadAt of them, where h is mapped
// (DosMapFile); otherwise, and for any handle that is not a mapped file, it does nothing.
// Nothing is read, counted, traced or faulted, and no byte outside the file is touched.
void DosPrefetchAt(DosHandle h, std::int32_t offset, std::uint16_t n);
// Function 40h: written := the number of bytes written. A write of zero bytes makes the
// current position the end of the file, as DOS does.
DosCode DosWrite(DosHandle h, const void* buffer, std::uint16_t n, std::uint16_t& written);
// Function 40h at a given offset (a seek and a write in one call, for files only): the file
// pointer stays where it was. Counted, traced and faulted as a write of DosWrite (the trace
// holds no seek for it). A negative offset answers 25, n = 0 does nothing, the standard
// streams answer 1.
DosCode DosWriteAt(DosHandle h, std::int32_t offset, const void* buffer, std::uint16_t n,
                   std::uint16_t& written);
// Function 42h: mode 0 from the start, 1 from the current position, 2 from the end;
// newPosition := the resulting offset. A position before the start or beyond 2 GiB answers 25
// and leaves the pointer where it was.
DosCode DosSeek(DosHandle h, std::uint8_t mode, std::int32_t offset, std::int32_t& newPosition);
// Function 45h.
DosCode DosDuplicate(DosHandle h, DosHandle& h2);
// Makes the data and the directory entry of h durable (the host's fsync). The standard
// streams, and handles on things that cannot be synced, succeed without doing anything.
DosCode DosCommit(DosHandle h);

// Function 5Ch for the whole file, carried out with the host's advisory lock of the file
// (flock), which one open of the file at a time may hold, in this program or another: 0 once
// h holds it, 33 (lock violation) while another open holds it, 6 for a handle that is not
// open. The lock goes when h is closed or unlocked; it keeps no one from reading the file.
DosCode DosLockFile(DosHandle h);
DosCode DosUnlockFile(DosHandle h);

// A new file beside name (in the directory where name is, or would be), to be written in full
// and then renamed over name with DosRename: a file is never seen half written. Through a
// symbolic link it stands beside the file linked to. It gets name's permissions when name
// exists, else the usual ones; a name that may not be written (or is a directory) answers 5 as
// DosCreate would. tempName := its host path. A name that is there but no regular file (a
// device, a pipe) is opened to be written as it is instead, and tempName is empty: nothing is
// to be renamed. Counted, traced and faulted as a create.
DosCode DosCreateBeside(const char* name, DosHandle& h, std::string& tempName);
// Function 56h, as the host renames: an existing `to` is replaced by `from` in one step (through
// a symbolic link, the file linked to), and the directory is made durable.
DosCode DosRename(const char* from, const char* to);

// Asks that the positioned reads and writes on h (DosReadAt, DosWriteAt) be copies to and from
// a memory mapping of the file instead of system calls; they answer, count and trace exactly as
// before. A handle that cannot be mapped (no regular file, opened for writing only, no address
// space left) goes on as before. 0, or 6 for a handle that is not open.
DosCode DosMapFile(DosHandle h);

// Function 19h: the current drive, 0 for A. Always C (2).
std::uint8_t DosCurrentDrive();
// Function 47h: the current directory of a drive (0 default, 1 A, 2 B, ...), without drive and
// leading backslash, with `\` as separator ("" for the root), cut to fit capacity bytes with
// its 0 byte. Any drive letter answers the host's current directory; drive numbers beyond Z
// answer 15.
DosCode DosGetCurrentDir(std::uint8_t drive, char* directory, std::uint32_t capacity);

// The DOS code for a host errno value.
DosCode DosCodeFromErrno(int error);

// Clears the test trace and fault plan.
void InitDosFiles();

}  // namespace platform
