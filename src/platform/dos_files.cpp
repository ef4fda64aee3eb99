// DOS file services on the host: names, handles, error codes, and the test instruments.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_files_faults.h"
#include "platform/file_mapping.h"
#include "platform/process.h"

namespace platform {

namespace {

// DOS codes the services answer beyond the table of errno values.
constexpr DosCode kInvalidFunction = 1;
constexpr DosCode kPathNotFound = 3;
constexpr DosCode kAccessDenied = 5;
constexpr DosCode kInvalidHandle = 6;
constexpr DosCode kInvalidAccessCode = 12;
constexpr DosCode kInvalidDrive = 15;
constexpr DosCode kSeekError = 25;

bool IsConsole(DosHandle h) { return IsConsoleHandle(h); }

// The handles this layer handed out. The program holds descriptors of its own (the terminal,
// the memory files); a handle that was never opened here, or was closed, answers "Invalid
// handle" rather than reading, writing, moving or closing one of those behind its owner's back.
std::vector<bool> granted;

void Grant(int fd) {
  if (static_cast<std::size_t>(fd) >= granted.size()) granted.resize(static_cast<std::size_t>(fd) + 1);
  granted[static_cast<std::size_t>(fd)] = true;
}

bool Granted(DosHandle h) { return h < granted.size() && granted[h]; }

// ---- Names -------------------------------------------------------------------------------

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != 0 && i < b.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return a[i] == 0 && i == b.size();
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The host path for a DOS name: the drive prefix dropped, backslashes made slashes, and each
// component that does not exist as written replaced by the first entry of its directory that
// matches it without regard to case. Components with no match are kept as written, so that a
// file created under a new name gets the name as given.
std::string HostPath(const char* name) {
  std::string dos(name);
  if (dos.size() >= 2 && dos[1] == ':' &&
      ((dos[0] >= 'A' && dos[0] <= 'Z') || (dos[0] >= 'a' && dos[0] <= 'z'))) {
    dos.erase(0, 2);
  }
  for (char& c : dos) {
    if (c == '\\') c = '/';
  }
  std::string path;
  std::size_t i = 0;
  if (!dos.empty() && dos[0] == '/') {
    path = "/";
    i = 1;
  }
  bool searching = true;  // once a component is missing, nothing below it can exist
  while (i <= dos.size()) {
    std::size_t j = dos.find('/', i);
    if (j == std::string::npos) j = dos.size();
    std::string part = dos.substr(i, j - i);
    bool last = j == dos.size();
    if (!part.empty() || last) {
      std::string exact = path + part;
      if (searching && !part.empty() && part != "." && part != ".." && !Exists(exact)) {
        std::string found;
        if (DIR* d = ::opendir(path.empty() ? "." : path.c_str())) {
          while (dirent* e = ::readdir(d)) {
            if (SameIgnoringCase(e->d_name, part)) {
              found = e->d_name;
              break;
            }
          }
          ::closedir(d);
        }
        if (found.empty()) {
          searching = false;
        } else {
          exact = path + found;
        }
      }
      path = exact;
      if (!last) path += '/';
    }
    i = j + 1;
  }
  return path;
}

// ENOENT stands for both of DOS's "File not found" and "Path not found"; the latter when the
// directory the file would be in is missing.
DosCode NotFoundCode(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return 2;
  struct stat st;
  std::string dir = path.substr(0, slash);
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 2;
  return kPathNotFound;
}

DosCode OpenErrorCode(int error, const std::string& path) {
  return error == ENOENT ? NotFoundCode(path) : DosCodeFromErrno(error);
}

// A descriptor below 3 would be taken for a standard stream; move it out of their way. One
// beyond the 16 bits of a DOS handle cannot be handed out at all.
int AboveStandardHandles(int fd) {
  if (fd > 0xFFFF) {
    ::close(fd);
    errno = EMFILE;
    return -1;
  }
  if (fd < 0 || fd > 2) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  int saved = errno;
  ::close(fd);
  errno = saved;
  return moved;
}

// Files created since their directory was last made durable: a commit syncs the directory
// too, so that the new entry survives as DOS's commit of the directory entry would.
std::map<int, std::string> newEntries;

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error == EINVAL || error == EROFS ? 0 : error;
}

// ---- Test instruments ----------------------------------------------------------------------

struct Instruments {
  bool tracing = false;
  std::vector<FileEvent> trace;
  std::array<std::uint32_t, 5> counts{};
  bool planned = false;
  FaultPlan plan;
  bool failingOn = false;  // kFailFromThen reached
  bool diskFull = false;   // kShortWrite reached
};

Instruments inst;

void Record(FileOp op, DosHandle h, std::int64_t offset, const void* bytes, std::size_t n,
            DosCode code) {
  if (!inst.tracing) return;
  inst.trace.push_back(
      {op, h, offset, std::string(static_cast<const char*>(bytes), bytes ? n : 0), code});
}

struct Fault {
  bool fail = false;
  DosCode code = 0;
  bool cut = false;  // write at most keep bytes
  std::uint16_t keep = 0;
  bool stopAfter = false;  // end the process after the (cut) write
};

// What the console gathered was written before the stop, as it would have been unbuffered.
[[noreturn]] void Stop(int status) {
  FlushConsole();
  ::_exit(status);
}

// Counts one operation and says what the plan makes of it; a stop before it happens here.
Fault Count(FileOp op) {
  std::uint32_t k = ++inst.counts[static_cast<std::size_t>(op)];
  Fault f;
  if (!inst.planned || inst.plan.op != op) {
    return f;
  }
  const FaultPlan& p = inst.plan;
  bool now = k == p.k;
  if (p.action == FaultAction::kFailFromThen && now) inst.failingOn = true;
  if (p.action == FaultAction::kShortWrite && now) inst.diskFull = true;
  switch (p.action) {
    case FaultAction::kFailOnce:
      f.fail = now;
      f.code = p.code;
      break;
    case FaultAction::kFailFromThen:
      f.fail = inst.failingOn;
      f.code = p.code;
      break;
    case FaultAction::kShortWrite:
      f.cut = inst.diskFull;
      f.keep = now ? p.keepBytes : 0;
      break;
    case FaultAction::kStopBefore:
      if (now) Stop(p.exitStatus);
      break;
    case FaultAction::kStopMidway:
      if (now) {
        f.cut = true;
        f.keep = p.keepBytes;
        f.stopAfter = true;
      }
      break;
  }
  return f;
}

std::int64_t CurrentOffset(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

// A handle used against its access mode answers "Access denied", as DOS does, not the host's
// "Invalid handle".
bool OpenedOnlyFor(int fd, int access) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == access;
}

// ---- Standard streams ----------------------------------------------------------------------

// at >= 0 reads there and leaves the file pointer where it was.
DosCode HostRead(int fd, void* buffer, std::uint16_t n, std::uint16_t& got, std::int64_t at = -1) {
  got = 0;
  auto* p = static_cast<char*>(buffer);
  while (got < n) {
    ssize_t r = at < 0 ? ::read(fd, p + got, n - got)
                       : ::pread(fd, p + got, n - got, static_cast<off_t>(at + got));
    if (r < 0) {
      if (errno == EINTR) {
        CheckSignals();
        continue;
      }
      if (got > 0) return 0;
      return OpenedOnlyFor(fd, O_WRONLY) ? kAccessDenied : DosCodeFromErrno(errno);
    }
    if (r == 0) break;
    got = static_cast<std::uint16_t>(got + r);
  }
  return 0;
}

bool OpenedForReadingOnly(int fd) { return OpenedOnlyFor(fd, O_RDONLY); }

// A full disk is no error to DOS: the write just falls short. at >= 0 writes there and leaves
// the file pointer alone.
DosCode HostWrite(int fd, const void* buffer, std::uint16_t n, std::uint16_t& written,
                  std::int64_t at = -1) {
  written = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (written < n) {
    ssize_t r = at < 0 ? ::write(fd, p + written, n - written)
                       : ::pwrite(fd, p + written, n - written, static_cast<off_t>(at + written));
    if (r < 0) {
      if (errno == EINTR) {
        CheckSignals();
        continue;
      }
      if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) return 0;
      if (written > 0) return 0;
      return OpenedForReadingOnly(fd) ? kAccessDenied : DosCodeFromErrno(errno);
    }
    if (r == 0) break;
    written = static_cast<std::uint16_t>(written + r);
  }
  return 0;
}

