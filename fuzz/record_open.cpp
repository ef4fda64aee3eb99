// Fuzz target: arbitrary bytes opened as a record file, every record of its index read.
#include "record_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  recordfuzz::Start();
  recordfuzz::PutFile(data, size);
  files::RecordFile f = nullptr;
  if (files::OpenRecordFile(f, text::CharsView(recordfuzz::ScratchPath().c_str(),
                                               recordfuzz::ScratchPath().size() + 1))) {
    recordfuzz::ReadAll(f);
    f->dirty = false;  // an open changes nothing; the input stays as it was
    files::CloseRecordFile(f);
  }
  return 0;
}
