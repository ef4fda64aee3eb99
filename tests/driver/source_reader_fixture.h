// Test set-up for the batch source reader: a source as bytes handed out a chunk at a time, the
// warnings it gives, and its lines as the reader cuts them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/batch_reader.h"

namespace sourcetest {

struct Bytes {
  std::string data;
  std::size_t at = 0;
  std::size_t chunk = 1;
};

inline support::ResultCode Read(void* context, char* buffer, std::uint16_t n, std::uint16_t& got) {
  auto& b = *static_cast<Bytes*>(context);
  std::size_t k = std::min({b.data.size() - b.at, std::size_t{n}, b.chunk});
  std::memcpy(buffer, b.data.data() + b.at, k);
  b.at += k;
  got = static_cast<std::uint16_t>(k);
  return support::kOk;
}

inline support::ResultCode Rewind(void* context) {
  static_cast<Bytes*>(context)->at = 0;
  return support::kOk;
}

inline std::vector<std::string> warnings;
inline void Warning(std::uint32_t line, const std::string& text) {
  warnings.push_back(std::to_string(line) + ": " + text);
}

// The lines of data read chunk bytes at a time, each numbered in turn.
inline std::vector<std::string> Lines(const std::string& data, std::size_t chunk, bool* utf8 = nullptr) {
  Bytes b{data, 0, chunk};
  driver::SourceReader r;
  EXPECT_EQ(r.Start(driver::ByteSource{Read, Rewind, &b}, Warning), support::kOk);
  if (utf8 != nullptr) *utf8 = r.Utf8();
  std::vector<std::string> lines;
  std::string line;
  std::uint32_t number = 0;
  while (r.NextLine(line, number)) {
    EXPECT_EQ(number, lines.size() + 1);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace sourcetest
