// Whole files written through a temporary file and a rename.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The temporary file's name: the file's own with this after it.
constexpr char kTemporarySuffix[] = ".XXXXXX";

// Works on the text alone: "a/b" gives "a", "b" gives "." and "/b" gives "/".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// What the name stands for now, when it is something a whole new file must not replace: the
// rename would put a regular file in the place of a device, a FIFO or a socket, and in the
// place of a symbolic link instead of writing where it points. "" when the name is free or a
// regular file.
std::string NotReplaceable(const char* path) {
  struct stat st{};
  if (::lstat(path, &st) != 0) return "";
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "it is a directory";
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link; name the file it points to";
  return "it is not a regular file";
}

}  // namespace

bool CanReplaceFile(const char* path, std::string& why) {
  struct stat st{};
  if (path[0] == 0) {
    why = "the name is empty";
    return false;
  }
  why = NotReplaceable(path);
  if (!why.empty()) return false;
  const std::string dir = DirectoryOf(path);
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    why = "its directory does not exist";
    return false;
  }
  if (::access(dir.c_str(), W_OK) != 0) {
    why = "its directory may not be written";
    return false;
  }
  // The temporary file beside it must fit the directory's names as well.
  const std::string name(path);
  const std::size_t slash = name.rfind('/');
  const std::size_t length = name.size() - (slash == std::string::npos ? 0 : slash + 1);
  const long longest = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  if (longest > 0 && length + sizeof kTemporarySuffix - 1 > static_cast<std::size_t>(longest)) {
    why = "its name is too long";
    return false;
  }
  return true;
}

bool ReplaceFile(const char* path, const std::string& bytes, std::string& why) {
  std::string name = std::string(path) + kTemporarySuffix;
  std::vector<char> temp(name.begin(), name.end());
  temp.push_back(0);
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private; a result file gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A file-size limit or a quota is a full disk to the user, as in the file layer.
      const bool full = n == 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
      why = full ? "the disk is full" : std::strerror(errno);
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (ok && ::fsync(fd) != 0) {
    why = std::strerror(errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    why = std::strerror(errno);
    ok = false;
  }
  if (ok) {
    // Checked again at the last moment: the name may have been taken since the run began.
    why = NotReplaceable(path);
    ok = why.empty();
  }
  if (ok && ::rename(temp.data(), path) != 0) {
    why = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.data());
    return false;
  }
  // The new name is durable only once its directory is. The file has its name by now, so a
  // directory that cannot be synced does not make the write a failure.
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool NamesOpenFile(const char* path, int fd) {
  struct stat named{}, open{};
  if (::stat(path, &named) != 0 || ::fstat(fd, &open) != 0) return false;
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace platform
