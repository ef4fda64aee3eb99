// File names and the search path.
#include "support/paths.h"

#include <cstring>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "support/dos_environment.h"
#include "support/error_report.h"

namespace support {

namespace {

// A path buffer: 80 characters at most, cut without error.
struct PathBuf {
  char s[kPathCapacity] = {};
  std::size_t len = 0;

  void Set(text::CharsView v) {
    len = 0;
    s[0] = 0;
    Append(v.data, v.Len());
  }
  void Append(const char* p, std::size_t n) {
    if (n > kPathCapacity - 1 - len) n = kPathCapacity - 1 - len;
    std::memmove(s + len, p, n);
    len += n;
    s[len] = 0;
  }
  void Append(char c) { Append(&c, 1); }
  void Erase(std::size_t n) {  // drops the first n characters
    if (n > len) n = len;
    std::memmove(s, s + n, len - n);
    len -= n;
    s[len] = 0;
  }
  text::CharsView View() const { return text::CharsView(s, kPathCapacity); }
};

void Assign(text::CharsRef to, const char* from, std::size_t n) {
  if (n > to.cap) n = to.cap;
  std::memmove(to.data, from, n);
  if (n < to.cap) to[n] = 0;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

[[noreturn]] void EndProgram() {
  RunTermProcs();
  platform::Exit(0);
}

// The bare file name: everything up to the last directory separator removed, then anything up
// to a colon that remains.
void StripToBareName(PathBuf& name) {
  for (std::size_t i = name.len; i > 0; --i) {
    if (IsSeparator(name.s[i - 1])) {
      name.Erase(i);
      break;
    }
  }
  if (const char* colon = std::strchr(name.s, ':')) {
    name.Erase(static_cast<std::size_t>(colon - name.s) + 1);
  }
}

bool IsDriveColon(const PathBuf& s, std::size_t i) {
  return i == 1 && Upper(s.s[0]) >= 'A' && Upper(s.s[0]) <= 'Z';
}

// The next directory of a search-path variable, removed from it ("" for an empty element).
// Elements are separated by ";" and, as on this host, by a ":" that does not follow a drive
// letter.
void NextSearchDirectory(PathBuf& rest, PathBuf& dir) {
  dir.Set("");
  std::size_t lead = 0;
  while (lead < rest.len && rest.s[lead] == ' ') ++lead;
  rest.Erase(lead);
  std::size_t end = 0;
  while (end < rest.len && rest.s[end] != ';' && !(rest.s[end] == ':' && !IsDriveColon(rest, end))) {
    ++end;
  }
  std::size_t n = end;
  while (n > 0 && rest.s[n - 1] == ' ') --n;
  if (n > 0) {
    dir.Append(rest.s, n);
    if (!IsSeparator(dir.s[dir.len - 1])) dir.Append('\\');
  }
  rest.Erase(end < rest.len ? end + 1 : end);
}

ResultCode TryOpen(FileHandle& h, const PathBuf& name) {
  return OpenFile(h, name.View());
}

}  // namespace

char CurrentDrive() { return static_cast<char>('A' + platform::DosCurrentDrive()); }

ResultCode GetCurrentDir(char drive, text::CharsRef dir) {
  char d = Upper(drive);
  std::uint8_t number = d == 'Z' ? 0 : (d >= 'A' && d <= 'Z') ? static_cast<std::uint8_t>(d - 'A' + 1) : 255;
  char answer[kPathCapacity];
  ResultCode code = platform::DosGetCurrentDir(number, answer, sizeof answer - 1);
  PathBuf result;
  if (code == 0) {
    result.Append('\\');
    result.Append(answer, std::strlen(answer));
  }
  Assign(dir, result.s, result.len);
  return code;
}

void SplitPath(text::CharsView path, char& drive, text::CharsRef dir, text::CharsRef name) {
  PathBuf rest;
  rest.Set(path);
  PathBuf d;
  drive = 'Z';
  std::size_t i = 0;
  while (i < rest.len) {
    char c = rest.s[i];
    if (c == ':') {
      if (i > 0) drive = Upper(rest.s[i - 1]);
      rest.Erase(i + 1);
      i = 0;
    } else if (IsSeparator(c)) {
      d.Append(rest.s, i + 1);
      rest.Erase(i + 1);
      i = 0;
    } else {
      ++i;
    }
  }
  if (drive == 'Z') drive = CurrentDrive();
  if (d.len == 0) {
    char cwd[kPathCapacity];
    if (GetCurrentDir(drive, cwd) != 0) EndProgram();
    d.Set(cwd);
    if (d.len == 0 || !IsSeparator(d.s[d.len - 1])) d.Append('\\');
  }
  Assign(dir, d.s, d.len);
  bool wild = std::strpbrk(rest.s, "*?") != nullptr;
  Assign(name, rest.s, wild ? 0 : rest.len);
}

ResultCode OpenSearch(FileHandle& h, text::CharsRef name, text::CharsView envVar) {
  PathBuf attempt;
  attempt.Set(name);
  ResultCode code = TryOpen(h, attempt);
  if (code == 0) return code;

  char programPath[256];
  ProgramPath(programPath);
  char drive = 'Z';
  char progDir[kPathCapacity];
  char progName[kPathCapacity];
  SplitPath(programPath, drive, progDir, progName);

  PathBuf bare = attempt;
  StripToBareName(bare);
  attempt.Set("");
  attempt.Append(drive);
  attempt.Append(':');
  attempt.Append(progDir, std::strlen(progDir));
  attempt.Append(bare.s, bare.len);
  code = TryOpen(h, attempt);
  if (code != 0) code = TryOpen(h, bare);
  if (code == 0) {
    Assign(name, bare.s, bare.len);
    return code;
  }

  char value[kPathCapacity];
  GetEnvironmentVariable(envVar, value);
  PathBuf rest;
  rest.Set(value);
  // A search directory that does not exist says nothing about the file: its "Path not found"
  // does not replace the "File not found" of an earlier attempt.
  constexpr ResultCode kFileNotFound = 2;
  constexpr ResultCode kPathNotFound = 3;
  bool fileNotFound = code == kFileNotFound;
  while (code != 0 && rest.len > 0) {
    PathBuf dir;
    NextSearchDirectory(rest, dir);
    attempt = dir;
    attempt.Append(bare.s, bare.len);
    code = TryOpen(h, attempt);
    fileNotFound = fileNotFound || code == kFileNotFound;
  }
  if (code == kPathNotFound && fileNotFound) code = kFileNotFound;
  // Success through the search path leaves the full form that opened, failure the bare name.
  if (code == 0) {
    Assign(name, attempt.s, attempt.len);
  } else {
    Assign(name, bare.s, bare.len);
  }
  return code;
}

void TruncateHere(FileHandle h) {
  WriteStr(h, "");
  CommitFile(h);
}

}  // namespace support
