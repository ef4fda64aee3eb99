// The output display file of batch compilation, storing frames, compile errors.
#include "driver/batch_output.h"

#include <charconv>
#include <cstring>
#include <string>

#include "driver/batch_questions.h"
#include "driver/batch_source.h"
#include "driver/driver_state.h"
#include "files/compact.h"
#include "frames/display_file.h"
#include "frames/frame.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "screen/screen_interface.h"
#include "support/error_report.h"
#include "support/file_problem.h"
#include "text/codec.h"
#include "text/strings.h"

namespace driver {

namespace {

// Writes the version record into f; FALSE when it could not be stored.
bool PutVersion(files::RecordFile& f) {
  return files::PutField(f, frames::kVersionRecord, "RECORD", lists::kString,
                         frames::kDisplayFileVersion, sizeof frames::kDisplayFileVersion) &&
         files::WriteRecord(f, frames::kVersionRecord);
}

bool Ready(files::RecordFile& f) {
  if (!frames::OpenDisplayFile(f, state.displayFileName, true)) return false;
  if (files::GetRecord(f, frames::kVersionRecord) && frames::Count(f->currentRecord) >= 1) {
    text::Chars<20> version;
    std::int16_t kind = 0;
    lists::GetElmt(f->currentRecord, 1, version, kind);
    if (text::Equal(version, frames::kDisplayFileVersion)) return true;
  }
  // A repaired file that lost only its version record keeps its frames: the record is
  // written again instead of the file being made anew.
  if (frames::VersionRecordLost(f) && PutVersion(f)) return true;
  frames::CloseDisplayFile(f);
  return false;
}

bool Create(files::RecordFile& f) {
  files::CreateRecordFile(f, state.displayFileName, "");
  if (f == nullptr) return false;
  if (PutVersion(f)) return true;
  // A display file without its version record would be made anew at its next open: none is
  // left behind (a full disk, say).
  frames::CloseDisplayFile(f);
  platform::DosDelete(state.displayFileName.s);
  return false;
}

// A file that exists, holds something and does not begin as a record file does is not a
// display file of another version but some other file (a source given as the output name,
// say); creating the display file over it would destroy it.
bool IsForeignFile(text::CharsView name) {
  static constexpr unsigned char kHeaderStart[] = {0xFD, 0x42, 0xFF, 0xFF, 0xFD, 0x42, 0xFE, 0xFF};
  support::FileHandle h = 0;
  if (support::OpenFile(h, name) != support::kOk) return false;
  unsigned char head[20] = {};
  const support::ResultCode code = support::ReadBlock(h, head, sizeof head);
  support::CloseFile(h);
  if (code == support::kPartialRead) return false;  // an empty file holds nothing to lose
  return code != support::kOk || std::memcmp(head + 2, kHeaderStart, sizeof kHeaderStart) != 0 ||
         std::memcmp(head + 11, "STRUCTURE", 9) != 0;
}

// A name that cannot become the display file (a directory, a file in a directory that is not
// there, in batch a file that may not be written) is refused with the reason before anything
// is tried on it, instead of a bare DOS error from deep in the record file. Batch mode
// without a terminal cannot be asked for another name: it ends.
bool RefusedAsOutput(text::CharsView name) {
  support::FileTrouble trouble = support::FindFileTrouble(name, true);
  // The workbench also opens display files only to look at them, which a read-only file allows.
  if (!state.batch && trouble == support::FileTrouble::kReadOnly) trouble = support::FileTrouble::kNone;
  if (trouble == support::FileTrouble::kNone) return false;
  text::Chars<256> message;
  support::FileErrorText(name, 0, true, message);
  if (!state.batch) {
    const std::string shown = platform::Utf8TextToCp437(message.s);
    support::ReportError(text::CharsView(shown.c_str(), shown.size() + 1));
    return true;
  }
  support::WriteLine(support::kStdErr, message);
  if (!platform::IsTerminal(support::kStdIn)) platform::Exit(kExitFailed);
  return true;
}

}  // namespace

void CloseOutputDisplayFile() {
  if (state.displayFile == nullptr) return;
  files::CompactRecordFile(state.displayFile);
  files::CloseRecordFile(state.displayFile);
  state.displayFile = nullptr;
}

bool OpenOutputDisplayFile() {
  // The file given up may have been written to: it is compacted and closed clean, with its
  // index, as at the end.
  CloseOutputDisplayFile();
  for (;;) {
    if (!AskString("DspName", state.rememberedFileName, state.displayFileName)) return false;
    state.rememberedFileName = state.displayFileName;
    DefaultExtension(state.displayFileName, ".DSP");
    if (RefusedAsOutput(state.displayFileName)) continue;
    bool ready = Ready(state.displayFile);
    // A file that another program writes is left to it (the open said so).
    if (!ready && files::RecordFileInUse()) return false;
    if (!ready) {
      if (state.batch && IsForeignFile(state.displayFileName)) {
        // The name is the host's; the message box shows code page 437.
        const std::string name = platform::Utf8TextToCp437(state.displayFileName.s);
        text::Chars<128> message(text::CharsView(name.c_str(), name.size()));
        text::Append(message, " is not a display file and is left as it is; give another name");
        support::ReportError(message);
        continue;
      }
      if (!state.batch && !AskYes("CreateQ")) return false;
      ready = Create(state.displayFile);
      if (!ready && files::RecordFileInUse()) return false;
    }
    if (ready) {
      support::InstallTermProc(CloseOutputDisplayFile);
      return true;
    }
  }
}

void AppendCp437AsUtf8(std::string& out, text::CharsView text) {
  const std::size_t n = text.Len();
  out.reserve(out.size() + n);
  std::size_t from = 0;  // the first byte not yet appended
  for (std::size_t i = 0; i < n; ++i) {
    // Eight bytes at a time while none of them has its high bit: diagnostics are mostly ASCII.
    for (std::uint64_t word; i + 8 <= n; i += 8) {
      std::memcpy(&word, text.data + i, 8);
      if ((word & 0x8080808080808080u) != 0) break;
    }
    if (i == n) break;
    const auto c = static_cast<std::uint8_t>(text.data[i]);
    // Control bytes (the line ends among them) go out as they are, with the rest below 0x80.
    if (c < 0x80) continue;
    out.append(text.data + from, i - from);
    char glyph[4];
    out.append(glyph, platform::Cp437ToUtf8(c, glyph));
    from = i + 1;
  }
  out.append(text.data + from, n - from);
}

std::string Cp437TextToUtf8(text::CharsView text) {
  std::string out;
  AppendCp437AsUtf8(out, text);
  return out;
}

void WriteConsoleText(std::uint16_t handle, text::CharsView text) {
  const std::string out = Cp437TextToUtf8(text);
  std::uint32_t written = 0;
  platform::ConsoleWrite(handle, out.data(), static_cast<std::uint32_t>(out.size()), written);
}

namespace {

// The host's name of a source, looked up once for all the diagnostics on it: a large source
// gives thousands, and the lookup asks the file system each time.
const std::string& HostNameOf(const char* name) {
  static std::string asked, host;
  if (host.empty() || asked != name) {
    asked = name;
    host = platform::DosHostName(name);
  }
  return host;
}

}  // namespace

void WriteDiagnostic(Diagnostic kind, std::uint32_t line, text::CharsView text) {
  // The file as the host names it, so that an editor finds it: "orders" given for orders.edt
  // is named orders.edt, not orders.EDT.
  const char* opened = OpenedSourceName();
  // One buffer for every line: a large source gives thousands of them.
  static std::string out;
  out = HostNameOf(*opened != 0 ? opened : state.sourceFileName.s);
  // Line 0: the text is of no line the file holds (a frame not in the source yet).
  if (line > 0) {
    char number[16];
    out += ':';
    out.append(number, static_cast<std::size_t>(std::to_chars(number, number + sizeof number, line).ptr - number));
  }
  out += kind == kError ? ": error: " : ": warning: ";
  // One write for the whole line: a source with many warnings would otherwise make three
  // system calls for each.
  AppendCp437AsUtf8(out, text);
  out += '\n';
  std::uint32_t written = 0;
  platform::ConsoleWrite(support::kStdErr, out.data(), static_cast<std::uint32_t>(out.size()), written);
}

void ReportCompileError(text::CharsView frameName, text::CharsView errorText,
                        std::uint16_t errorLine, std::uint32_t fileLine) {
  text::Chars<257> message("Frame: ");
  text::Append(message, text::Length(frameName) > 0 ? frameName : text::CharsView("Unknown"));
  text::Append(message, ",   Line: ");
  char number[8];
  text::CardToText(errorLine, 0, number);
  text::Append(message, number);
  text::Append(message, ".");
  text::Append(message, errorText);
  message[256] = 0;
  WriteDiagnostic(kError, fileLine, message);
  // Without a terminal the box would wait for a key that no one presses: the run goes on.
  if (!state.batch || platform::IsTerminal(support::kStdIn))
    screen::ScreenInterface.message(screen::kBaseWindow, message.s, "Error", 0);
}

bool StoreFrame(files::RecordFile& f, lists::List& compiled, text::CharsView frameName,
                std::uint32_t fileLine) {
  const lists::List list = compiled;
  const bool put = files::PutField(f, frameName, "RECORD", lists::kSubList, &list, sizeof list);
  // Once the file holds the list as its current record it is the file's; a refused field
  // leaves it with the driver, which must not keep it.
  if (!put && (f == nullptr || f->currentRecord != list)) lists::DisposeList(compiled);
  compiled = 0;
  if (put && files::WriteRecord(f, frameName)) return true;
  text::Chars<128> message("Can't add to file frame: ");
  text::Append(message, frameName);
  WriteDiagnostic(kError, fileLine, message);
  support::ReportError(message);
  return false;
}

}  // namespace driver
