// The link checker from the command line.
#include "driver/check_mode.h"

#include <cstdio>
#include <string>

#include "driver/run_mode.h"
#include "frames/display_file.h"
#include "frames/link_check.h"
#include "platform/cp437.h"
#include "support/shown_argument.h"

namespace driver {

namespace {

void PrintFinding(void* context, text::CharsView frame, text::CharsView text) {
  const auto* file = static_cast<const text::CharsView*>(context);
  // The names come from the command line and from the file: shown, not obeyed, by a terminal.
  const std::string line = std::string(file->data, file->Len()) + ": " +
                           std::string(frame.data, frame.Len()) + ": " +
                           std::string(text.data, text.Len());
  std::printf("%s\n", support::ShownArgument(line).c_str());
}

}  // namespace

int CheckDisplayFile(text::CharsView file, text::CharsView entry) {
  files::RecordFile f = nullptr;
  std::string named;
  if (!OpenNamedForRun(f, file, named)) return kRunFailed;
  file = text::CharsView(named.data(), named.size());
  // The entry frame's name as it is stored, as --run takes it.
  const std::string stored = platform::Utf8TextToCp437(std::string_view(entry.data, entry.Len()));
  const std::size_t findings = frames::CheckLinks(
      f, text::CharsView(stored.c_str(), stored.size() + 1), PrintFinding, &file);
  std::fflush(stdout);
  frames::CloseDisplayFile(f);
  return findings == 0 ? 0 : kRunFailed;
}

}  // namespace driver