// The standard handles belong to the console, which reads only handle 0: the output streams
// are never read behind it.
DosCode StandardRead(DosHandle h, void* buffer, std::uint16_t n, std::uint16_t& got) {
  std::uint32_t got32 = 0;
  int error = ConsoleRead(h, buffer, n, got32);
  got = static_cast<std::uint16_t>(got32);
  return DosCodeFromErrno(error);
}

DosCode StandardWrite(DosHandle h, const void* buffer, std::uint16_t n, std::uint16_t& written) {
  std::uint32_t written32 = 0;
  int error = ConsoleWrite(h, buffer, n, written32);
  written = static_cast<std::uint16_t>(written32);
  if (error == ENOSPC || error == EFBIG || error == EDQUOT) return 0;  // short, as on a disk
  return DosCodeFromErrno(error);
}

}  // namespace

DosCode DosCodeFromErrno(int error) {
  switch (error) {
    case 0:
      return 0;
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return 8;
    case EINVAL:
    case ESPIPE:
      return kInvalidFunction;
    case EXDEV:
      return 17;
    case EIO:
      return 31;  // general failure
    default:
      return kAccessDenied;
  }
}

std::string DosHostName(const char* name) { return HostPath(name); }

DosCode DosGetAttributes(const char* name, std::uint8_t& attributes) {
  attributes = 0;
  const std::string path = HostPath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return OpenErrorCode(errno, path);
  if (S_ISDIR(st.st_mode)) attributes |= kDirectoryAttribute;
  if ((st.st_mode & 0222) == 0) attributes |= kReadOnlyAttribute;
  return 0;
}

