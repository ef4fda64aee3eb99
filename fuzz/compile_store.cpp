// Fuzz target: compile, store, reopen and repair as one round trip.
//
// The input is display source, split into lines at LF and into frames at the lines that begin
// with ":". The frames are compiled one after another with the compiler's state kept from frame
// to frame, as a batch run keeps it, and every frame that compiles is stored in a new display
// file; the file is compacted and closed. It must then open clean, name exactly the frames
// stored, and give back each compiled frame byte for byte; a repair must change no byte of it,
// and the file must read the same after the repair.
#include <map>
#include <string>

#include "compiler/compiler.h"
#include "compiler_setup.h"
#include "driver/batch_output.h"
#include "files/compact.h"
#include "files/record_io.h"
#include "record_fuzz_common.h"

namespace {

using compilerfuzz::Ignore;

void StartFiles() {
  platform::InitDosFiles();
  support::InitDosFile();
  files::InitRecordFile();
  files::InitRepair();
  files::RepairClock = recordfuzz::Clock;
  files::RecordMessage = Ignore;
  support::ReportError = Ignore;
}

// Every stored frame reads back as compiled, and the index names nothing else.
void CheckFrames(files::RecordFile& f, const std::map<std::string, std::string>& stored) {
  std::uint16_t named = 0;
  for (std::uint16_t i = 1; i <= lists::ListLength(f->index); ++i)
    if (!recordfuzz::NameOf(recordfuzz::EntryAt(f, i)).empty()) ++named;
  FUZZ_CHECK(named == stored.size());
  for (const auto& [name, values] : stored) {
    FUZZ_CHECK(files::GetRecord(f, text::CharsView((name + '\0').c_str(), name.size() + 1)));
    FUZZ_CHECK(recordfuzz::Values(f) == values);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = compilerfuzz::SetUp();
  (void)ready;
  StartFiles();
  compiler::InitCompiler();
  files::RecordFile f = nullptr;
  files::CreateRecordFile(f, recordfuzz::ScratchName(), "");
  FUZZ_CHECK(f != nullptr);

  std::map<std::string, std::string> stored;
  std::size_t start = 0;
  while (start < size) {
    // One frame: its first line and every line up to the next that begins with ":".
    lists::List lines = 0;
    lists::NewList(lines);
    std::size_t at = start;
    do {
      std::size_t end = at;
      while (end < size && data[end] != '\n') ++end;
      std::size_t n = std::min<std::size_t>(end - at, 65000);
      lists::InsertBlock(data + at, static_cast<std::uint16_t>(n), lists::kString, lines, 0xFFFF);
      at = end < size ? end + 1 : size;
    } while (at < size && data[at] != ':');
    start = at;
    lists::List result = 0;
    char name[compiler::kFrameNameLength + 1] = {};
    char error[compiler::kErrorTextLength] = {};
    std::uint16_t line = 0;
    compiler::CompileFrame(lines, result, name, error, line);
    lists::DisposeList(lines);
    text::Chars<files::kRecordNameLength> recordName = files::NormaliseName(name);
    if (error[0] != 0 || recordName.Len() == 0 || !lists::IsList(result)) {
      lists::DisposeList(result);
      continue;
    }
    std::string values(files::EncodedLength(result), '\0');
    files::EncodeBlock(result, reinterpret_cast<std::uint8_t*>(values.data()));
    if (driver::StoreFrame(f, result, recordName)) stored[std::string(recordName.s, recordName.Len())] = values;
  }
  compiler::ReleaseColourNesting();
  files::CompactRecordFile(f);
  files::CloseRecordFile(f);

  files::FileDamage = recordfuzz::CountDamage;
  recordfuzz::DamageCalls() = 0;
  FUZZ_CHECK(files::OpenRecordFile(f, recordfuzz::ScratchName()));
  CheckFrames(f, stored);
  FUZZ_CHECK(recordfuzz::DamageCalls() == 0);
  const std::string bytes = recordfuzz::TakeFile();
  files::RepairRecordFile(f);
  files::CloseRecordFile(f);
  FUZZ_CHECK(recordfuzz::TakeFile() == bytes);
  FUZZ_CHECK(files::OpenRecordFile(f, recordfuzz::ScratchName()));
  CheckFrames(f, stored);
  FUZZ_CHECK(recordfuzz::DamageCalls() == 0);
  files::CloseRecordFile(f);
  return 0;
}
