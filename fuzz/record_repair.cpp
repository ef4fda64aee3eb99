// Fuzz target: the index repair on arbitrary bytes, its questions answered from the first
// input byte (bit i: Y or N for the i-th question), then every record read and the file
// reopened; the repaired file must open without calling for another repair.
#include <cstdlib>
#include <cstring>

#include "record_fuzz_common.h"

namespace {

int damageCalls = 0;
void CountDamage(files::RecordFile&) { ++damageCalls; }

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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  recordfuzz::Start();
  Answers(data[0]);
  recordfuzz::PutFile(data + 1, size - 1);
  const std::string& path = recordfuzz::ScratchPath();
  text::CharsView name(path.c_str(), path.size() + 1);

  files::RecordFile f = new files::RecordFileDesc;
  f->fileName = name;
  if (support::OpenFile(f->handle, name) != support::kOk) std::abort();
  lists::NewList(f->structure);
  lists::NewList(f->index);
  files::RepairRecordFile(f);
  recordfuzz::ReadAll(f);
  files::CloseRecordFile(f);

  // A header that reads as one must now open cleanly, with an index that checks out.
  damageCalls = 0;
  files::FileDamage = CountDamage;
  files::RecordFile g = nullptr;
  if (files::OpenRecordFile(g, name)) {
    if (damageCalls != 0) std::abort();
    recordfuzz::ReadAll(g);
    g->dirty = false;
    files::CloseRecordFile(g);
  }
  return 0;
}