DosCode DosCreate(const char* name, std::uint8_t attribute, DosHandle& h) {
  h = 0;
  Fault f = Count(FileOp::kCreate);
  if (f.fail) {
    Record(FileOp::kCreate, 0, 0, name, std::strlen(name), f.code);
    return f.code;
  }
  std::string path = HostPath(name);
  mode_t perms = (attribute & 1) ? 0444 : 0666;
  int fd = AboveStandardHandles(
      ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, perms));
  DosCode code = fd < 0 ? OpenErrorCode(errno, path) : 0;
  if (fd >= 0) {
    h = static_cast<DosHandle>(fd);
    Grant(fd);
    newEntries[fd] = DirectoryOf(path);
  }
  Record(FileOp::kCreate, h, 0, name, std::strlen(name), code);
  if (f.stopAfter) Stop(inst.plan.exitStatus);
  return code;
}

DosCode DosOpen(const char* name, std::uint8_t mode, DosHandle& h) {
  h = 0;
  int flags;
  switch (mode & 7) {
    case 0:
      flags = O_RDONLY;
      break;
    case 1:
      flags = O_WRONLY;
      break;
    case 2:
      flags = O_RDWR;
      break;
    default:
      return kInvalidAccessCode;
  }
  std::string path = HostPath(name);
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0 && flags == O_RDWR && (errno == EACCES || errno == EROFS)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return OpenErrorCode(errno, path);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // DOS opens no directories
    ::close(fd);
    return kAccessDenied;
  }
  fd = AboveStandardHandles(fd);
  if (fd < 0) return DosCodeFromErrno(errno);
  h = static_cast<DosHandle>(fd);
  Grant(fd);
  return 0;
}

DosCode DosClose(DosHandle h) {
  if (IsConsole(h)) return 0;  // the standard streams stay open for the console
  if (!Granted(h)) return kInvalidHandle;
  granted[h] = false;  // the descriptor is gone whatever close answers
  newEntries.erase(h);
  Unmap(h);
  return ::close(h) == 0 ? 0 : DosCodeFromErrno(errno);
}

DosCode DosDelete(const char* name) {
  const std::string path = HostPath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kAccessDenied;
  return ::unlink(path.c_str()) == 0 ? 0 : OpenErrorCode(errno, path);
}

DosCode DosRead(DosHandle h, void* buffer, std::uint16_t n, std::uint16_t& got) {
  got = 0;
  if (IsConsole(h)) return StandardRead(h, buffer, n, got);
  if (!Granted(h)) return kInvalidHandle;
  if (FileMapping* m = MappingOf(h); m != nullptr && m->hostLength > m->length) {
    // Behind the file's end lie the zeros written ahead: the read stops at the end. The host
    // file keeps them, so that the writes that follow do not lengthen it again.
    std::int64_t at = CurrentOffset(h);
    if (at < 0) return DosCodeFromErrno(errno);
    n = static_cast<std::uint16_t>(std::clamp<std::int64_t>(m->length - at, 0, n));
  }
  return HostRead(h, buffer, n, got);
}

