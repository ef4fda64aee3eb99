// Set-up shared by the screen tests: a fresh heap and storage, an 80x25 text mode whose
// renderer writes into a discarding sink (never onto the terminal the tests run in), the
// screen modules started, error reports recorded, and keys fed through a pipe.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/piped_keys.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/start_up.h"
#include "fixtures/video_cells.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/ansi_console.h"
#include "platform/bios_video.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/video_output.h"
#include "screen/messages.h"
#include "screen/screen_interface.h"
#include "screen/video_layer.h"
#include "screen/window_prims.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"
#include "support/keyboard_ops.h"
#include "text/codec.h"
#include "text/sets.h"

// A C string as a read-only string of the system.
inline text::CharsView View(const char* s) { return text::CharsView(s, std::strlen(s) + 1); }

inline std::vector<std::string>& Reports() {
  static std::vector<std::string> reports;
  return reports;
}

inline void RecordReport(text::CharsView message) {
  Reports().emplace_back(message.data, message.Len());
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { StartScreen(""); }
  void TearDown() override { keys_.Restore(); }

  // Everything from a fresh heap up, with the given VideoMethod value.
  void StartScreen(const char* method, std::uint8_t mode = 3) {
    vbtest::StartUp(vbtest::Layer::kFilesAndScreen, {.videoMethod = method});
    support::ReportError = RecordReport;
    Reports().clear();
    if (mode != 3) {
      // The PC switched into another mode, and the screen layer brought up again on it.
      platform::VideoRegs r;
      r.ah = 0x00;
      r.al = mode;
      platform::Int10(r);
      screen::InitVideo(text::CharsView(method, std::char_traits<char>::length(method) + 1));
      screen::InitWindowPrims();
      screen::InitScreenInterface();
    }
  }

  // The keys the next reads get, as DOS key bytes on standard input.
  void Keys(const std::string& bytes) { keys_.Feed(bytes); }

  // From now on every wait for a key appends a snapshot of the screen to file (emptied first).
  static void Snapshots(const std::string& file) {
    std::remove(file.c_str());
    ::setenv("VB_SCREEN_DUMP", file.c_str(), 1);
    platform::InitVideoOutput();
    ::unsetenv("VB_SCREEN_DUMP");
  }
  // A file in a directory of this test's own, so that two runs at once do not meet.
  std::string Scratch(const std::string& name) const { return scratch_ / name; }
  static std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Text of row (1-based) of video memory from col, n cells.
  static std::string VideoText(int col, int row, int n) { return VideoCells(col, row, n); }
  static std::uint8_t VideoAttr(int col, int row) { return VideoCellAttribute(col, row); }
  static std::vector<std::uint8_t> VideoCopy() {
    const std::uint8_t* m = platform::VideoMemory();
    return std::vector<std::uint8_t>(m, m + platform::VideoColumns() * platform::VideoRows() * 2);
  }

  // "" when both screens are equal, else where they first differ.
  static std::string Difference(const std::vector<std::uint8_t>& a,
                                const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (a[i] != b[i]) {
        std::size_t cell = i / 2;
        return "column " + std::to_string(cell % platform::VideoColumns() + 1) + " row " +
               std::to_string(cell / platform::VideoColumns() + 1) +
               (i % 2 ? " attribute " : " character ") + std::to_string(a[i]) + " vs " +
               std::to_string(b[i]);
      }
    }
    return a.size() == b.size() ? "" : "sizes differ";
  }

  PipedKeys keys_;
  testing_files::ScratchDir scratch_;
};
