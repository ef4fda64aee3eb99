// Test set-up for the compiler: a fresh heap and modules, recorders for the error report and
// for messages shown by name, and readers for the parts of a compiled frame.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "fixtures/start_up.h"
#include "frames/frame_layout.h"
#include "frames/value_encoding.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"
#include "text/codec.h"
#include "text/search.h"

namespace compiler_test {

// Compiles frame sources given as string vectors and lets a test read the result back as plain C++
// values. SetUp starts the modules, empties the two shared vectors and points the message hooks at
// them. Compile turns the source into a list, runs the compiler and returns a Compiled, whose
// methods copy elements out of the result list. The fixture keeps both lists until TearDown
// disposes of them, so a Compiled can be read only while its test runs.
inline std::vector<std::string> reports;   // through the error report
inline std::vector<std::string> messages;  // shown by name

inline std::string Str(text::CharsView v) { return std::string(v.data, v.Len()); }

// Low byte first: 34 12 gives 0x1234. The at() calls throw when the element is too short.
inline std::uint16_t Word(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
inline std::int32_t Long(const std::vector<unsigned char>& b, std::size_t at) {
  std::uint32_t u = 0;
  // Starts at the highest byte, so four FF bytes give 0xFFFFFFFF, which the cast turns into -1.
  for (int i = 3; i >= 0; --i) u = (u << 8) | b.at(at + i);
  return static_cast<std::int32_t>(u);
}
inline double Real(const std::vector<unsigned char>& b, std::size_t at) {
  double x = 0;
  // Copied because the offset need not be aligned for a double. Nothing checks the range here:
  // eight bytes must remain from at.
  std::memcpy(&x, b.data() + at, sizeof x);
  return x;
}
inline std::string Text(const std::vector<unsigned char>& b, std::size_t at, std::size_t cap) {
  std::string s(reinterpret_cast<const char*>(b.data() + at), cap);
  // Without a 0 byte find returns npos, and all cap characters are kept.
  return s.substr(0, s.find('\0'));
}

inline lists::List MakeLines(const std::vector<std::string>& lines) {
  lists::List l = 0;
  lists::NewList(l);
  for (const std::string& s : lines) {
    // The size takes in the terminator, so "AB" is stored as three bytes; Strings relies on it to
    // find the end.
    lists::InsertBlock(s.c_str(), static_cast<std::uint16_t>(s.size() + 1), lists::kString, l, 0xFFFF);
  }
  return l;
}

inline std::vector<unsigned char> Element(lists::List l, std::uint16_t pos) {
  platform::Address addr = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(l, pos, addr, size, kind);
  const auto* p = static_cast<const unsigned char*>(platform::Ptr(addr));
  // A copy, so the bytes stay usable after the list changes or is disposed of.
  return std::vector<unsigned char>(p, p + size);
}

inline std::vector<std::string> Strings(lists::List l) {
  std::vector<std::string> out;
  // List positions count from 1.
  for (std::uint16_t i = 1; i <= lists::ListLength(l); ++i) {
    std::vector<unsigned char> e = Element(l, i);
    out.emplace_back(reinterpret_cast<const char*>(e.data()));
  }
  return out;
}

// A compiled frame and the outputs of CompileFrame.
struct Compiled {
  // A handle, not a copy: copies of a Compiled share one list, which the fixture disposes of.
  lists::List result = 0;
  std::string name;
  std::string error;
  std::uint16_t line = 0;

  lists::List Child(std::uint16_t pos) const {
    lists::List c = 0;
    lists::GetChildList(result, pos, c);
    return c;
  }
  std::string String(std::uint16_t pos) const {
    return std::string(reinterpret_cast<const char*>(Element(result, pos).data()));
  }
  std::vector<unsigned char> Window() const { return Element(result, frames::kWindowElement); }
  std::vector<unsigned char> Field(std::uint16_t n) const {
    return Element(Child(frames::kFieldElement), n);
  }
  std::uint16_t Fields() const { return lists::ListLength(Child(frames::kFieldElement)); }
  std::vector<frames::TextSegment> Segments() const {
    std::vector<frames::TextSegment> out;
    lists::List segs = Child(frames::kSegmentElement);
    for (std::uint16_t i = 1; i <= lists::ListLength(segs); ++i) {
      std::vector<unsigned char> e = Element(segs, i);
      frames::TextSegment s;
      frames::UnpackSegment(reinterpret_cast<const char*>(e.data()), e.size(), s);
      // Decoding works in place on the segment just unpacked, so the order of the two calls
      // matters.
      frames::DecodeSegment(s);
      out.push_back(s);
    }
    return out;
  }
};

class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vbtest::StartUp(vbtest::Layer::kCompilerAndEntry, {.memoryKib = 16 * 1024});
    reports.clear();
    messages.clear();
    // Set after StartUp, because initialising the error report fills this hook and would replace
    // the recorder. The lambda captures nothing, as a plain function pointer requires, which is
    // why the vectors are global. It returns, so the code that reported carries on.
    support::ReportError = [](text::CharsView m) { reports.push_back(Str(m)); };
    frames::ShowEncodingMessage = [](text::CharsView m) { messages.push_back(Str(m)); };
  }

  void TearDown() override {
    for (lists::List& l : made_) lists::DisposeList(l);
    compiler::ReleaseColourNesting();
  }

  Compiled Compile(const std::vector<std::string>& source) {
    Compiled c;
    lists::List lines = MakeLines(source);
    made_.push_back(lines);
    // A recognisable start value: a test that finds "previous" in Compiled::name knows that the
    // compiler left the name alone.
    char name[21] = "previous";
    char error[256] = {};
    compiler::CompileFrame(lines, c.result, name, error, c.line);
    made_.push_back(c.result);
    c.name = Str(name);
    c.error = Str(error);
    return c;
  }

  // A frame named F with the given command lines and text lines.
  Compiled CompileFrame(const std::vector<std::string>& commands,
                        const std::vector<std::string>& text = {}) {
    std::vector<std::string> source = {":F", std::string(20, '=')};
    source.insert(source.end(), commands.begin(), commands.end());
    source.push_back(std::string(20, '-'));
    source.insert(source.end(), text.begin(), text.end());
    return Compile(source);
  }

 private:
  std::vector<lists::List> made_;
};

}  // namespace compiler_test
