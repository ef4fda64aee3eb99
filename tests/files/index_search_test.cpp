// FindRecord against the search written for the list itself, side by side on random
// operations: the same answers, insertion positions and cursor after every call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "files/record_index.h"
#include "files/record_io.h"
#include "files/record_fixture.h"

namespace {

using namespace recordtest;
using files::RecordFile;

struct Answer {
  bool found;
  std::string name;
  std::int32_t position;
  std::uint16_t used, capacity, cursor;
  bool operator==(const Answer&) const = default;
};

template <typename Find>
Answer Ask(RecordFile f, const std::string& key, Find find) {
  char name[21] = {};
  key.copy(name, 20);
  Answer a{};
  a.found = find(f, text::CharsRef(name), a.position, a.used, a.capacity);
  if (a.found) a.name = std::string(name, strnlen(name, 20));
  else a.position = 0, a.used = 0;
  a.cursor = lists::CurrentIndex(f->index);
  return a;
}

void PutCursor(RecordFile f, std::uint16_t at) {
  if (at == 0) return;
  char b[28];
  std::int16_t kind = 0;
  lists::GetElmt(f->index, at, b, sizeof b, kind);
}

using IndexSearchTest = RecordTest;

// One mix of random operations: how many names go in first (in descending order, so that
// the array lies in many chunks), how many steps follow, and how often a step looks up a name
// that is stored (found through its remembered position, which inserts and deletions before
// it make stale).
struct Mix {
  int preload;
  int steps;
  int storedShare;  // percent of steps
  unsigned seed;
};

// Every step asks the searches for a name, compares answers, insertion positions and
// cursors, then changes the index: an insertion where the name was missing, a deletion, a
// free entry, an entry whose record moved, or a change behind the array's back that it must
// notice.
void CompareSearches(RecordFile f, const Mix& mix) {
  std::mt19937 rng(mix.seed);
  auto randomName = [&] {
    // Bytes above 7Fh too: the keys are compared unsigned.
    static const char alphabet[] = "abAB z\x80\xFD\xFF";
    std::string s(std::uniform_int_distribution<int>(0, 22)(rng), 'a');
    for (char& c : s) c = alphabet[std::uniform_int_distribution<int>(0, 8)(rng)];
    return s;
  };
  for (int i = 0; i < mix.preload; ++i) {
    files::IndexEntry e;
    std::snprintf(e.name, sizeof e.name, "~%07d", mix.preload - i);
    files::InsertIndexEntry(f, 0xFFFF, e);
  }
  int found = 0, missed = 0;
  for (int step = 0; step < mix.steps; ++step) {
    int op = std::uniform_int_distribution<int>(0, 99)(rng);
    std::uint16_t n = lists::ListLength(f->index);
    std::string key = randomName();
    if (op < mix.storedShare && n > 0) {  // a name that is stored, by a random or the next position
      std::uint16_t at = op % 2 == 0 ? std::uniform_int_distribution<std::uint16_t>(1, n)(rng)
                                     : static_cast<std::uint16_t>(lists::CurrentIndex(f->index) % n + 1);
      std::uint8_t b[28];
      std::int16_t kind = 0;
      lists::GetElmt(f->index, at, b, sizeof b, kind);
      key = NameOf(format::DecodeIndexEntry(b));
    }
    std::uint16_t cursor = lists::CurrentIndex(f->index);
    Answer literal = Ask(f, key, files::FindRecordOnList);
    // The writer's search answers as FindRecord, but leaves the cursor where it was for a
    // name that is not stored. Each goes first in turn, so that each meets the array's search
    // as well as its remembered answer.
    Answer fast{}, toStore{};
    std::uint16_t before = 0;  // the cursor as the writer's search met it
    for (int k = 0; k < 2; ++k) {
      PutCursor(f, cursor);
      if ((step + k) % 2 == 0) {
        fast = Ask(f, key, files::FindRecord);
      } else {
        before = lists::CurrentIndex(f->index);
        toStore = Ask(f, key, files::FindRecordToStore);
      }
    }
    ASSERT_EQ(fast, literal) << "step " << step << " key '" << key << "'";
    if (!toStore.found) {
      EXPECT_EQ(toStore.cursor, before) << "step " << step;
      toStore.cursor = literal.cursor;
    }
    ASSERT_EQ(toStore, literal) << "step " << step << " key '" << key << "' (to store)";
    (literal.found ? found : missed)++;

    files::IndexEntry e;
    key.copy(e.name, 20);
    e.position = step;
    op = std::uniform_int_distribution<int>(0, 99)(rng);
    if (op < 55 && !literal.found && !key.empty()) {
      files::InsertIndexEntry(f, literal.capacity, e);
    } else if (op >= 55 && op < 75 && n > 0) {
      files::DeleteIndexEntry(f, std::uniform_int_distribution<std::uint16_t>(1, n)(rng));
    } else if (op >= 75 && op < 80) {
      files::IndexEntry free;
      files::InsertIndexEntry(f, files::FirstFreeEntry(f), free);
    } else if (op >= 80 && op < 83 && n > 0) {
      // Changes behind the array's back: it must notice and rebuild.
      lists::Delete(f->index, n, 1);
    } else if (op >= 83 && op < 85) {
      std::uint8_t b[28] = {};
      lists::InsertBlock(b, 28, files::kIndexEntryKind, f->index, 0xFFFF);
    } else if (op >= 85 && op < 92 && n > 0) {
      // The record moves: what the hint of its name carries is out of date.
      std::uint16_t at = std::uniform_int_distribution<std::uint16_t>(1, n)(rng);
      files::IndexEntry moved = files::GetIndexEntry(f, at);
      moved.position += 1000;
      moved.used = static_cast<std::uint16_t>(moved.used + 3);
      files::ReplaceIndexEntry(f, at, moved);
    }
  }
  EXPECT_GT(found, mix.steps / 12);
  EXPECT_GT(missed, mix.steps / 12);
}

TEST_F(IndexSearchTest, FastSearchAnswersAsTheListSearch) {
  const Mix mixes[] = {
      {0, 6000, 15, 20261221},     // a small index that grows from nothing
      {2500, 4000, 60, 20261222},  // many chunks, mostly names that are stored
  };
  for (const Mix& mix : mixes) {
    SCOPED_TRACE(testing::Message() << "preload " << mix.preload);
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path("i.dsp")), V(""));
    CompareSearches(f, mix);
    f->dirty = false;
    files::CloseRecordFile(f);
  }
}

