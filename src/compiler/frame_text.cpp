// Frame text: the screen image after the end line becomes text segments, with colour codes
// switching colours and field marks bracketing the declared fields in order.
#include <cstring>

#include "compiler/compiler_state.h"
#include "frames/value_encoding.h"
#include "storage/vstorage.h"
#include "support/error_report.h"
#include "text/strings.h"

namespace compiler {

namespace {

// A node of the colour nesting: code, foreground, background, attribute, the enclosing node,
// the nested node. The bottom node is not stored: it is the base text colour, code blank.
constexpr std::uint16_t kNodeSize = 12;
constexpr char kTooLittleMemory[] = "Too little memory";

// Offsets: code 0, colours 1 to 3, enclosing address 4 to 7, nested address 8 to 11. The addresses
// are copied bytewise, and the view does not own the node.
struct NodeView {
  unsigned char* p;
  char Code() const { return static_cast<char>(p[0]); }
  Colour Colours() const { return {p[1], p[2], p[3]}; }
  platform::Address Enclosing() const {
    platform::Address a;
    std::memcpy(&a, p + 4, 4);
    return a;
  }
  void SetLinks(platform::Address enclosing, platform::Address nested) {
    std::memcpy(p + 4, &enclosing, 4);
    std::memcpy(p + 8, &nested, 4);
  }
  void SetNested(platform::Address nested) { std::memcpy(p + 8, &nested, 4); }
};

NodeView Node(platform::Address a) { return {platform::PtrAs<unsigned char>(a)}; }

char CurrentCode() { return run.nesting == 0 ? ' ' : Node(run.nesting).Code(); }
Colour CurrentColours() { return run.nesting == 0 ? run.base : Node(run.nesting).Colours(); }
bool SomethingOpen() { return run.nesting != 0; }

void Push(char code, Colour c) {
  // Without memory the nesting stays as it was, and this function tells its caller nothing.
  if (!storage::DosAvail(kNodeSize)) {
    support::ReportError(text::CharsView(kTooLittleMemory));
    return;
  }
  platform::Address a = 0;
  storage::DosAlloc(a, kNodeSize);
  if (a == 0) {
    support::ReportError(text::CharsView(kTooLittleMemory));
    return;
  }
  NodeView n = Node(a);
  n.p[0] = static_cast<unsigned char>(code);
  n.p[1] = c.foreground;
  n.p[2] = c.background;
  n.p[3] = c.attribute;
  // The old innermost node must be linked from both sides before run.nesting moves on to the new
  // one.
  n.SetLinks(run.nesting, 0);
  if (run.nesting != 0) Node(run.nesting).SetNested(a);
  run.nesting = a;
}

bool Pop() {
  if (run.nesting == 0) return Fail("Improper nesting of color codes");
  platform::Address a = run.nesting;
  // The link is read before the node is freed, as the node's bytes may not be used afterwards.
  run.nesting = Node(a).Enclosing();
  if (run.nesting != 0) Node(run.nesting).SetNested(0);
  storage::DosDealloc(a, kNodeSize);
  return true;
}

struct Builder {
  std::uint16_t row = 0;
  std::uint16_t fieldMarks = 0;  // opening field marks seen so far in this frame
  frames::TextSegment seg;
  std::size_t len = 0;
};

// Takes the colours in force now, so codes and marks must be pushed or popped before the call. The
// field number is the count of opening marks, which is also the number of the field record; 0 is
// text outside fields.
void StartSegment(Builder& b, std::uint16_t column, bool inField) {
  Colour c = CurrentColours();
  b.seg = frames::TextSegment{};
  b.seg.row = b.row;
  b.seg.column = column;
  b.seg.field = inField ? b.fieldMarks : 0;
  b.seg.foreground = c.foreground;
  b.seg.background = c.background;
  b.seg.attribute = c.attribute;
  b.len = 0;
}

void Add(Builder& b, char ch) {
  // Characters beyond the capacity of a segment are dropped.
  if (b.len < frames::kSegmentTextLength) b.seg.text[b.len++] = ch;
}

void TrimTrailingBlanks(Builder& b) {
  while (b.len > 0 && b.seg.text[b.len - 1] == ' ') b.seg.text[--b.len] = 0;
}

void CloseSegment(Builder& b) {
  std::uint16_t last = static_cast<std::uint16_t>(b.seg.column + b.len - 1);
  std::uint16_t index = static_cast<std::uint16_t>(lists::ListLength(frame.segments) + 1);
  if (b.seg.field != 0 && b.seg.field <= lists::ListLength(frame.fields)) {
    std::uint8_t stored[field::kSize] = {};
    std::int16_t kind = 0;
    lists::GetElmt(frame.fields, b.seg.field, stored, field::kSize, kind);
    format::FieldRecord rec = format::DecodeFieldRecord(stored);
    CheckFieldText(rec, text::CharsView(b.seg.text, b.len));
    rec.segment = index;
    if (rec.kind == format::FieldKind::kEditor) {
      // The line count becomes the bottom row; the last column of the marks the right edge.
      auto bottom = static_cast<std::uint16_t>(rec.lines + b.seg.row - 1);
      rec.lines = bottom;
      if (bottom > frame.height) frame.height = bottom;
      auto right = static_cast<std::uint16_t>(frame.replace ? last + 1 : last);
      rec.rightCol = right;
      if (right > frame.width) frame.width = right;
    }
    format::EncodeFieldRecord(rec, stored);
    lists::ReplaceBlock(stored, field::kSize, kind, frame.fields, b.seg.field);
  }
  if (b.seg.row > frame.height) frame.height = b.seg.row;
  if (last > frame.width) frame.width = last;
  frames::TextSegment encoded = b.seg;
  frames::EncodeSegment(encoded);
  char stored[frames::kStoredSegmentCapacity];
  std::size_t n = frames::PackSegment(encoded, stored);
  lists::InsertBlock(stored, static_cast<std::uint16_t>(n), lists::kString, frame.segments, 0xFFFF);
}

// Index of each code character in the colour-code table, -1 for other characters; built when
// a frame's text begins, since codes change only in COLORS sections.
int codeIndex[256];

void IndexColourCodes() {
  for (int& i : codeIndex) i = -1;
  std::size_t n = text::CharsView(run.codes).Len();
  // Runs from the end to the start so that, for a character listed twice, the first entry wins.
  for (std::size_t i = n; i-- > 0;) codeIndex[static_cast<unsigned char>(run.codes[i])] = static_cast<int>(i);
}

bool IsColourCode(char ch) { return codeIndex[static_cast<unsigned char>(ch)] >= 0; }

Colour CodeColours(char ch) {
  int i = codeIndex[static_cast<unsigned char>(ch)];
  return i >= 0 ? run.codeColours[i] : run.base;
}

// One text line in the current line buffer; false after an error.
bool CompileTextLine(Builder& b) {
  text::CharsRef line = CurrentLine();
  // Starts as false on each line, whereas open codes and marks in run.nesting carry over from the
  // line before.
  bool inField = false;
  bool first = true;
  // Set when a code or mark was passed. The next ordinary character, even a blank, then starts a
  // new segment with the colours now in force.
  bool changed = false;
  unsigned blanks = 0;
  std::size_t p = 0;  // 0-based; columns are p + 1
  std::size_t len = line.Len();
  while (p < len) {
    char ch = line[p];
    bool mark = ch == run.fieldMark;
    bool code = !mark && IsColourCode(ch);
    // Segments start only when there is a character to put in them, so leading blanks make none
    // and several codes in a row cause a single change.
    if (!mark && !code && (changed || ch != ' ')) {
      if (first) {
        StartSegment(b, static_cast<std::uint16_t>(p + 1), inField);
        first = false;
      } else if (changed || (blanks >= 3 && !SomethingOpen())) {
        if (blanks >= 3) TrimTrailingBlanks(b);
        CloseSegment(b);
        StartSegment(b, static_cast<std::uint16_t>(p + 1), inField);
      }
      changed = false;
    }
    if (mark) {
      // The bottom node's code is a blank, so a blank field mark finds nothing to close.
      bool opens = CurrentCode() != run.fieldMark;
      // Only the innermost entry is compared, so a colour code opened inside a field must be
      // closed before a mark can close that field.
      if (!opens) {
        if (!Pop()) return false;
        inField = false;
      } else {
        // The mark is pushed with the current colours, so opening a field changes none.
        Push(run.fieldMark, CurrentColours());
        inField = true;
        ++b.fieldMarks;
      }
      if (frame.replace) {
        // The mark becomes a blank and keeps its column. An opening mark followed by text is
        // stepped over: "#abc#" at column 1 puts the field's text in columns 2 to 4. Otherwise p
        // stays, and the blank is handled as text on the next pass.
        line[p] = ' ';
        if (opens && p + 1 < len && line[p + 1] != ' ') {
          Add(b, ' ');
          ++p;
        }
      } else {
        // The next character moves into place p, so p is not advanced and later columns shift
        // left: in "ab#cd#" the "c" lands in column 3.
        text::Delete(line, p, 1);
        --len;
      }
      blanks = 0;
      changed = true;
    } else if (code) {
      // The same code closes what it opened; a different one nests inside it.
      if (SomethingOpen() && CurrentCode() == ch) {
        if (!Pop()) return false;
      } else {
        Push(ch, CodeColours(ch));
      }
      text::Delete(line, p, 1);
      --len;
      blanks = 0;
      changed = true;
    } else if (ch == ' ') {
      ++p;
      ++blanks;
      // Inside a code or mark each blank counts. Outside, the first two of a run are kept in case
      // the text goes on, and the rest are dropped because the segment will be split there.
      if (SomethingOpen() || (blanks <= 2 && !first)) Add(b, ' ');
    } else {
      Add(b, ch);
      ++p;
      blanks = 0;
    }
  }
  if (!first) CloseSegment(b);
  return true;
}

bool Contains(text::CharsView line, const char* pattern) {
  // An index below the capacity is taken as a find.
  return text::Pos(text::CharsView(pattern, std::strlen(pattern)), line) < line.cap;
}

void LoadTextLine(std::uint16_t lineNo) {
  LoadLine(frame.lines, lineNo);
  // Columns are counted from character positions, so tabs must become blanks before the line is
  // scanned.
  text::ExpandTabs(CurrentLine());
  text::RemoveChar('\f', CurrentLine());
}

}  // namespace

void CompileFrameText() {
  Builder b;
  IndexColourCodes();
  // The current line is still the end line here, so it is advanced before the first load.
  while (frame.lineNo < frame.lineCount) {
    ++frame.lineNo;
    LoadTextLine(frame.lineNo);
    if (Contains(CurrentLine(), "(*")) {
      // A comment line is no text row; an unclosed one runs to the line that closes it.
      if (Contains(CurrentLine(), "*)")) continue;
      while (frame.lineNo < frame.lineCount) {
        ++frame.lineNo;
        LoadTextLine(frame.lineNo);
        if (Contains(CurrentLine(), "*)")) break;
      }
      continue;
    }
    ++b.row;
    // Stops at the first error, so the count check below cannot replace its message.
    if (!CompileTextLine(b)) return;
  }
  std::uint16_t records = lists::ListLength(frame.fields);
  if (b.fieldMarks < records) {
    FailWithoutLine("More fields in command section than on screen");
  } else if (b.fieldMarks > records) {
    FailWithoutLine("Fewer fields in command section than on screen");
  }
}

// Frees what is still open, from the innermost outwards, and leaves run.nesting at 0.
// CompileFrameText does not do this itself, so codes left open at the end of a frame stay in
// force.
void ReleaseColourNesting() {
  while (run.nesting != 0) {
    platform::Address a = run.nesting;
    run.nesting = Node(a).Enclosing();
    storage::DosDealloc(a, kNodeSize);
  }
}

}  // namespace compiler
