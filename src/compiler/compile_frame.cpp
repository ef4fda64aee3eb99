// CompileFrame: runs the command-area parsers and the frame-text compiler over one frame's
// source lines and builds the eleven-element compiled frame.
#include "compiler/compiler.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "compiler/compiler_state.h"
#include "format/window_record.h"
#include "lists/block_notation.h"
#include "storage/vstorage.h"
#include "support/error_report.h"
#include "text/strings.h"

namespace compiler {

// CompileFrame replaces the whole of frame for each source, while run carries colours and the
// field mark on to the next one. The parsers work on both directly, so only one compilation can be
// under way at a time.
RunState run;
FrameState frame;
CompileWarningProc CompileWarning = nullptr;

namespace {

constexpr std::uint32_t kLargestSource = 65535;
constexpr char kTooLittleMemory[] = "Too little memory";

// The role colours come from run as they stand when the frame is finished, so a COLORS section in
// this very frame already counts. Foreground and background alternate in the record: role 1 takes
// colours[2] and colours[3].
void BuildWindowRecord(std::uint8_t (&rec)[window::kSize]) {
  format::WindowRecord w;
  w.textWidth = frame.width;
  w.textHeight = frame.height;
  w.heading = frame.heading;
  w.left = frame.left;
  w.right = frame.right;
  w.top = frame.top;
  w.bottom = frame.bottom;
  std::memcpy(w.caption, frame.caption, window::kCaptionLength);
  std::memcpy(w.entryBox, frame.entryBox, window::kBoxLength);
  std::memcpy(w.exitBox, frame.exitBox, window::kBoxLength);
  for (int r = 0; r < kRoleCount; ++r) {
    w.colours[2 * r] = run.roles[r].foreground;
    w.colours[2 * r + 1] = run.roles[r].background;
    w.attributes[r] = run.roles[r].attribute;
  }
  w.kind = frame.kind;
  w.clearFirst = frame.clearFirst;
  format::EncodeWindowRecord(w, rec);
}

void AppendString(lists::List l, text::CharsView s) { lists::Insert(s, lists::kString, l, 0xFFFF); }
void AppendList(lists::List l, lists::List child) {
  // The block is the list handle itself, not the child's contents, so the child lives on as part
  // of l.
  lists::InsertBlock(&child, sizeof child, lists::kSubList, l, 0xFFFF);
}

// Readers find the parts by position: three frame names, the window record, six lists and the
// links make the eleven elements. It also runs after an error, with whatever the parsers had
// gathered.
void BuildResult(lists::List& result) {
  result = 0;
  lists::NewList(result);
  AppendString(result, frame.helpFrame);
  AppendString(result, frame.parentFrame);
  AppendString(result, frame.nextFrame);
  std::uint8_t rec[window::kSize];
  BuildWindowRecord(rec);
  lists::InsertBlock(rec, window::kSize, kRecordKind, result, 0xFFFF);
  for (lists::List l : {frame.data, frame.prompts, frame.helpText, frame.editors, frame.fields,
                        frame.segments}) {
    AppendList(result, l);
  }
  // Without a named link the element is a 0 handle. One name is enough to store all four, empty
  // ones included, because the place in the list tells the direction.
  lists::List links = 0;
  bool named = false;
  for (const auto& link : frame.links) named = named || link[0] != 0;
  if (named) {
    lists::NewList(links);
    for (const auto& link : frame.links) AppendString(links, link);
  }
  AppendList(result, links);
}

bool Record(text::CharsView message, bool withLine) {
  // The first error wins; a later failure on the way out leaves its text and line alone.
  if (frame.failed) return false;
  frame.failed = true;
  char* out = frame.errorText;
  out[0] = 0;
  if (withLine) {
    text::Assign(CurrentLine(), frame.errorText);
    text::Append(frame.errorText, " : ");
  }
  text::Append(frame.errorText, message);
  frame.errorLine = frame.lineNo;
  return false;
}

}  // namespace

bool Fail(text::CharsView message) { return Record(message, true); }

void WarnAboutDeclaration(std::uint16_t line, std::string text) {
  if (CompileWarning != nullptr) frame.declarationWarnings.push_back({line, std::move(text)});
}
bool FailWithoutLine(text::CharsView message) { return Record(message, false); }

// A source that fills dst leaves no terminator: 20 characters into a 16-byte field store the first
// 16 and no 0. Readers must therefore go by the capacity.
void CopyText(text::CharsView src, text::CharsRef dst) {
  std::size_t n = src.Len();
  if (n > dst.cap) n = dst.cap;
  std::memmove(dst.data, src.data, n);
  std::memset(dst.data + n, 0, dst.cap - n);
}

void CompileFrame(lists::List lines, lists::List& result, text::CharsRef frameName,
                  text::CharsRef errorText, std::uint16_t& errorLine) {
  std::int32_t elements = 0, memBytes = 0;
  std::uint16_t subLists = 0;
  std::int32_t bytes = lists::MeasureList(lines, elements, subLists, memBytes);
  if (bytes > static_cast<std::int32_t>(kLargestSource) || storage::VMemAvail() < bytes) {
    support::ReportError(text::CharsView(kTooLittleMemory));
    return;
  }
  // The list handles of the frame before are overwritten, not released, since BuildResult handed
  // them over to that frame's result.
  frame = FrameState{};
  frame.lines = lines;
  frame.lineCount = lists::IsList(lines) ? lists::ListLength(lines) : 0;
  std::memcpy(frame.entryBox, kDoubleBox, window::kBoxLength);
  std::memcpy(frame.exitBox, kSingleBox, window::kBoxLength);
  // The parsers insert into these lists without checking, so they must exist before any parsing
  // starts.
  for (lists::List* l : {&frame.data, &frame.prompts, &frame.helpText, &frame.editors,
                         &frame.fields, &frame.segments}) {
    lists::NewList(*l);
  }
  // Otherwise an early error could quote the last line of the frame before.
  CurrentLine()[0] = 0;

  if (frame.lineCount > 0) {
    // A frame whose header fails must not go on under the name of the frame before it.
    if (frameName.cap > 0) frameName[0] = 0;
    if (CompileFrameCommands(frameName)) CompileFrameText();
  }
  BuildResult(result);
  if (frame.errorLine == 0 && CompileWarning != nullptr) {
    for (const FrameState::Warning& w : frame.declarationWarnings)
      CompileWarning(w.line, text::CharsView(w.text.c_str(), w.text.size() + 1));
  }
  frame.declarationWarnings.clear();
  text::Assign(frame.errorText, errorText);
  errorLine = frame.errorLine;
  // The source list belongs to the caller, so its handle is not kept beyond the call.
  frame.lines = 0;
}

// InitColours must come after run is reset, or the reset would wipe the default colours. A warning
// handler has to be set after this call, which clears it.
void InitCompiler() {
  InitTokenizer();
  run = RunState{};
  CompileWarning = nullptr;
  InitColours();
  frame = FrameState{};
}

}  // namespace compiler