// Names with blanks, tabs, lower case, 20 and more characters and 0FDh bytes, written,
// found, read, deleted and read again after the file was closed and opened.
TEST_F(IndexSearchTest, UnusualNamesGoThroughWritingReadingAndDeleting) {
  struct Case {
    std::string written, asked;  // asked: another spelling of the same name
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"two words", "  two   words "},
      {"tab\there", "tab here"},
      {"lower case Name", "lower case Name"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRSTUV"},
      {"\xFD", "\xFD"},
      {"a\xFD\xFD" "b\xFD", "a\xFD\xFD" "b\xFD"},
      {"\xFF\xFE high", "\xFF\xFE high"},
      {"\x80", "\x80"},
      {"Z", "Z"},
  };
  auto value = [](std::size_t i) { return std::string(100 + i * 37, static_cast<char>('a' + i)); };
  auto holds = [&](RecordFile& f, const std::string& name, std::size_t i) {
    if (!files::GetRecord(f, V(name))) return false;
    platform::Address a = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    lists::GetElmtAddr(f->currentRecord, 1, a, size, kind);
    const std::string v = value(i);
    return size == v.size() && std::memcmp(platform::Ptr(a), v.data(), size) == 0;
  };
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("n.dsp")), V(""));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string v = value(i);
    ASSERT_TRUE(files::PutField(f, V(cases[i].written), V("RECORD"), 7, v.data(),
                                static_cast<std::uint16_t>(v.size())));
    ASSERT_TRUE(files::WriteRecord(f, V(cases[i].written))) << i;
  }
  ASSERT_EQ(lists::ListLength(f->index), cases.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", name " << i);
      EXPECT_TRUE(holds(f, cases[i].written, i));
      EXPECT_TRUE(holds(f, cases[i].asked, i));
      text::Chars<20> stored = files::NormaliseName(V(cases[i].written));
      char name[21] = {};
      std::memcpy(name, stored.s, stored.Len());
      std::int32_t position = 0;
      std::uint16_t used = 0, capacity = 0;
      EXPECT_TRUE(files::FindRecord(f, text::CharsRef(name), position, used, capacity));
    }
    files::CloseRecordFile(f);
    ASSERT_TRUE(files::OpenRecordFile(f, V(Path("n.dsp"))));
  }
  for (std::size_t i = 0; i < cases.size(); i += 2) EXPECT_TRUE(files::DeleteRecord(f, V(cases[i].asked))) << i;
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("n.dsp"))));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "after the deletions, name " << i);
    EXPECT_EQ(holds(f, cases[i].written, i), i % 2 == 1);
  }
  EXPECT_TRUE(Seen().messages.empty()) << Seen().messages.front();
  files::CloseRecordFile(f);
}

// An index of more entries than one read takes comes back whole and in order, with the
// cursor on its last entry as after inserting the entries one by one; every name is found
// and its record read. In conventional memory and with virtual storage in expanded memory.
void OpenManyChunks(const std::string& path) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(path), V(""));
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("n" + std::to_string(i * 7919 % 5000));
  for (const std::string& name : names) ASSERT_TRUE(Store(f, name, name));
  const std::vector<files::IndexEntry> written = Entries(f);
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(path)));
  ASSERT_EQ(lists::ListLength(f->index), written.size());
  EXPECT_EQ(lists::CurrentIndex(f->index), written.size());
  const std::vector<files::IndexEntry> read = Entries(f);
  for (std::size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(NameOf(read[i]), NameOf(written[i])) << i;
    ASSERT_EQ(read[i].position, written[i].position) << i;
  }
  for (const std::string& name : names) {
    std::uint16_t cursor = lists::CurrentIndex(f->index);
    Answer literal = Ask(f, name, files::FindRecordOnList);
    PutCursor(f, cursor);
    ASSERT_EQ(Ask(f, name, files::FindRecord), literal) << name;
    ASSERT_TRUE(literal.found) << name;
    ASSERT_EQ(Load(f, name), name);
  }
  EXPECT_TRUE(Seen().messages.empty()) << Seen().messages.front();
  EXPECT_TRUE(Seen().reports.empty()) << Seen().reports.front();
  files::CloseRecordFile(f);
}

TEST_F(IndexSearchTest, AnIndexOfManyChunksOpensAsWritten) {
  const char* run = std::getenv("VB_EMS_PAGES");
  const std::string saved = run != nullptr ? run : "";
  auto startWith = [](const char* pages) {
    if (pages[0] == 0) {
      ::unsetenv("VB_EMS_PAGES");
    } else {
      ::setenv("VB_EMS_PAGES", pages, 1);
    }
    StartRecords();
  };
  startWith("");
  ASSERT_FALSE(storage::UsesEMS());
  OpenManyChunks(Path("many.dsp"));
  startWith("1024");
  ASSERT_TRUE(storage::UsesEMS());
  OpenManyChunks(Path("many-ems.dsp"));
  startWith(saved.c_str());
}

}  // namespace
