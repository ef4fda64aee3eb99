// Frame lookup and replacement in the source held as a list of lines.
#include "driver/frame_lookup.h"

#include "driver/batch_source.h"
#include "driver/driver_state.h"
#include "lists/text_lines.h"
#include "text/search.h"
#include "text/strings.h"

namespace driver {

namespace {

// Only the beginning of a line matters here: a header, a separator or an end line.
using LineStart = text::Chars<200>;

void Line(lists::List l, std::uint16_t i, LineStart& s) { lists::GetTextLine(l, i, s); }

bool IsEndLine(text::CharsView line) { return text::Contains("--------------------", line); }

// How many lines the frame beginning at start takes, up to the next frame start.
std::uint16_t FrameLength(lists::List source, std::uint16_t start) {
  lists::List lines = 0;
  std::uint16_t counter = start;
  const bool more = NextFrameSource(source, lines, counter);
  lists::DisposeList(lines);
  const std::uint16_t end = more ? counter : static_cast<std::uint16_t>(lists::ListLength(source) + 1);
  return static_cast<std::uint16_t>(end - start);
}

}  // namespace

std::uint16_t FindFrameStart(lists::List source, text::CharsView name) {
  // No name names no frame: the key ":" alone would match the first header of all.
  if (!lists::IsList(source) || text::Length(name) == 0) return 0;
  text::Chars<20> key;
  if (name.Len() == 0 || name[0] != ':') text::Assign(":", key);
  text::Append(key, name);
  const std::uint16_t count = lists::ListLength(source);
  LineStart line;
  std::uint16_t header = 0;
  for (std::uint32_t i = 1; i <= count && header == 0; ++i) {
    Line(source, i, line);
    if (text::Length(key) > 0 && text::Pos(key, line) == 0) header = i;
  }
  if (header == 0) return 0;
  if (header < count) {
    Line(source, static_cast<std::uint16_t>(header + 1), line);
    FrameStart start = FrameStart::kNone;
    if (IsFrameStart(line, start)) return header;
  }
  // The header stands inside a command area when a separator line is above it with no end line
  // between them; otherwise the frame is a header followed by its text and begins at its header.
  for (std::uint16_t i = static_cast<std::uint16_t>(header - 1); i >= 1; --i) {
    Line(source, i, line);
    FrameStart start = FrameStart::kSeparator;
    if (IsFrameStart(line, start) && line[0] != ':') return i;
    if (IsEndLine(line)) break;
  }
  return header;
}

bool LookUpFrame(text::CharsView name, lists::List& lines) {
  text::Assign(name, state.lastFrameName);
  const std::uint16_t start = FindFrameStart(state.source, name);
  if (start == 0) return false;
  std::uint16_t counter = start;
  NextFrameSource(state.source, lines, counter);
  // The frame lines are another frame's now: a frame compiled from the old ones is no longer
  // the current frame.
  if (&lines == &state.frameLines) lists::DisposeList(state.compiledFrame);
  return true;
}

void ReplaceFrame(text::CharsView name, lists::List lines) {
  if (!lists::IsList(state.source)) lists::NewList(state.source);
  std::uint16_t start = FindFrameStart(state.source, name);
  if (start == 0) {
    start = static_cast<std::uint16_t>(lists::ListLength(state.source) + 1);
  } else {
    lists::Delete(state.source, start, FrameLength(state.source, start));
  }
  lists::CopyLines(lines, 1, 65535, state.source, start);
  state.sourceChanged = true;
}

std::uint16_t HeaderName(lists::List lines, text::CharsRef name) {
  text::Assign("", name);
  const std::uint16_t count = lists::IsList(lines) ? lists::ListLength(lines) : 0;
  for (std::uint32_t i = 1; i <= count; ++i) {
    text::Chars<256> line;
    lists::GetTextLine(lines, i, line);
    if (line[0] != ':') continue;
    text::Delete(line, 0, 1);
    text::CompressBlanks(line);
    const std::size_t blank = text::Pos(" ", line);
    if (blank < line.kCapacity) text::SetLength(line, blank);
    text::Assign(line, name);
    return i;
  }
  return 0;
}

}  // namespace driver
