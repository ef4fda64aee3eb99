// The link checker from the command line.
#include "driver/check_mode.h"

#include <cstdio>
#include <string>

#include "driver/run_mode.h"
#include "frames/display_file.h"
#include "frames/link_check.h"

namespace driver {

namespace {

void PrintFinding(void* context, text::CharsView frame, text::CharsView text) {
  const auto* file = static_cast<const text::CharsView*>(context);
  std::printf("%.*s: %.*s: %.*s\n", static_cast<int>(file->Len()), file->data,
              static_cast<int>(frame.Len()), frame.data, static_cast<int>(text.Len()), text.data);
}

}  // namespace

int CheckDisplayFile(text::CharsView file, text::CharsView entry) {
  files::RecordFile f = nullptr;
  std::string named;
  if (!OpenNamedForRun(f, file, named)) return kRunFailed;
  file = text::CharsView(named.data(), named.size());
  const std::size_t findings = frames::CheckLinks(f, entry, PrintFinding, &file);
  std::fflush(stdout);
  frames::CloseDisplayFile(f);
  return findings == 0 ? 0 : kRunFailed;
}

}  // namespace driver
