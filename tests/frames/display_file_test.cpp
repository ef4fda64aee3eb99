// Display files: the version check, loading frames into frame records, coordinate codes.
#include "frames/display_file.h"

#include "fixtures/scratch_dir.h"
#include "frames/frame_cache.h"
#include "frames_fixture.h"

namespace frames_test {
namespace {

class DisplayFile : public FramesTest {
 protected:
  std::string Make(const std::string& version, const std::vector<std::vector<std::string>>& frames) {
    return MakeDisplayFile(dir_ / "APP.DSP", version, frames);
  }
  testing_files::ScratchDir dir_;
};

std::vector<std::string> Frame(const std::string& name, const std::string& commands = "") {
  return {":" + name, std::string(20, '='), commands, std::string(20, '-'), "Text of " + name};
}

TEST_F(DisplayFile, VersionOtherThanOursAsksForRecompiling) {
  struct Case {
    std::string version;
    bool message;
  } cases[] = {{"1.5a", false}, {"1.4", true}, {"", true}, {"1.5a ", true}};
  for (const auto& c : cases) {
    messages.clear();
    const std::string name = Make(c.version, {Frame("MAIN")});
    files::RecordFile f = nullptr;
    ASSERT_TRUE(frames::OpenDisplayFile(f, text::CharsView(name.c_str(), name.size() + 1)));
    EXPECT_EQ(messages, c.message ? std::vector<std::string>{"RecompileDsp"}
                                  : std::vector<std::string>{})
        << c.version;
    ASSERT_NE(frames::BaseFrame(), nullptr);
    EXPECT_EQ(frames::BaseFrame()->file, f);
    frames::CloseDisplayFile(f);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(frames::BaseFrame(), nullptr);
  }
  files::RecordFile missing = nullptr;
  const std::string none = dir_ / "NONE.DSP";
  EXPECT_FALSE(frames::OpenDisplayFile(missing, text::CharsView(none.c_str(), none.size() + 1)));
}

TEST_F(DisplayFile, LoadFrameSharesTheFilesRecord) {
  const std::string name =
      Make("1.5a", {Frame("MAIN", "PARENTFRAME: TOP  NORMALNEXT: SECOND"), Frame("SECOND")});
  files::RecordFile f = nullptr;
  ASSERT_TRUE(frames::OpenDisplayFile(f, text::CharsView(name.c_str(), name.size() + 1)));
  frames::Frame first = nullptr, second = nullptr;
  frames::NewFrame(nullptr, first);
  frames::NewFrame(nullptr, second);
  frames::LoadFrame(f, *first, "MAIN");
  EXPECT_EQ(Str(first->name), "MAIN");
  EXPECT_EQ(Str(first->parentFrame), "TOP");
  EXPECT_EQ(Str(first->nextFrame), "SECOND");
  EXPECT_TRUE(first->sharedLists);
  EXPECT_EQ(first->file, f);
  EXPECT_EQ(first->root, f->currentRecord);
  EXPECT_EQ(first->right, 79);  // the default 255 counted back from the far edge
  EXPECT_EQ(first->bottom, 24);
  EXPECT_EQ(lists::ListLength(first->segments), 1);

  frames::LoadFrame(f, *second, "SECOND");
  // The first frame's list went with the file's previous record; the first frame still
  // counts it as shared, so disposing that frame leaves the file's lists alone.
  EXPECT_EQ(second->root, f->currentRecord);
  EXPECT_EQ(Str(second->name), "SECOND");
  EXPECT_TRUE(first->sharedLists);
  EXPECT_TRUE(reports.empty());

  frames::LoadFrame(f, *second, "ABSENT");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "ABSENT is not a frame in file " + name);

  frames::DisposeFrame(first);
  frames::DisposeFrame(second);
  frames::CloseDisplayFile(f);
}

TEST_F(DisplayFile, ClosingLeavesListsTheBaseFrameDoesNotOwn) {
  // The base frame shows a frame of its file, the file then reads other records, or the
  // frame is taken from a frame cache: closing the file must free what the frame owns and
  // leave the cache's lists whole.
  const std::string name = Make("1.5a", {Frame("MAIN"), Frame("SECOND")});
  struct Case {
    std::string later;  // a record read afterwards through another frame
    bool fromCache;
  } cases[] = {{"", false}, {"SECOND", false}, {"RepVers", false}, {"ABSENT", false},
               {"", true},  {"SECOND", true}};
  for (const auto& c : cases) {
    const std::uint32_t freeBefore = platform::FreeTotal();
    reports.clear();
    files::RecordFile f = nullptr;
    ASSERT_TRUE(frames::OpenDisplayFile(f, text::CharsView(name.c_str(), name.size() + 1)));
    lists::List cache = 0;
    frames::PreloadFrames(f, "SECOND", cache);
    frames::LoadFrame(f, *frames::BaseFrame(), "MAIN");
    frames::Frame other = nullptr;
    frames::NewFrame(nullptr, other);
    if (!c.later.empty())
      frames::LoadFrame(f, *other, text::CharsView(c.later.c_str(), c.later.size() + 1));
    frames::DisposeFrame(other);
    if (c.fromCache) {
      ASSERT_TRUE(frames::GetCachedFrame(cache, "SECOND", *frames::BaseFrame()));
    }
    frames::CloseDisplayFile(f);
    EXPECT_EQ(frames::BaseFrame(), nullptr) << c.later;
    lists::List cachedRoot = 0;
    lists::GetChildList(cache, 2, cachedRoot);
    EXPECT_TRUE(lists::IsList(cachedRoot)) << c.later << c.fromCache;
    lists::DisposeList(cache);
    EXPECT_EQ(platform::FreeTotal(), freeBefore) << c.later << c.fromCache;
    EXPECT_EQ(reports.size(), c.later == "ABSENT" ? 1u : 0u) << c.later << c.fromCache;
  }
}

TEST_F(DisplayFile, CoordinateCodes) {
  frames::FrameRecord frm;
  struct Case {
    std::uint16_t code, column;
    bool columnInvalid;
    std::uint16_t row;
    bool rowInvalid;
  } cases[] = {
      // Columns 0 to 79, rows 0 to 24: what lies past the last is held to it.
      {255, 79, false, 24, false},  {256, 79, false, 24, false},  {60, 60, false, 24, false},
      {100, 79, false, 24, false},  {176, 0, false, 176, true},   {175, 175, true, 175, true},
      {300, 300, true, 300, true},  {0, 0, true, 0, true},        {25, 25, false, 24, false},
      {231, 55, false, 0, false},   {24, 24, false, 24, false},   {80, 79, false, 24, false},
      {254, 78, false, 23, false},
  };
  for (const auto& c : cases) {
    messages.clear();
    EXPECT_EQ(frames::ResolveColumn(frm, c.code), c.column) << c.code;
    EXPECT_EQ(messages, c.columnInvalid ? std::vector<std::string>{"InvCrd"}
                                        : std::vector<std::string>{})
        << c.code;
    messages.clear();
    EXPECT_EQ(frames::ResolveRow(frm, c.code), c.row) << c.code;
    EXPECT_EQ(messages.size(), c.rowInvalid ? 1u : 0u) << c.code;
  }
}

}  // namespace
}  // namespace frames_test
