// The link checker: every name in a display file's frames that points at no frame of the file
// (GOTO targets, the four neighbours, the parent and normal-next frames, frame and field help
// frames), and, from an entry frame, the frames no chain of names reaches and the help
// sequences that lead back to where they began.
#pragma once

#include <cstddef>

#include "files/record_file.h"
#include "lists/gen_list.h"
#include "text/chars.h"

namespace frames {

// Told of one finding: the frame it is about and what is wrong.
using LinkFindingProc = void (*)(void* context, text::CharsView frame, text::CharsView text);

// The names frames hold, gathered frame by frame, and checked against the frames known.
class LinkChecker {
 public:
  LinkChecker();
  ~LinkChecker();
  LinkChecker(const LinkChecker&) = delete;
  LinkChecker& operator=(const LinkChecker&) = delete;
  // A frame whose names are checked, from its compiled list (the frame is known too).
  void AddFrame(text::CharsView name, lists::List root);
  // A frame that exists (a record of the display file), whose names are not checked.
  void AddKnown(text::CharsView name);
  // The names that the frames added point at and no frame added or known answers, gathered
  // anew: a caller with many more frames to make known need add only those (IsUnknown) and
  // none at all when this returns 0.
  std::size_t GatherUnknown();
  bool IsUnknown(text::CharsView name) const;  // one of those, compared as AddKnown keeps it
  // Reports every name that points at no known frame; with an entry frame also the frames
  // added that no chain of names reaches from it, and the help sequences that lead back.
  // Returns the number of findings.
  std::size_t Report(text::CharsView entry, LinkFindingProc report, void* context);

 private:
  struct State;
  State* state_;
};

// Reads every frame of the file and reports what it finds; entry empty leaves out the checks
// that need an entry frame. Returns the number of findings.
std::size_t CheckLinks(files::RecordFile& file, text::CharsView entry, LinkFindingProc report,
                       void* context);

}  // namespace frames
