// The link checker over the stored frames of a display file.
#include "frames/link_check.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "frames/field_kinds.h"
#include "frames/field_record.h"
#include "frames/frame.h"
#include "frames/frame_layout.h"
#include "frames/display_file.h"
#include "lists/gen_list.h"

namespace frames {

namespace {

// A stored name as the run-time compares it: cut at its 0 byte, blanks at its end dropped.
std::string Name(const char* data, std::size_t cap) {
  std::size_t n = 0;
  while (n < cap && data[n] != 0) ++n;
  while (n > 0 && data[n - 1] == ' ') --n;
  std::size_t start = 0;
  while (start < n && data[start] == ' ') ++start;
  return std::string(data + start, n - start);
}

std::string StringElement(lists::List l, std::uint16_t pos) {
  text::Chars<kFrameNameLength + 1> s;
  std::int16_t kind = 0;
  if (pos <= Count(l)) lists::GetElmt(l, pos, s, kind);
  return Name(s.s, kFrameNameLength);
}

// Where a frame names another.
enum class Source : std::uint8_t {
  kHelp, kParent, kNext, kAbove, kBelow, kLeft, kRight, kFieldHelp, kChoice, kGoto
};

// A name the dialogue ends with: what it leads to, and where it stands (worded only for a
// finding: most names point at frames, and a large source has many).
struct Edge {
  Source source;
  std::string target;
  bool help = false;   // a help frame, shown over the frame rather than after it
  bool optional = false;  // a choice's name: a frame when one is called so, else a command
  std::uint32_t field = 0;  // the field's place, for the field's names
  std::string fieldName;    // its name, when it has one
};

// Every name a stored frame holds.
struct StoredFrame {
  std::vector<Edge> edges;
};

const Source kLinkSources[4] = {Source::kAbove, Source::kBelow, Source::kLeft, Source::kRight};

// "GOTO field TOTAL", "PARENTFRAME", ...
std::string What(const Edge& e) {
  const std::string label =
      e.fieldName.empty() ? "field " + std::to_string(e.field) : "field " + e.fieldName;
  switch (e.source) {
    case Source::kHelp: return "help frame";
    case Source::kParent: return "PARENTFRAME";
    case Source::kNext: return "NORMALNEXT";
    case Source::kAbove: return "FRAMEABOVE";
    case Source::kBelow: return "FRAMEBELOW";
    case Source::kLeft: return "FRAMELEFT";
    case Source::kRight: return "FRAMERIGHT";
    case Source::kFieldHelp: return "help frame of " + label;
    case Source::kChoice: return "CHOICE " + label;
    case Source::kGoto: return "GOTO " + label;
  }
  return label;
}

StoredFrame ReadFrame(lists::List root) {
  StoredFrame f;
  const std::string help = StringElement(root, kHelpFrameElement);
  if (!help.empty()) f.edges.push_back({Source::kHelp, help, true, false, 0, {}});
  const std::string parent = StringElement(root, kParentFrameElement);
  if (!parent.empty()) f.edges.push_back({Source::kParent, parent, false, false, 0, {}});
  const std::string next = StringElement(root, kNextFrameElement);
  if (!next.empty()) f.edges.push_back({Source::kNext, next, false, false, 0, {}});
  lists::List links = 0;
  if (Count(root) >= kLinkElement) lists::GetChildList(root, kLinkElement, links);
  for (std::uint16_t i = 1; i <= 4 && i <= Count(links); ++i) {
    const std::string link = StringElement(links, i);
    if (!link.empty()) f.edges.push_back({kLinkSources[i - 1], link, false, false, 0, {}});
  }
  lists::List fields = 0;
  if (Count(root) >= kFieldElement) lists::GetChildList(root, kFieldElement, fields);
  for (std::uint32_t i = 1; i <= Count(fields); ++i) {
    FieldRecord record;
    std::int16_t kind = 0;
    lists::GetElmt(fields, i, record.bytes, sizeof record.bytes, kind);
    const std::string field = Name(reinterpret_cast<const char*>(record.bytes) + field::kName,
                                   field::kNameLength);
    const std::string fieldHelp = Name(
        reinterpret_cast<const char*>(record.bytes) + field::kHelpFrame, field::kHelpFrameLength);
    if (!fieldHelp.empty()) f.edges.push_back({Source::kFieldHelp, fieldHelp, true, false, i, field});
    // In a menu of choices the chosen field's name is the command, so it leads to the frame of
    // that name when there is one.
    if (record.Kind() == FieldKind::kChoice && !field.empty())
      f.edges.push_back({Source::kChoice, field, false, true, i, field});
    if (record.Kind() == FieldKind::kGoto) {
      const std::string target = Name(reinterpret_cast<const char*>(record.bytes) + field::kTarget,
                                      field::kTargetLength);
      f.edges.push_back({Source::kGoto, target, false, false, i, field});
    }
  }
  return f;
}

// Commands that end a dialogue without naming a frame.
bool IsCommandWord(const std::string& name) {
  return name.empty() || name == "0" || name == "SUBMIT" || name == "CANCEL" ||
         name == "CONTINUE";
}

std::string Text(text::CharsView s) { return Name(s.data, s.Len()); }

}  // namespace

struct LinkChecker::State {
  std::map<std::string, StoredFrame> frames;  // the frames whose names are checked
  std::set<std::string> known;                // every frame there is
  std::set<std::string> unknown;              // named by a frame, not known (GatherUnknown)
  LinkFindingProc report = nullptr;
  void* context = nullptr;
  std::size_t findings = 0;

