// One writer at a time: a file opened or created to be written holds the host's lock, a second
// writer is refused by name and changes nothing, and readers go on reading, also a file that
// the writer has marked as being changed. A file whose creation fails leaves nothing behind.
#include <algorithm>
#include <filesystem>

#include "files/record_codec.h"
#include "platform/dos_files_faults.h"
#include "record_fixture.h"

namespace {

using namespace recordtest;

class WriterLockTest : public RecordTest {
 protected:
  // A file of two records, closed cleanly.
  std::string Make() {
    const std::string path = Path("held.dsp");
    files::RecordFile f = nullptr;
    files::CreateRecordFile(f, V(path), V(""));
    EXPECT_TRUE(f != nullptr && Store(f, "ONE", "1") && Store(f, "TWO", "2"));
    files::CloseRecordFile(f);
    return path;
  }
  bool ReportedInUse() const {
    for (const std::string& r : Seen().reports)
      if (r.find("held.dsp is being written by another program") != std::string::npos) return true;
    return false;
  }
};

TEST_F(WriterLockTest, ASecondWriterIsRefusedByNameAndChangesNothing) {
  const std::string path = Make();
  const std::string before = Bytes("held.dsp");
  files::RecordFile writer = nullptr;
  ASSERT_TRUE(files::OpenRecordFileToWrite(writer, V(path)));
  EXPECT_FALSE(files::RecordFileInUse());
  // Each way a second writer would take the file: opening it, and making it anew.
  struct Case {
    const char* what;
    bool (*take)(files::RecordFile&, const std::string&);
  } cases[] = {
      {"open", [](files::RecordFile& f, const std::string& p) {
         return files::OpenRecordFileToWrite(f, V(p));
       }},
      {"create", [](files::RecordFile& f, const std::string& p) {
         files::CreateRecordFile(f, V(p), V(""));
         return f != nullptr;
       }},
  };
  for (const Case& c : cases) {
    Seen().reports.clear();
    files::RecordFile second = nullptr;
    EXPECT_FALSE(c.take(second, path)) << c.what;
    EXPECT_EQ(second, nullptr) << c.what;
    EXPECT_TRUE(files::RecordFileInUse()) << c.what;
    EXPECT_TRUE(ReportedInUse()) << c.what;
    EXPECT_EQ(Bytes("held.dsp"), before) << c.what;
  }
  // A reader is not kept out.
  files::RecordFile reader = nullptr;
  ASSERT_TRUE(files::OpenRecordFile(reader, V(path)));
  EXPECT_EQ(Load(reader, "TWO"), "2");
  files::CloseRecordFile(reader);
  files::CloseRecordFile(writer);
  // Once the writer closed, the next one may write.
  ASSERT_TRUE(files::OpenRecordFileToWrite(writer, V(path)));
  EXPECT_FALSE(files::RecordFileInUse());
  EXPECT_TRUE(Store(writer, "THREE", "3"));
  files::CloseRecordFile(writer);
}

TEST_F(WriterLockTest, AReaderOfAFileBeingWrittenFindsItsRecordsAndWritesNothing) {
  const std::string path = Make();
  files::RecordFile writer = nullptr;
  ASSERT_TRUE(files::OpenRecordFileToWrite(writer, V(path)));
  ASSERT_TRUE(Store(writer, "NEW", "n"));  // marks the file "G", its index on disk stale
  const std::string during = Bytes("held.dsp");
  ASSERT_EQ(during[files::kHeaderStatusOffset], files::kStatusOpen);
  Seen().reports.clear();
  files::RecordFile reader = nullptr;
  ASSERT_TRUE(files::OpenRecordFile(reader, V(path)));
  EXPECT_EQ(Load(reader, "NEW"), "n");
  EXPECT_EQ(Load(reader, "ONE"), "1");
  files::CloseRecordFile(reader);
  EXPECT_EQ(Bytes("held.dsp"), during);
  EXPECT_TRUE(Seen().reports.empty()) << Seen().reports.front();
  // The writer's own close is not disturbed.
  files::CloseRecordFile(writer);
  ASSERT_TRUE(files::OpenRecordFile(reader, V(path)));
  EXPECT_EQ(Load(reader, "NEW"), "n");
  EXPECT_TRUE(Seen().reports.empty()) << Seen().reports.front();
  files::CloseRecordFile(reader);
}

TEST_F(WriterLockTest, ACreationThatFindsTheDiskFullLeavesNoFileOrTheOldOneAsItWas) {
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over an old file" : "a new file");
    const std::string before = existed ? (Make(), Bytes("held.dsp")) : "";
    Seen() = Console{};
    platform::FillDiskAt(1, 0);
    files::RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path("held.dsp")), V(""));
    platform::ClearFaultPlan();
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(dir.Has("held.dsp"), existed);
    EXPECT_EQ(existed ? Bytes("held.dsp") : "", before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              existed ? 3 : 2)  // the console's two files
        << "a file was left behind";
    EXPECT_NE(std::find(Seen().reports.begin(), Seen().reports.end(), "No room to write."),
              Seen().reports.end());
  }
  // Made anew over the old file, the file holds only what is written now.
  files::RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("held.dsp")), V(""));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(lists::ListLength(f->index), 0u);
  ASSERT_TRUE(Store(f, "NEW", "n"));
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("held.dsp"))));
  EXPECT_EQ(Load(f, "ONE"), "<missing>");
  EXPECT_EQ(Load(f, "NEW"), "n");
  files::CloseRecordFile(f);
}

}  // namespace
