// Fuzz target: the index repair on arbitrary bytes, its questions answered from the first
// input byte (bit i: Y or N for the i-th question). Every record of the rebuilt index reads,
// exactly as its block stands in the file; the repaired file opens without calling for another
// repair, and a second repair, answered N throughout, keeps every record where it is, and
// changes nothing at all when the first found no damage.
#include <cstdlib>
#include <cstring>
#include <set>

#include "record_fuzz_common.h"

namespace {

void Answers(std::uint8_t bits) {
  static int fd = -1;
  static const std::string path = recordfuzz::ScratchPath() + ".answers";
  std::string text;
  for (int i = 0; i < 4000; ++i) text += (i < 8 && (bits >> i & 1)) ? "Y\n" : "N\n";
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), fp);
  std::fclose(fp);
  if (fd >= 0) ::close(fd);
  fd = ::open(path.c_str(), O_RDONLY);
  platform::InitKeyboard(fd);
  support::InitDosFile();  // no line of the answers before stays buffered
}

int reports = 0;
void CountReport(text::CharsView) { ++reports; }

// The named entries of the file's index: name, position and used length.
std::set<std::string> Named(files::RecordFile f) {
  std::set<std::string> out;
  for (std::uint16_t i = 1; i <= lists::ListLength(f->index); ++i) {
    files::IndexEntry e = recordfuzz::EntryAt(f, i);
    if (e.name[0] != 0)
      out.insert(recordfuzz::NameOf(e) + "@" + std::to_string(e.position) + "+" + std::to_string(e.used));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  recordfuzz::SeedCorpus(argc, argv, std::string(1, '\0'));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  recordfuzz::Start();
  Answers(data[0]);
  recordfuzz::PutFile(data + 1, size - 1);
  text::CharsView name = recordfuzz::ScratchName();

  files::RecordFile f = new files::RecordFileDesc;
  f->fileName = name;
  if (support::OpenFile(f->handle, name) != support::kOk) std::abort();
  lists::NewList(f->structure);
  lists::NewList(f->index);
  reports = 0;
  support::ReportError = CountReport;
  files::RepairRecordFile(f);
  support::ReportError = recordfuzz::Quiet;
  const bool damageFound = reports > 0;
  files::FileDamage = recordfuzz::CountDamage;
  recordfuzz::DamageCalls() = 0;
  std::string repaired = recordfuzz::TakeFile();
  recordfuzz::ReadAll(f, repaired, true);
  FUZZ_CHECK(recordfuzz::DamageCalls() == 0);
  files::CloseRecordFile(f);
  FUZZ_CHECK(recordfuzz::TakeFile() == repaired);

  // A header that reads as one must now open cleanly, with an index that checks out, every
  // record reading, and a second repair that leaves every byte.
  files::RecordFile g = nullptr;
  if (files::OpenRecordFile(g, name)) {
    FUZZ_CHECK(recordfuzz::DamageCalls() == 0);
    recordfuzz::ReadAll(g, repaired, true);
    FUZZ_CHECK(recordfuzz::DamageCalls() == 0);
    files::InitRepair();
    files::RepairClock = recordfuzz::Clock;
    // Damage that the first repair skipped is met again: skipped again, as answered then
    // (a damage that was truncated is gone).
    Answers(0);
    const std::set<std::string> named = Named(g);
    files::RepairRecordFile(g);
    const std::set<std::string> again = Named(g);
    files::CloseRecordFile(g);
    if (!damageFound) FUZZ_CHECK(recordfuzz::TakeFile() == repaired);
    // Behind a damaged record whose end cannot be found the second scan may end the data
    // elsewhere in the free space; every record stays where it was.
    for (const std::string& e : named) FUZZ_CHECK(again.count(e) != 0);
  }
  return 0;
}
