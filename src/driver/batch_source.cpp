// Reading the source and splitting it into frames.
#include "driver/batch_source.h"

#include <cstring>
#include <vector>

#include "driver/batch_questions.h"
#include "driver/driver_state.h"
#include "frames/frame.h"
#include "lists/text_file.h"
#include "lists/text_lines.h"
#include "support/dos_file.h"
#include "text/strings.h"

namespace driver {

namespace {

bool HasSeparator(text::CharsView line) {
  const std::size_t n = line.Len();
  std::size_t run = 0;
  for (std::size_t i = 0; i < n; ++i) {
    run = line.data[i] == '=' ? run + 1 : 0;
    if (run == 20) return true;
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

void ReportUnreadable(text::CharsView name, support::ResultCode code) {
  text::Chars<128> message(name);
  text::Chars<80> reason;
  support::DosErrorText(code, reason);
  text::Append(message, ": ");
  text::Append(message, reason);
  support::WriteLine(support::kStdErr, message);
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
      if (lists::WriteTextFile(state.sourceFileName, state.source) != support::kOk) return false;
    }
    lists::DisposeList(state.source);
  }
  for (;;) {
    if (!AskString("EdtName", state.rememberedFileName, state.sourceFileName)) return false;
    state.rememberedFileName = state.sourceFileName;
    DefaultExtension(state.sourceFileName, ".EDT");
    lists::List text = 0;
    const support::ResultCode code = lists::ReadTextFile(state.sourceFileName, text);
    if (code == support::kOk) {
      lists::DisposeList(state.source);
      state.source = text;
      lists::DetabText(state.source, state.tabExpanded);
      state.sourceLineCounter = 1;
      return true;
    }
    lists::DisposeList(text);
    ReportUnreadable(state.sourceFileName, code);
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
