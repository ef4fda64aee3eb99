// Every list operation that allocates, run with the heap cut to each size around what it
// needs: it either succeeds or fails with ListStatus 6, and then it has reported
// "Lack Memory" (where it reports at all), left its input as it was and taken nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lists/block_notation.h"
#include "lists/gen_list.h"
#include "lists/list_file.h"
#include "lists/text_lines.h"
#include "lists/text_reflow.h"
#include "list_fixture.h"

namespace {

using namespace lists;
using listtest::Dump;
using listtest::reports;
using listtest::Strings;
using Strs = std::vector<std::string>;

class LackMemory : public listtest::ListTest {};

const char kOpen[] = "\xFD\x42";
const char kClose[] = "\xFD\x45";

List Tree() {
  List l = Strings({"a", "bb", "ccc"});
  List child = Strings({"d", "e"});
  listtest::AppendList(child, Strings({"f"}));
  listtest::AppendList(l, child);
  return l;
}

TEST_F(LackMemory, FailuresTakeNothing) {
  struct Case {
    const char* name;
    bool silentToo;  // some refusals are silent by design (callers fall back to another way)
    List (*prepare)();
    void (*op)(List& l, List& result);
  } cases[] = {
      {"NewList", false, [] { return List{0}; }, [](List&, List& r) { NewList(r); }},
      {"Insert", false, [] { return Strings({"a"}); },
       [](List& l, List&) { Insert("a string of some length", kString, l, 1); }},
      {"Replace", false, [] { return Strings({"a"}); },
       [](List& l, List&) { Replace("a string of some length", kString, l, 1); }},
      {"Copy", false, Tree, [](List& l, List& r) { Copy(l, r); }},
      {"CopyLines", false, Tree, [](List& l, List&) { CopyLines(l, 1, 4, l, 2); }},
      {"InsertText", false, [] { return Strings({"abc"}); },
       [](List& l, List&) { InsertText(l, 1, "some more text", 14, 1); }},
      {"ListToBlock", true, Tree,
       [](List& l, List& r) {
         platform::Address a = 0;
         std::uint16_t size = 0, recSize = 0;
         ListToBlock(l, kOpen, kClose, a, size, recSize);
         if (ListStatus == kListOk) storage::DosDealloc(a, size);
         r = 0;
       }},
      {"ListFromBlock", true, [] { return List{0}; },
       [](List&, List& r) {
         const char bytes[] = "\xFD\x42\xFF\xFF\xFD\x42\x05\x00" "ab\xFD\x45\xFD\x45";
         platform::Address a = 0;
         if (!storage::DosAvail(sizeof bytes)) {
           ListStatus = kListNoMemory;
           return;
         }
         storage::DosAlloc(a, sizeof bytes);
         std::memcpy(platform::Ptr(a), bytes, sizeof bytes);
         ListFromBlock(a, sizeof bytes, kOpen, kClose, 0, 0, r);
         if (r == 0) storage::DosDealloc(a, sizeof bytes);
       }},
      {"ListFromBlockCopy", false, [] { return List{0}; },
       [](List&, List& r) {
         const char bytes[] = "\xFD\x42\xFF\xFF\xFD\x42\x05\x00" "ab\xFD\x45\xFD\x42\xFF\xFF\xFD\x45\xFD\x45";
         storage::Handle h = 0;
         if (!storage::VAllocate(h, sizeof bytes)) {
           ListStatus = kListNoMemory;
           reports.push_back("Lack Memory");
           return;
         }
         storage::VPut(h, 0, bytes, sizeof bytes);
         ListFromBlockCopy(h, sizeof bytes, kOpen, kClose, 0, 0, r);
       }},
      {"ReflowParagraph", false, [] { return Strings({"aaa bbb ccc ddd eee", "fff"}); },
       [](List& l, List&) {
         // However far the reflow got, the cursor stays on its character and the deltas
         // tell what changed (a line end counts two characters).
         auto chars = [](List t) { return TextSize(t, 1, 65535) + 2 * ListLength(t); };
         const std::int32_t lines = ListLength(l), before = chars(l);
         std::uint16_t line = 1, cl = 2, cc = 1;
         std::int32_t ld = 0, cd = 0, co = 0;
         ReflowParagraph(l, 0, 4, line, cl, cc, ld, cd, co);
         const std::uint8_t status = ListStatus;
         char at[64];
         std::int16_t kind = 0;
         GetElmt(l, cl, at, kind);
         EXPECT_EQ(at[cc], 'f');
         EXPECT_EQ(ld, ListLength(l) - lines);
         EXPECT_EQ(cd, chars(l) - before);
         ListStatus = status;
       }},
  };
  for (const Case& c : cases) {
    for (std::uint32_t spare = 0; spare <= 800; spare += 16) {
      Reset(64);
      List l = c.prepare();
      const std::string shape = Dump(l);
      platform::Address filler = 0;
      ASSERT_TRUE(platform::DosAlloc(filler, platform::FreeTotal() - spare));
      const std::uint32_t before = platform::FreeTotal();
      List result = 0;
      c.op(l, result);
      const std::string where = std::string(c.name) + " with " + std::to_string(spare) + " bytes";
      if (ListStatus == kListNoMemory) {
        if (!(c.silentToo && reports.empty())) {
          EXPECT_EQ(reports, Strs{"Lack Memory"}) << where;
        }
        EXPECT_EQ(result, 0u) << where;
        // Lines already copied or reflowed before the refusal stay; everything else is whole.
        if (std::strcmp(c.name, "ReflowParagraph") != 0 && std::strcmp(c.name, "CopyLines") != 0) {
          EXPECT_EQ(platform::FreeTotal(), before) << where;
          EXPECT_EQ(Dump(l), shape) << where;
        }
      } else {
        EXPECT_EQ(reports, Strs{}) << where;
        if (result != 0) DisposeList(result);
      }
      if (std::strcmp(c.name, "ReflowParagraph") == 0) {
        // However far the reflow got, no character of the text is lost.
        auto letters = [](std::string d) { return std::erase_if(d, [](char ch) { return ch == ' ' || ch == ','; }), d; };
        EXPECT_EQ(letters(Dump(l)), letters(shape)) << where;
      }
      if (l != 0) DisposeList(l);
    }
  }
}

}  // namespace
