// An element inserted from an address in the page frame (another element's address, passed
// on) gets the bytes that address showed, also when the new element's own storage lies on a
// page that the frame would take the source's physical page for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lists/gen_list.h"
#include "platform/ems.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/handle_manager.h"
#include "storage/vstorage.h"
#include "support/error_report.h"

namespace {

std::vector<std::string> reports;
void Record(text::CharsView m) { reports.emplace_back(m.data, m.Len()); }

TEST(ElementFromTheFrame, IsCopiedBeforeAnythingIsMappedOverIt) {
  platform::InitMemory(1024);
  platform::InitEms(16);
  storage::InitVStorage();
  storage::InitDosMemory();
  lists::InitGenList();
  storage::InitHandleManager();
  support::ReportError = Record;
  reports.clear();
  ASSERT_TRUE(storage::UsesEMS());
  // Four blocks of a page each, written in turn: physical page 0 has the first and is the
  // oldest, so a page mapped next goes there.
  constexpr std::uint16_t kPage = 16384;
  std::vector<storage::Handle> pages(4);
  std::vector<unsigned char> bytes(kPage);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ASSERT_TRUE(storage::VAllocate(pages[i], kPage));
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<unsigned char>(i * 50 + k);
    storage::VPut(pages[i], 0, bytes.data(), kPage);
  }
  const platform::Address source = storage::VLock(pages[0]);
  storage::VUnlock(pages[0]);
  ASSERT_EQ(source, platform::PageFrameArea());
  for (const std::int16_t kind : {std::int16_t{0}, lists::kString}) {
    lists::List l = 0;
    lists::NewList(l);
    lists::InsertBlock(platform::Ptr(source + 1), 100, kind, l, 65535);  // its storage: page 4 on
    unsigned char got[100] = {};
    std::int16_t gotKind = 0;
    lists::GetElmt(l, 1, got, sizeof got, gotKind);
    EXPECT_EQ(gotKind, kind);
    for (std::size_t k = 0; k < (kind == lists::kString ? 99u : 100u); ++k)
      ASSERT_EQ(got[k], static_cast<unsigned char>(k + 1)) << "kind " << kind << " byte " << k;
    lists::DisposeList(l);
  }
  EXPECT_TRUE(reports.empty());
}

}  // namespace
