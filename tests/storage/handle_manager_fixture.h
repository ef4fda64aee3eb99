// Test set-up for the handle manager: a fresh heap, an expanded-memory manager of a chosen
// size, VStorage on both, and the error report replaced by a recorder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ems.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/handle_manager.h"
#include "storage/vstorage.h"
#include "support/error_report.h"

namespace hmtest {

inline std::vector<std::string> reports;
inline void Record(text::CharsView m) { reports.emplace_back(m.data, m.Len()); }

using Strs = std::vector<std::string>;
using storage::Handle;

inline constexpr std::uint32_t kPage = platform::kEmsPageSize;

class HandleManagerTest : public ::testing::Test {
 public:
  void SetUp() override { Start(64); }

  // pages of expanded memory, kib of conventional memory.
  static void Start(std::uint16_t pages, std::uint32_t kib = 1024) {
    platform::InitMemory(kib);
    platform::InitEms(pages);
    storage::InitVStorage();
    storage::InitDosMemory();
    support::ReportError = Record;
    reports.clear();
    storage::InitHandleManager();
  }

  // A block of size bytes, each byte fill plus its offset.
  static Handle Block(std::uint16_t size, unsigned char fill) {
    Handle h = 0;
    EXPECT_TRUE(storage::VAllocate(h, size)) << size;
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(fill + i);
    if (size != 0) storage::VPut(h, 0, bytes.data(), size);
    return h;
  }

  // Does the block still hold what Block wrote?
  static bool Holds(Handle h, std::uint16_t size, unsigned char fill) {
    std::vector<unsigned char> bytes(size);
    if (size != 0) storage::VGet(h, 0, bytes.data(), size);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] != static_cast<unsigned char>(fill + i)) return false;
    return true;
  }

  static storage::BlockPlace Place(Handle h) {
    storage::BlockPlace p{0, 0, 0};
    EXPECT_TRUE(storage::HandlePlace(h, p));
    return p;
  }

  static std::uint32_t PhysicalAddress(std::uint8_t physical, std::uint32_t within) {
    return platform::PageFrameArea() + physical * kPage + within;
  }
};

}  // namespace hmtest