DosCode DosReadAt(DosHandle h, std::int32_t offset, void* buffer, std::uint16_t n,
                  std::uint16_t& got) {
  got = 0;
  if (IsConsole(h)) return kInvalidFunction;
  if (!Granted(h)) return kInvalidHandle;
  if (offset < 0) return kSeekError;
  if (FileMapping* m = MappingOf(h); m != nullptr && MappedRead(h, *m, offset, buffer, n, got)) return 0;
  return HostRead(h, buffer, n, got, offset);
}

void DosPrefetchAt(DosHandle h, std::int32_t offset, std::uint16_t n) {
  if (IsConsole(h) || !Granted(h)) return;
  if (const FileMapping* m = MappingOf(h)) PrefetchMapped(*m, offset, n);
}

DosCode DosWrite(DosHandle h, const void* buffer, std::uint16_t n, std::uint16_t& written) {
  written = 0;
  if (IsConsole(h)) return StandardWrite(h, buffer, n, written);
  if (!Granted(h)) {  // still counted, so that a plan's k counts the calls the program made
    Count(n == 0 ? FileOp::kTruncate : FileOp::kWrite);
    return kInvalidHandle;
  }
  if (n == 0) {
    std::int64_t at = CurrentOffset(h);
    Fault f = Count(FileOp::kTruncate);
    DosCode code = f.fail ? f.code : 0;
    if (!f.fail) {
      if (at < 0) {
        code = DosCodeFromErrno(errno);
      } else if (::ftruncate(h, at) != 0) {
        code = OpenedForReadingOnly(h) ? kAccessDenied : DosCodeFromErrno(errno);
      } else if (FileMapping* m = MappingOf(h)) {
        m->length = m->hostLength = at;
      }
    }
    Record(FileOp::kTruncate, h, at, nullptr, 0, code);
    if (f.stopAfter) Stop(inst.plan.exitStatus);
    return code;
  }
  std::int64_t at = inst.tracing ? CurrentOffset(h) : 0;
  Fault f = Count(FileOp::kWrite);
  if (f.fail) {
    Record(FileOp::kWrite, h, at, nullptr, 0, f.code);
    return f.code;
  }
  std::uint16_t ask = f.cut && f.keep < n ? f.keep : n;
  FileMapping* m = MappingOf(h);
  if (m != nullptr) {  // the write goes where the file's end is
    if (int error = Settle(h, *m)) return DosCodeFromErrno(error);
  }
  DosCode code = ask > 0 ? HostWrite(h, buffer, ask, written) : 0;
  if (m != nullptr && written > 0) NoteHostWrite(*m, CurrentOffset(h) - written, written);
  Record(FileOp::kWrite, h, at, buffer, written, code);
  if (f.stopAfter) Stop(inst.plan.exitStatus);
  return code;
}

DosCode DosWriteAt(DosHandle h, std::int32_t offset, const void* buffer, std::uint16_t n,
                   std::uint16_t& written) {
  written = 0;
  if (IsConsole(h)) return kInvalidFunction;
  if (n == 0) return 0;
  Fault f = Count(FileOp::kWrite);  // counted even when refused, as DosWrite does
  DosCode code = !Granted(h) ? kInvalidHandle : offset < 0 ? kSeekError : f.fail ? f.code : 0;
  if (code != 0) {
    if (Granted(h)) Record(FileOp::kWrite, h, offset, nullptr, 0, code);
    return code;
  }
  std::uint16_t ask = f.cut && f.keep < n ? f.keep : n;
  FileMapping* m = MappingOf(h);
  if (m != nullptr && ask > 0 && MappedWrite(h, *m, offset, buffer, ask)) {
    written = ask;
  } else {
    code = ask > 0 ? HostWrite(h, buffer, ask, written, offset) : 0;
    if ((m = MappingOf(h)) != nullptr) NoteHostWrite(*m, offset, written);
  }
  Record(FileOp::kWrite, h, offset, buffer, written, code);
  if (f.stopAfter) Stop(inst.plan.exitStatus);
  return code;
}

