// State shared by the parts of the compiler: the source being read, the frame being built and
// what lives for the whole run. Only the compiler's own files include this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/tokenizer.h"
#include "format/field_record.h"
#include "format/frame_kind.h"
#include "frames/frame_layout.h"
#include "lists/gen_list.h"
#include "platform/memory.h"
#include "text/chars.h"

namespace compiler {

// The compiler writes the layout the frames read; its own files name it without the prefix.
namespace window = frames::window;
namespace field = frames::field;
using enum frames::FrameElement;
using frames::Role;
using enum frames::Role;
using frames::kRecordKind;

struct Colour {
  std::uint8_t foreground = 0;
  std::uint8_t background = 0;
  std::uint8_t attribute = 0;
};

inline constexpr std::uint8_t kNoAttribute = 5;
inline constexpr std::size_t kCodeCapacity = 256;
inline constexpr std::size_t kLinkCount = 4;  // above, below, left, right

// Kept from frame to frame; reset only by InitCompiler.
struct RunState {
  char fieldMark = '#';
  Colour roles[kRoleCount];
  Colour base;  // frame text outside any colour code: the bottom of the nesting
  char codes[kCodeCapacity] = {};
  Colour codeColours[kCodeCapacity];
  platform::Address nesting = 0;  // innermost open colour code or field mark; 0 = bottom
};

// One frame's source position and results.
struct FrameState {
  lists::List lines = 0;
  std::uint16_t lineCount = 0;
  std::uint16_t lineNo = 0;
  std::uint16_t pos = 1;
  char token[kTokenCapacity] = {};
  char delim = 0;

  bool failed = false;
  char errorText[256] = {};
  std::uint16_t errorLine = 0;

  char helpFrame[20] = {};
  char parentFrame[20] = {};
  char nextFrame[20] = {};
  char links[kLinkCount][20] = {};

  lists::List data = 0, prompts = 0, helpText = 0, editors = 0, fields = 0, segments = 0;

  std::uint16_t left = 0, top = 0, right = 255, bottom = 255;
  char entryBox[window::kBoxLength] = {};
  char exitBox[window::kBoxLength] = {};
  char caption[window::kCaptionLength] = {};
  std::uint16_t heading = 0;
  bool clearFirst = true;
  format::FrameKind kind = format::FrameKind::kInput;
  bool replace = false;
  std::uint16_t width = 0, height = 0;

  // Warnings met in the FIELDS section, each with the line of its declaration; they are told
  // once the whole frame compiled, since a frame that fails is reported by its error alone.
  struct Warning {
    std::uint16_t line;
    std::string text;
  };
  std::vector<Warning> declarationWarnings;
};

extern RunState run;
extern FrameState frame;

// The current line, " : " and the message; the error line is the current line number.
// Returns false so that a failing parser can end with `return Fail("...")`.
bool Fail(text::CharsView message);
// The message alone.
bool FailWithoutLine(text::CharsView message);

// dst := the string in src, cut to dst's capacity, with every byte after it 0. Records are
// stored whole, so nothing of an earlier, longer token may stay behind the terminator.
void CopyText(text::CharsView src, text::CharsRef dst);

// The box sets.
extern const char kSingleBox[window::kBoxLength];
extern const char kDoubleBox[window::kBoxLength];
extern const char kNoBox[window::kBoxLength];

// The command area (header, frame commands, sections). True when the end line was reached.
bool CompileFrameCommands(text::CharsRef frameName);
bool CompileWindowSection();
bool CompileColorSection();
bool CompileFieldSection();
// The lines after the end line become text segments.
void CompileFrameText();
// A warning when a field's text, its initial value, looks like a placeholder rather than a value:
// record is the field's record, text the text of its segment.
void CheckFieldText(const format::FieldRecord& record, text::CharsView text);
// A warning about the declaration on line (1-based, of the frame), told when the frame compiled.
void WarnAboutDeclaration(std::uint16_t line, std::string text);

void InitColours();

}  // namespace compiler
