// The cells of video memory as a test reads them back: characters and attribute bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video.h"

// Characters of row (from 1) from col, n cells.
inline std::string VideoCells(int col, int row, int n) {
  std::string s;
  const std::uint8_t* m = platform::VideoMemory();
  for (int c = col; c < col + n; ++c)
    s.push_back(static_cast<char>(m[((row - 1) * platform::VideoColumns() + c - 1) * 2]));
  return s;
}

inline std::uint8_t VideoCellAttribute(int col, int row) {
  return platform::VideoMemory()[((row - 1) * platform::VideoColumns() + col - 1) * 2 + 1];
}
