// Test set-up for the frame model: a fresh heap and modules, recorders for the error report
// and for messages shown by name, and frames compiled from small display sources.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "files/record_file.h"
#include "fixtures/start_up.h"
#include "frames/display_file.h"
#include "frames/frame.h"
#include "frames/value_encoding.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/bios_video.h"
#include "platform/dos_files.h"
#include "screen/screen_interface.h"
#include "screen/video_layer.h"
#include "screen/window_prims.h"
#include "support/error_report.h"
#include "support/file_ops.h"
#include "text/codec.h"
#include "text/search.h"

namespace frames_test {

inline std::vector<std::string> reports;   // through the error report
inline std::vector<std::string> messages;  // shown by name

inline std::string Str(text::CharsView v) {
  return std::string(v.data, v.Len());
}

inline lists::List MakeLines(const std::vector<std::string>& lines) {
  lists::List l = 0;
  lists::NewList(l);
  for (const std::string& s : lines)
    lists::InsertBlock(s.c_str(), static_cast<std::uint16_t>(s.size() + 1), lists::kString, l,
                       0xFFFF);
  return l;
}

// The compiled frame of one frame's source lines (a failure to compile fails the test).
inline lists::List CompileSource(const std::vector<std::string>& source,
                                 std::string* name = nullptr) {
  lists::List lines = MakeLines(source);
  lists::List result = 0;
  char frameName[21] = {};
  char error[256] = {};
  std::uint16_t line = 0;
  compiler::CompileFrame(lines, result, frameName, error, line);
  lists::DisposeList(lines);
  EXPECT_EQ(line, 0) << error;
  if (name != nullptr) *name = Str(frameName);
  return result;
}

class FramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vbtest::StartUp(vbtest::Layer::kFrames, {.memoryKib = 16 * 1024, .videoMethod = nullptr});
    // The compiler, above the frames, makes the frames the tests run.
    compiler::InitCompiler();
    reports.clear();
    messages.clear();
    support::ReportError = [](text::CharsView m) { reports.push_back(Str(m)); };
    frames::FrameMessage = [](text::CharsView m) { messages.push_back(Str(m)); };
    frames::ShowEncodingMessage = [](text::CharsView m) { messages.push_back(Str(m)); };
    files::RecordMessage = [](text::CharsView m) { messages.push_back(Str(m)); };
  }

  void TearDown() override { compiler::ReleaseColourNesting(); }

  // Writes a display file at name whose version record holds version ("" for none) and the
  // frames compiled from their sources.
  std::string MakeDisplayFile(const std::string& name, const std::string& version,
                              const std::vector<std::vector<std::string>>& frames) {
    files::RecordFile f = nullptr;
    files::CreateRecordFile(f, text::CharsView(name.c_str(), name.size() + 1), "");
    if (!version.empty()) {
      files::PutField(f, "RepVers", "RECORD", lists::kString, version.c_str(),
                      static_cast<std::uint16_t>(version.size() + 1));
      files::WriteRecord(f, "RepVers");
    }
    for (const auto& source : frames) {
      std::string frameName;
      lists::List compiled = Compile(source, &frameName);
      text::CharsView n(frameName.c_str(), frameName.size() + 1);
      files::PutField(f, n, "RECORD", lists::kSubList, &compiled, sizeof compiled);
      files::WriteRecord(f, n);
    }
    files::CloseRecordFile(f);
    return name;
  }

  // The compiled frame of a source, or the null list when it did not compile.
  lists::List Compile(const std::vector<std::string>& source, std::string* name = nullptr) {
    return CompileSource(source, name);
  }
};

}  // namespace frames_test
