// Reading the source and splitting it into frames.
#include "driver/batch_source.h"

#include <cstring>
#include <string>
#include <vector>

#include "driver/batch_output.h"
#include "driver/batch_questions.h"
#include "driver/batch_reader.h"
#include "driver/driver_state.h"
#include "frames/frame.h"
#include "lists/text_file.h"
#include "lists/text_lines.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "support/file_ops.h"
#include "support/file_problem.h"
#include "support/paths.h"
#include "text/strings.h"

namespace driver {

namespace {


bool HasSeparator(text::CharsView line) {
  const std::size_t n = line.Len();
  // Twenty "=" in a row hold one of the places 19, 39, 59, ...: only a "=" there is looked at
  // more closely, so that every line of a source is not read byte by byte.
  for (std::size_t at = 19; at < n; at += 20) {
    if (line.data[at] != '=') continue;
    std::size_t from = at, to = at + 1;
    while (from > 0 && line.data[from - 1] == '=') --from;
    while (to < n && line.data[to] == '=') ++to;
    if (to - from >= 20) return true;
  }
  return false;
}

// Line pos of source as it is stored (no 0 byte of its own when read from a file), copied
// out: element addresses are good only until the next storage operation.
void ReadLine(lists::List source, std::uint16_t pos, std::vector<char>& bytes, std::int16_t& kind) {
  platform::Address addr = 0;
  std::uint16_t size = 0;
  lists::GetElmtAddr(source, pos, addr, size, kind);
  bytes.assign(size, 0);
  if (size != 0 && addr != 0) std::memcpy(bytes.data(), platform::Ptr(addr), size);
}

// The source file as the reader's bytes.
struct SourceFile {
  support::FileHandle handle = 0;
  bool open = false;
};

SourceFile sourceFile;
std::string openedName;
SourceReader reader;

support::ResultCode ReadSource(void* context, char* buffer, std::uint16_t n, std::uint16_t& got) {
  return platform::DosRead(static_cast<SourceFile*>(context)->handle, buffer, n, got);
}

support::ResultCode RewindSource(void* context) {
  std::int32_t at = 0;
  return platform::DosSeek(static_cast<SourceFile*>(context)->handle, support::kFromStart, 0, at);
}

void CloseSource() {
  if (sourceFile.open) support::CloseFile(sourceFile.handle);
  sourceFile = SourceFile();
}

void SourceWarning(std::uint32_t line, const std::string& text) {
  WriteDiagnostic(kWarning, line, text::CharsView(text.c_str(), text.size() + 1));
}

void ReportUnreadable(text::CharsView name, support::ResultCode code) {
  text::Chars<256> message;
  support::FileErrorText(name, code, false, message);
  support::WriteLine(support::kStdErr, message);
}

// The search answers with the code of its last place; the name as given says whether the file
// is there and only cannot be opened (a directory, a file without read permission).
support::ResultCode WhyNotOpened(text::CharsView name, support::ResultCode searched) {
  support::FileHandle h = 0;
  const support::ResultCode code = support::OpenFile(h, name);
  if (code == support::kOk) support::CloseFile(h);
  return support::IsMissingFile(code) || code == support::kOk ? searched : code;
}


text::CharsView LineView(const std::vector<char>& bytes) {
  return bytes.empty() ? text::CharsView("", 0) : text::CharsView(bytes.data(), bytes.size());
}

}  // namespace

void AddSourceTemplate(lists::List l) {
  char line[81];
  std::memset(line, '=', 80);
  line[80] = 0;
  lists::Insert(line, lists::kString, l, 1);
  lists::Insert(":[insert name here]", lists::kString, l, 2);
  std::memset(line, '-', 80);
  lists::Insert(line, lists::kString, l, 3);
}

bool OpenSource() {
  if (lists::IsList(state.source)) {
    if (AskYes("SaveEdt")) {
      AskString("EdtName", state.sourceFileName, state.sourceFileName);
      DefaultExtension(state.sourceFileName, ".EDT");
      if (lists::WriteTextFile(state.sourceFileName, state.source, state.sourceLineEnds) !=
          support::kOk)
        return false;
    }
    lists::DisposeList(state.source);
  }
  CloseSource();
  openedName.clear();
  for (;;) {
    if (!AskString("EdtName", state.rememberedFileName, state.sourceFileName)) return false;
    state.rememberedFileName = state.sourceFileName;
    DefaultExtension(state.sourceFileName, ".EDT");
    RequireNameFits(state.sourceFileName);
    text::Chars<support::kPathCapacity> path(state.sourceFileName);
    support::FileHandle h = 0;
    support::ResultCode code = support::OpenSearch(h, path, "PATH");
    if (code == support::kOk) {
      // Found along the search path, the file is not the one the name given points at.
      openedName.assign(path.s, path.Len());
      sourceFile.handle = h;
      sourceFile.open = true;
      code = reader.Start(ByteSource{ReadSource, RewindSource, &sourceFile}, SourceWarning);
      if (code == support::kOk) {
        state.tabExpanded = false;
        state.sourceLineCounter = 1;
        return true;
      }
      CloseSource();
    } else {
      code = WhyNotOpened(state.sourceFileName, code);
    }
    ReportUnreadable(state.sourceFileName, code);
    // A file that is there but cannot be read is not replaced by a new one; and a new source
    // is offered only to someone at a terminal, who can then write it: a script that names a
    // missing source has failed.
    if (!support::IsMissingFile(code) || !platform::IsTerminal(support::kStdIn)) platform::Exit(kExitFailed);
    if (AskYes("CreateQ")) {
      lists::DisposeList(state.source);
      if (lists::IsList(state.frameLines))
        lists::Copy(state.frameLines, state.source);
      else
        lists::NewList(state.source);
      if (frames::Count(state.source) == 0) AddSourceTemplate(state.source);
    }
  }
}

const char* OpenedSourceName() { return openedName.c_str(); }

bool NextBatchFrame(lists::List& frameLines, std::uint32_t& firstLine) {
  if (!sourceFile.open) return false;
  if (NextSourceFrame(reader, frameLines, firstLine, state.tabExpanded)) return true;
  const support::ResultCode code = reader.Error();
  CloseSource();
  if (code != support::kOk) {
    ReportUnreadable(state.sourceFileName, code);
    platform::Exit(kExitFailed);
  }
  return false;
}

bool IsFrameStart(text::CharsView line, FrameStart& start) {
  if (line.Len() == 0) return false;
  if (HasSeparator(line)) {
    if (start == FrameStart::kNone) start = FrameStart::kSeparator;
    return start == FrameStart::kSeparator;
  }
  if (line[0] == ':') {
    if (start == FrameStart::kNone) start = FrameStart::kHeader;
    return start == FrameStart::kHeader;
  }
  return false;
}

bool NextFrameSource(lists::List source, lists::List& frameLines, std::uint16_t& lineCounter) {
  FrameStart start = FrameStart::kNone;
  lists::DisposeList(frameLines);
  lists::NewList(frameLines);
  const std::uint16_t count = frames::Count(source);
  std::vector<char> bytes;
  std::int16_t kind = 0;
  // Up to the first frame start.
  for (;;) {
    if (lineCounter == 0 || lineCounter > count) return false;
    ReadLine(source, lineCounter++, bytes, kind);
    if (IsFrameStart(LineView(bytes), start)) break;
  }
  std::uint16_t taken = 0;
  for (;;) {
    lists::InsertBlock(bytes.data(), static_cast<std::uint16_t>(bytes.size()), kind, frameLines,
                       ++taken);
    if (lineCounter > count || lineCounter == 0) return false;
    ReadLine(source, lineCounter, bytes, kind);
    if (IsFrameStart(LineView(bytes), start)) return true;
    ++lineCounter;
  }
}

}  // namespace driver
