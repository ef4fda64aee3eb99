// Set-up for the text editor's tests: the screen and the frame run-time started, keys fed
// through a pipe, texts built from and read back into vectors of lines, frames compiled from
// small display sources.
#pragma once

#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "entry/edit_params.h"
#include "entry/editor.h"
#include "entry/sound.h"
#include "frames/dialogue.h"
#include "frames/display_file.h"
#include "frames/frame.h"
#include "frames/frame_stack.h"
#include "frames/frames_fixture.h"
#include "frames/value_encoding.h"
#include "platform/speaker.h"
#include "screen/screen_fixture.h"
#include "support/file_ops.h"
#include "text/strings.h"

namespace editor_test {

using TextLines = std::vector<std::string>;

// The DOS bytes of one key: an extended key is 0 and its scan code.
inline std::string K(std::uint16_t code) {
  if (code < 256) return std::string(1, static_cast<char>(code));
  return std::string(1, '\0') + static_cast<char>(code - 256);
}

namespace key {
inline constexpr std::uint16_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kShiftTab = 271,
                               kAltU = 278, kAltI = 279, kAltD = 288, kF1 = 315, kF3 = 317,
                               kF4 = 318, kF7 = 321, kF10 = 324, kHome = 327, kUp = 328,
                               kPgUp = 329, kLeft = 331, kRight = 333, kEnd = 335, kDown = 336,
                               kPgDn = 337, kIns = 338, kDel = 339, kShiftF7 = 346, kCtrlLeft = 371,
                               kCtrlRight = 372, kCtrlPgDn = 374, kCtrlPgUp = 388;
}  // namespace key

inline lists::List MakeText(const TextLines& lines) {
  return frames_test::MakeLines(lines);
}

inline TextLines ReadText(lists::List l) {
  TextLines lines;
  for (std::uint16_t i = 1; lists::IsList(l) && i <= lists::ListLength(l); ++i) {
    char buf[512] = {};
    std::int16_t kind = 0;
    lists::GetElmt(l, i, buf, sizeof buf - 1, kind);
    lines.emplace_back(buf);
  }
  return lines;
}

inline std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

class EditorTest : public ScreenTest {
 protected:
  void SetUp() override { Start(80, 25); }

  void Start(std::uint16_t cols, std::uint16_t rows) {
    vbtest::StartUp(vbtest::Layer::kCompilerAndEntry, {.screenCols = cols, .screenRows = rows});
    support::ReportError = RecordReport;
    Reports().clear();
    platform::InitSpeaker(-1);
    entry::InitSound();
    Messages().clear();
    frames::FrameMessage = [](text::CharsView m) { Messages().emplace_back(m.data, m.Len()); };
  }
  void TearDown() override {
    compiler::ReleaseColourNesting();
    ScreenTest::TearDown();
  }

  // The movement keys out of the field exit keys, as whole-screen editing has them.
  static void FreeMovement() {
    for (std::uint16_t k : {key::kUp, key::kDown, key::kLeft, key::kRight, key::kPgUp, key::kPgDn,
                            key::kTab, key::kShiftTab, key::kCtrlPgUp, key::kCtrlPgDn}) {
      frames::FieldExitKeys[k / 16] =
          static_cast<std::uint16_t>(frames::FieldExitKeys[k / 16] & ~(1u << (k % 16)));
    }
  }

  // Error beeps: each is a warble of four tones.
  static std::uint32_t Beeps() { return platform::SpeakerActivity().tones / 4; }

  // The text line the cursor is on, and its column from 0.
  static std::uint32_t CursorLine(const entry::EditParams& p) {
    return p.topLine + p.cursorRow - 1u;
  }
  static std::uint32_t CursorColumn(const entry::EditParams& p) {
    return p.leftColumn - 1u + p.cursorColumn - 1u;
  }

  // A frame compiled from source, set up as the run-time sets up a loaded frame.
  frames::Frame CompileFrame(const TextLines& source) {
    lists::List result = frames_test::CompileSource(source);
    frames::Frame frm = nullptr;
    frames::NewFrame(screen::kBaseWindow, frm);
    lists::DisposeList(frm->root);
    frames::AttachFrameList(*frm, result);
    return frm;
  }
};

}  // namespace editor_test