DosCode DosSeek(DosHandle h, std::uint8_t mode, std::int32_t offset, std::int32_t& newPosition) {
  newPosition = 0;
  int whence;
  switch (mode) {
    case 0:
      whence = SEEK_SET;
      break;
    case 1:
      whence = SEEK_CUR;
      break;
    case 2:
      whence = SEEK_END;
      break;
    default:
      return kInvalidFunction;
  }
  bool traced = !IsConsole(h);
  if (traced && !Granted(h)) return kInvalidHandle;
  // DOS positions end below 2 GiB here: a move beyond puts the pointer back where it was.
  off_t before = whence == SEEK_END ? ::lseek(h, 0, SEEK_CUR) : 0;
  Fault f = traced ? Count(FileOp::kSeek) : Fault{};
  DosCode code = f.fail ? f.code : 0;
  // A mapped file may be longer on the host than it is: its end is the logical one.
  FileMapping* m = traced ? MappingOf(h) : nullptr;
  std::int64_t target = offset;
  if (m != nullptr && whence == SEEK_END) {
    whence = SEEK_SET;
    target = m->length + offset;
  }
  if (!f.fail && whence == SEEK_SET && target < 0) {
    code = kSeekError;
  } else if (!f.fail) {
    off_t r = ::lseek(h, static_cast<off_t>(target), whence);
    if (r < 0) {
      code = errno == EINVAL ? kSeekError : DosCodeFromErrno(errno);
    } else if (r > INT32_MAX) {
      ::lseek(h, whence == SEEK_CUR ? r - offset : before, SEEK_SET);
      code = kSeekError;
    } else {
      newPosition = static_cast<std::int32_t>(r);
    }
  }
  if (traced) Record(FileOp::kSeek, h, newPosition, nullptr, 0, code);
  if (f.stopAfter) Stop(inst.plan.exitStatus);
  return code;
}

DosCode DosDuplicate(DosHandle h, DosHandle& h2) {
  h2 = 0;
  if (!IsConsole(h) && !Granted(h)) return kInvalidHandle;
  Unmap(h);  // two descriptors on one file share its end: both work through the host
  int fd = AboveStandardHandles(::fcntl(h, F_DUPFD_CLOEXEC, 3));
  if (fd < 0) return DosCodeFromErrno(errno);
  h2 = static_cast<DosHandle>(fd);
  Grant(fd);
  return 0;
}

