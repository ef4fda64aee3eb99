// The frame cache: preloading a network of linked frames, taking frames out again.
#include "frames/frame_cache.h"

#include "fixtures/scratch_dir.h"
#include "frames/fields.h"
#include "frames_fixture.h"

namespace frames_test {
namespace {

class FrameCache : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    // A ring A -> B -> C -> A below, C also pointing right at a frame that is not there, and
    // D, which nothing links to.
    const std::string name = dir_ / "RING.DSP";
    files::RecordFile f = nullptr;
    files::CreateRecordFile(f, text::CharsView(name.c_str(), name.size() + 1), "");
    files::PutField(f, "RepVers", "RECORD", lists::kString, "1.5a", 5);
    files::WriteRecord(f, "RepVers");
    for (const auto& [frame, links] : std::vector<std::pair<std::string, std::string>>{
             {"A", "FRAMEBELOW: B"}, {"B", "FRAMEBELOW: C FRAMEABOVE: A"},
             {"C", "FRAMEBELOW: A FRAMERIGHT: GONE"}, {"D", "FRAMEBELOW: A"}}) {
      lists::List compiled =
          Compile({":" + frame, std::string(20, '='), links, "FIELDS:{ () 'V' STRING }",
                   std::string(20, '-'), "Value: #" + frame + frame + frame + "#"});
      text::CharsView n(frame.c_str(), frame.size() + 1);
      files::PutField(f, n, "RECORD", lists::kSubList, &compiled, sizeof compiled);
      files::WriteRecord(f, n);
    }
    files::CloseRecordFile(f);
    ASSERT_TRUE(frames::OpenDisplayFile(file_, text::CharsView(name.c_str(), name.size() + 1)));
  }
  void TearDown() override {
    lists::DisposeList(cache_);
    frames::CloseDisplayFile(file_);
    FramesTest::TearDown();
  }

  std::vector<std::string> Cached() {
    std::vector<std::string> names;
    for (std::uint16_t pos = 1; pos <= lists::ListLength(cache_); pos += 2) {
      frames::FrameRecord record;
      std::int16_t kind = 0;
      lists::GetElmt(cache_, pos, &record, sizeof record, kind);
      names.push_back(Str(record.name));
    }
    return names;
  }

  testing_files::ScratchDir dir_;
  files::RecordFile file_ = nullptr;
  lists::List cache_ = 0;
};

TEST_F(FrameCache, PreloadCachesARingOnceEach) {
  frames::PreloadFrames(file_, "B", cache_);
  EXPECT_EQ(Cached(), (std::vector<std::string>{"B", "A", "C"}));
  frames::PreloadFrames(file_, "A", cache_);  // already there
  frames::PreloadFrames(file_, "NONE", cache_);
  EXPECT_EQ(Cached(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(frames::FindCachedFrame("C", cache_), 5);
  EXPECT_EQ(frames::FindCachedFrame("D", cache_), 0);
  EXPECT_EQ(reports, std::vector<std::string>{});
}

TEST_F(FrameCache, CachedFramesKeepTheirOwnValues) {
  frames::PreloadFrames(file_, "A", cache_);
  frames::Frame frm = nullptr;
  frames::NewFrame(nullptr, frm);
  frames::LoadFrame(file_, *frm, "D");  // frm shares the file's record
  ASSERT_TRUE(frames::GetCachedFrame(cache_, "B", *frm));
  EXPECT_EQ(Str(frm->name), "B");
  EXPECT_EQ(frm->currentField, 1);
  EXPECT_EQ(file_->currentRecord, 0u);  // the file's record frm held was dropped
  frames::SetFieldValue(*frm, "V", "changed", false);

  ASSERT_TRUE(frames::GetCachedFrame(cache_, "C", *frm));
  ASSERT_TRUE(frames::GetCachedFrame(cache_, "B", *frm));
  char value[81] = {};
  frames::GetFieldValue(*frm, "V", text::CharsRef(value, 80));
  EXPECT_STREQ(value, "changed");
  EXPECT_FALSE(frames::GetCachedFrame(cache_, "D", *frm));
  frames::DisposeFrame(frm);  // leaves the cache's list alone
  // A frame with a list of its own gives it up for the cached one.
  const std::uint32_t freeBefore = platform::FreeTotal();
  frames::NewFrame(nullptr, frm);
  ASSERT_TRUE(frames::GetCachedFrame(cache_, "A", *frm));
  frames::GetFieldValue(*frm, "V", text::CharsRef(value, 80));
  EXPECT_STREQ(value, "AAA");
  frames::DisposeFrame(frm);
  EXPECT_EQ(platform::FreeTotal(), freeBefore);
}

}  // namespace
}  // namespace frames_test
