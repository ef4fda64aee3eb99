// Test set-up for the list modules: a fresh small heap, the storage interface on it, and the
// error report replaced by a recorder. Dump renders a tree as text for comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixtures/start_up.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"

namespace listtest {

inline std::vector<std::string> reports;

inline void Record(text::CharsView m) { reports.emplace_back(m.data, m.Len()); }

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(4096); }

  static void Reset(std::uint32_t kib) {
    vbtest::StartUp(vbtest::Layer::kLists, {.memoryKib = kib});
    // Expanded memory is taken now, not by the first allocation that a test measures.
    storage::VMemAvail();
    support::ReportError = Record;
    reports.clear();
  }

  // Virtual storage back on the DOS heap, also when the run has expanded memory.
  static void ConventionalStorage() {
    storage::InitVStorage();
    storage::InitDosMemory();
  }
};

// A list of string elements.
inline lists::List Strings(std::initializer_list<const char*> items) {
  lists::List l = 0;
  lists::NewList(l);
  for (const char* s : items)
    lists::InsertBlock(s, static_cast<std::uint16_t>(std::char_traits<char>::length(s)), lists::kString, l, 65535);
  return l;
}

inline void Append(lists::List l, std::int16_t kind, const std::string& data) {
  lists::InsertBlock(data.data(), static_cast<std::uint16_t>(data.size()), kind, l, 65535);
}

// A list of the strings "1" to "n".
inline lists::List Numbered(int n) {
  lists::List l = 0;
  lists::NewList(l);
  for (int i = 1; i <= n; ++i) Append(l, lists::kString, std::to_string(i));
  return l;
}

inline void AppendList(lists::List l, lists::List child) {
  lists::InsertBlock(&child, 4, lists::kSubList, l, 65535);
}

// "[abc, 7:xy, [..]]": strings shown up to their 0 byte, other kinds as kind:bytes.
inline std::string Dump(lists::List l) {
  if (!lists::IsList(l)) return "-";
  std::string out = "[";
  const std::uint16_t n = lists::ListLength(l);
  for (std::uint16_t i = 1; i <= n; ++i) {
    platform::Address a = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    lists::GetElmtAddr(l, i, a, size, kind);
    if (i > 1) out += ", ";
    if (kind == lists::kSubList) {
      lists::List child = 0;
      lists::GetChildList(l, i, child);
      out += Dump(child);
      continue;
    }
    std::string bytes(static_cast<const char*>(platform::Ptr(a)), size);
    if (kind == lists::kString) {
      bytes = bytes.substr(0, bytes.find('\0'));  // a string ends at its first 0 byte
    } else {
      out += std::to_string(kind) + ":";
    }
    out += bytes;
  }
  return out + "]";
}

}  // namespace listtest
