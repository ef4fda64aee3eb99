// Batch compilation: every frame of the source compiled and stored, one progress line each.
#include "driver/batch_mode.h"

#include "compiler/compiler.h"
#include "driver/batch_output.h"
#include "driver/batch_source.h"
#include "driver/driver_state.h"
#include "frames/frame.h"
#include "platform/process.h"
#include "support/dos_file.h"
#include "text/strings.h"

namespace driver {

namespace {

// The name written after ":" on the frame's first header line, for a frame the compiler
// refused before it read the header.
void HeaderName(lists::List lines, text::CharsRef name) {
  text::Assign("", name);
  const std::uint16_t count = frames::Count(lines);
  for (std::uint16_t i = 1; i <= count; ++i) {
    text::Chars<256> line;
    std::int16_t kind = 0;
    lists::GetElmt(lines, i, line, kind);
    if (line[0] != ':') continue;
    text::Delete(line, 0, 1);
    text::CompressBlanks(line);
    const std::size_t blank = text::Pos(" ", line);
    if (blank < line.kCapacity) text::SetLength(line, blank);
    text::Assign(line, name);
    return;
  }
}

void ReportRefused(lists::List lines) {
  text::Chars<21> name;
  HeaderName(lines, name);
  text::Chars<96> message("Frame ");
  text::Append(message, name);
  text::Append(message, " not compiled: Too little memory");
  support::WriteLine(support::kStdErr, message);
}

void WriteProgress(text::CharsView frameName) {
  text::Chars<128> line(frameName);
  text::RightJustify(line, 20);
  text::Append(line, " added to ");
  text::Append(line, state.displayFileName);
  text::Append(line, ".");
  support::WriteLine(support::kStdOut, line);
}

}  // namespace

void RunBatch() {
  state.batch = true;
  state.paramCounter = 0;
  if (!OpenSource()) return;
  if (!OpenOutputDisplayFile()) return;
  bool anyFailed = false;
  bool more = true;
  while (more) {
    more = NextFrameSource(state.source, state.frameLines, state.sourceLineCounter);
    if (frames::Count(state.frameLines) == 0) continue;
    lists::DisposeList(state.compiledFrame);
    state.frameName = text::Chars<20>();
    compiler::CompileFrame(state.frameLines, state.compiledFrame, state.frameName,
                           state.errorText, state.errorLine);
    if (!lists::IsList(state.compiledFrame)) {
      ReportRefused(state.frameLines);  // nothing to store for it
      anyFailed = true;
      continue;
    }
    if (state.errorLine != 0) {
      ReportCompileError(state.frameName, state.errorText, state.errorLine);
      anyFailed = true;
    }
    if (StoreFrame(state.displayFile, state.compiledFrame, state.frameName))
      WriteProgress(state.frameName);
    else
      anyFailed = true;
  }
  state.endOfSource = true;
  // A run in which a frame failed must not look like success to make or a script.
  if (anyFailed) platform::Exit(2);
}

}  // namespace driver