  void Report(const std::string& frame, const std::string& text) {
    ++findings;
    report(context, text::CharsView(frame.data(), frame.size()),
           text::CharsView(text.data(), text.size()));
  }
  bool IsFrame(const std::string& name) const { return known.count(name) != 0; }

  // The frames a chain of names reaches from the frame first (first included). Without help
  // edges: what the commands of the frames lead to, as in a help sequence, where another help
  // frame is shown over a help frame rather than after it.
  std::set<std::string> Reached(const std::string& first, bool throughHelp) const {
    std::set<std::string> reached;
    std::vector<std::string> todo{first};
    while (!todo.empty()) {
      const std::string name = todo.back();
      todo.pop_back();
      if (!reached.insert(name).second) continue;
      const auto it = frames.find(name);
      if (it == frames.end()) continue;
      for (const Edge& e : it->second.edges)
        if ((throughHelp || !e.help) && IsFrame(e.target)) todo.push_back(e.target);
    }
    return reached;
  }
  // Does a command of a frame that the help sequence from help shows name the frame it was
  // called from? (A frame may be its own help: that alone leads nowhere back.)
  bool LeadsBack(const std::string& help, const std::string& from) const {
    for (const std::string& shown : Reached(help, false)) {
      const auto it = frames.find(shown);
      if (it == frames.end()) continue;
      for (const Edge& e : it->second.edges)
        if (!e.help && e.target == from) return true;
    }
    return false;
  }
};

LinkChecker::LinkChecker() : state_(new State) {}
LinkChecker::~LinkChecker() { delete state_; }

void LinkChecker::AddFrame(text::CharsView name, lists::List root) {
  const std::string n = Text(name);
  state_->frames[n] = ReadFrame(root);
  state_->known.insert(n);
}

void LinkChecker::AddKnown(text::CharsView name) { state_->known.insert(Text(name)); }

std::size_t LinkChecker::GatherUnknown() {
  State& check = *state_;
  check.unknown.clear();
  for (const auto& [name, frame] : check.frames)
    for (const Edge& e : frame.edges)
      if (!check.IsFrame(e.target)) check.unknown.insert(e.target);
  return check.unknown.size();
}

bool LinkChecker::IsUnknown(text::CharsView name) const {
  return !state_->unknown.empty() && state_->unknown.count(Text(name)) != 0;
}

std::size_t LinkChecker::Report(text::CharsView entry, LinkFindingProc report, void* context) {
  State& check = *state_;
  check.report = report;
  check.context = context;
  for (const auto& [name, frame] : check.frames)
    for (const Edge& e : frame.edges)
      if (!e.optional && !IsCommandWord(e.target) && !check.IsFrame(e.target))
        check.Report(name, What(e) + " names " + e.target + ", which is no frame of the file");
  if (entry.Len() == 0) return check.findings;

  const std::string first = Text(entry);
  if (check.frames.count(first) == 0) {
    check.Report(first, "the entry frame is no frame of the file");
    return check.findings;
  }
  const std::set<std::string> reached = check.Reached(first, true);
  for (const auto& [name, frame] : check.frames) {
    if (reached.count(name) == 0) check.Report(name, "no chain of names reaches it from " + first);
    for (const Edge& e : frame.edges)
      if (e.help && check.IsFrame(e.target) && check.LeadsBack(e.target, name))
        check.Report(name, "the help sequence from " + e.target + " leads back to " + name +
                               ", where the run-time stops it");
  }
  return check.findings;
}

std::size_t CheckLinks(files::RecordFile& file, text::CharsView entry, LinkFindingProc report,
                       void* context) {
  LinkChecker checker;
  // The names first: reading a record replaces the file's current record.
  std::vector<std::string> names;
  const std::uint16_t entries = Count(file->index);
  for (std::uint32_t i = 1; i <= entries; ++i) {
    files::IndexEntry e;
    std::int16_t kind = 0;
    lists::GetElmt(file->index, i, &e, sizeof e, kind);
    const std::string name = Name(e.name, files::kRecordNameLength);
    if (!name.empty() && name != kVersionRecord) names.push_back(name);
  }
  std::size_t unreadable = 0;
  for (const std::string& name : names) {
    const text::CharsView n(name.data(), name.size());
    const text::Chars<files::kRecordNameLength> wanted(n);
    if (files::GetRecord(file, wanted)) {
      checker.AddFrame(n, file->currentRecord);
    } else {
      checker.AddKnown(n);
      ++unreadable;
      report(context, n, text::CharsView("the frame cannot be read", 24));
    }
  }
  return unreadable + checker.Report(entry, report, context);
}

}  // namespace frames
