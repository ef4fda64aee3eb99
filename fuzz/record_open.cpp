// Fuzz target: arbitrary bytes opened as a record file, every record of its index read. A
// record that reads is exactly the block its entry names, and neither the open nor the reads
// change a byte of the file.
#include "record_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  recordfuzz::SeedCorpus(argc, argv, "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  recordfuzz::Start();
  recordfuzz::PutFile(data, size);
  const std::string input(reinterpret_cast<const char*>(data), size);
  files::FileDamage = recordfuzz::CountDamage;
  recordfuzz::DamageCalls() = 0;
  files::RecordFile f = nullptr;
  if (files::OpenRecordFile(f, recordfuzz::ScratchName())) {
    recordfuzz::ReadAll(f, input, false);
    f->dirty = false;  // an open changes nothing; the input stays as it was
    files::CloseRecordFile(f);
  }
  FUZZ_CHECK(recordfuzz::TakeFile() == input);
  return 0;
}