DosCode DosLockFile(DosHandle h) {
  if (IsConsole(h) || !Granted(h)) return kInvalidHandle;
  while (::flock(h, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    constexpr DosCode kLockViolation = 33;
    return errno == EWOULDBLOCK ? kLockViolation : DosCodeFromErrno(errno);
  }
  return 0;
}

DosCode DosUnlockFile(DosHandle h) {
  if (IsConsole(h) || !Granted(h)) return kInvalidHandle;
  return ::flock(h, LOCK_UN) == 0 ? 0 : DosCodeFromErrno(errno);
}

DosCode DosCommit(DosHandle h) {
  if (IsConsole(h)) return 0;
  if (!Granted(h)) return kInvalidHandle;
  Fault f = Count(FileOp::kCommit);
  DosCode code = f.fail ? f.code : 0;
  FileMapping* m = MappingOf(h);
  if (!f.fail && m != nullptr) code = DosCodeFromErrno(Settle(h, *m));  // what is made durable is the file
  if (!f.fail && code == 0 && ::fsync(h) != 0 && errno != EINVAL && errno != EROFS) {
    code = DosCodeFromErrno(errno);
  }
  auto entry = newEntries.find(h);
  if (!f.fail && code == 0 && entry != newEntries.end()) {
    code = DosCodeFromErrno(SyncDirectory(entry->second));
    if (code == 0) newEntries.erase(entry);
  }
  Record(FileOp::kCommit, h, CurrentOffset(h), nullptr, 0, code);
  if (f.stopAfter) Stop(inst.plan.exitStatus);
  return code;
}

namespace {

// The file a replacement takes the place of: through a symbolic link, the file it points at,
// so that the link stays a link.
std::string ReplacedPath(const char* name) {
  std::string path = HostPath(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
  }
  return path;
}

}  // namespace

DosCode DosCreateBeside(const char* name, DosHandle& h, std::string& tempName) {
  h = 0;
  tempName.clear();
  Fault f = Count(FileOp::kCreate);
  if (f.fail) {
    Record(FileOp::kCreate, 0, 0, name, std::strlen(name), f.code);
    return f.code;
  }
  const std::string target = ReplacedPath(name);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  DosCode code = 0;
  if (exists && S_ISDIR(st.st_mode)) {
    code = kAccessDenied;
  } else if (exists && ::access(target.c_str(), W_OK) != 0) {
    // A file that may not be written is not replaced behind its back either.
    code = DosCodeFromErrno(errno);
  }
  int fd = -1;
  std::string temp = target + ".XXXXXX";
  if (code == 0 && exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe is written as it is: renaming a file over it would put a file in
    // its place.
    fd = AboveStandardHandles(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd < 0) code = OpenErrorCode(errno, target);
    if (fd >= 0) {
      h = static_cast<DosHandle>(fd);
      Grant(fd);
    }
    Record(FileOp::kCreate, h, 0, name, std::strlen(name), code);
    if (f.stopAfter) Stop(inst.plan.exitStatus);
    return code;
  }
  if (code == 0) {
    fd = AboveStandardHandles(::mkstemp(temp.data()));
    if (fd < 0) code = OpenErrorCode(errno, target);
  }
  if (fd >= 0) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The new file takes the old one's permissions; a file new to the directory gets the
    // usual ones (mkstemp makes it private).
    mode_t mode = 0;
    if (exists) {
      mode = st.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    h = static_cast<DosHandle>(fd);
    Grant(fd);
    newEntries[fd] = DirectoryOf(target);
    tempName = temp;
  }
  Record(FileOp::kCreate, h, 0, name, std::strlen(name), code);
  if (f.stopAfter) Stop(inst.plan.exitStatus);
  return code;
}

DosCode DosRename(const char* from, const char* to) {
  const std::string source = HostPath(from);
  const std::string target = ReplacedPath(to);
  if (::rename(source.c_str(), target.c_str()) != 0) return OpenErrorCode(errno, target);
  // The new name is durable only once its directory is.
  return DosCodeFromErrno(SyncDirectory(DirectoryOf(target)));
}

DosCode DosMapFile(DosHandle h) {
  if (IsConsole(h)) return 0;
  if (!Granted(h)) return kInvalidHandle;
  MapDescriptor(h);
  return 0;
}

std::uint8_t DosCurrentDrive() { return 2; }

DosCode DosGetCurrentDir(std::uint8_t drive, char* directory, std::uint32_t capacity) {
  if (capacity > 0) directory[0] = 0;
  if (drive > 26) return kInvalidDrive;
  std::string cwd;
  std::array<char, 4096> buf;
  if (::getcwd(buf.data(), buf.size()) == nullptr) return DosCodeFromErrno(errno);
  cwd = buf.data();
  std::size_t start = cwd.find_first_not_of('/');
  cwd = start == std::string::npos ? std::string() : cwd.substr(start);
  for (char& c : cwd) {
    if (c == '/') c = '\\';
  }
  if (capacity == 0) return 0;
  std::size_t n = cwd.size() < capacity - 1 ? cwd.size() : capacity - 1;
  std::memcpy(directory, cwd.data(), n);
  directory[n] = 0;
  return 0;
}

void InitDosFiles() {
  newEntries.clear();
  inst = Instruments{};
}

// ---- Test instruments: the public side ---------------------------------------------------

void StartFileTrace() {
  inst.trace.clear();
  inst.tracing = true;
}

void StopFileTrace() { inst.tracing = false; }

const std::vector<FileEvent>& FileTrace() { return inst.trace; }

std::uint32_t FileOpCount(FileOp op) { return inst.counts[static_cast<std::size_t>(op)]; }

void SetFaultPlan(const FaultPlan& plan) {
  inst.plan = plan;
  inst.planned = true;
  inst.failingOn = false;
  inst.diskFull = false;
  inst.counts.fill(0);
}

int RunUnderFaultPlan(const FaultPlan& plan, const std::function<void()>& work) {
  std::fflush(nullptr);  // nothing buffered is written twice
  FlushConsole();
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    SetFaultPlan(plan);
    work();
    FlushConsole();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ClearFaultPlan() {
  inst.planned = false;
  inst.failingOn = false;
  inst.diskFull = false;
}

}  // namespace platform
