// The frame cache.
#include "frames/frame_cache.h"

#include <vector>

#include "frames/display_file.h"
#include "frames/frame_layout.h"
#include "lists/gen_list.h"
#include "text/strings.h"

namespace frames {

namespace {

bool ReadCachedRecord(lists::List cache, std::uint16_t pos, FrameRecord& record) {
  std::int16_t kind = 0;
  lists::GetElmt(cache, pos, &record, sizeof record, kind);
  return lists::ListStatus == lists::kListOk && kind == kCachedFrameKind;
}

// Moves the field list's cursor to the first field: the cursor is what makes a field current
// when the frame is taken out of the cache again.
void PointAtFirstField(lists::List fields) {
  if (Count(fields) == 0) return;
  lists::PlaceCursor(fields, 1);
}

// The four link names: above, below, left, right.
void LinkNames(const FrameRecord& frm, text::Chars<kFrameNameLength + 1> (&names)[4]) {
  for (auto& n : names) n = text::Chars<kFrameNameLength + 1>();
  const std::uint16_t count = Count(frm.links);
  for (std::uint16_t i = 1; i <= 4 && i <= count; ++i) {
    std::int16_t kind = 0;
    lists::GetElmt(frm.links, i, names[i - 1], kind);
    names[i - 1][kFrameNameLength] = 0;
  }
}

}  // namespace

std::uint16_t FindCachedFrame(text::CharsView name, lists::List cache) {
  const std::uint16_t count = Count(cache);
  for (std::uint32_t pos = 1; pos <= count; pos += 2) {
    FrameRecord record;
    if (ReadCachedRecord(cache, static_cast<std::uint16_t>(pos), record) &&
        text::Equal(record.name, name))
      return static_cast<std::uint16_t>(pos);
  }
  return 0;
}

void CacheFrame(FrameRecord& frm, lists::List& cache) {
  if (!lists::IsList(cache)) lists::NewList(cache);
  if (FindCachedFrame(frm.name, cache) != 0) return;
  if (Count(frm.fields) > 0) frm.currentField = 1;
  PointAtFirstField(frm.fields);
  lists::List copy = 0;
  lists::Copy(frm.root, copy);
  if (lists::ListStatus != lists::kListOk) {
    lists::DisposeList(copy);
    return;
  }
  FrameRecord cached = frm;
  cached.saved = nullptr;
  const std::uint16_t end = static_cast<std::uint16_t>(Count(cache) + 1);
  lists::InsertBlock(&cached, sizeof cached, kCachedFrameKind, cache, end);
  lists::InsertBlock(&copy, sizeof copy, lists::kSubList, cache, end + 1);
  lists::List fields = 0;
  if (Count(copy) >= kFieldElement) {
    lists::GetChildList(copy, kFieldElement, fields);
    PointAtFirstField(fields);
  }
}

void PreloadFrames(files::RecordFile file, text::CharsView name, lists::List& cache) {
  // Depth first in link order, as a recursion would go, but with a stack of names of its own:
  // a long chain of frames must not run the program's stack out.
  std::vector<text::Chars<kFrameNameLength + 1>> pending;
  pending.emplace_back(name);
  while (!pending.empty()) {
    text::Chars<kFrameNameLength + 1> next = pending.back();
    pending.pop_back();
    if (!FrameExists(file, next) || FindCachedFrame(next, cache) != 0) continue;
    Frame frm = nullptr;
    NewFrame(nullptr, frm);
    if (frm == nullptr) return;
    LoadFrame(file, *frm, next);
    CacheFrame(*frm, cache);
    text::Chars<kFrameNameLength + 1> links[4];
    LinkNames(*frm, links);
    DisposeFrame(frm);
    for (int i = 3; i >= 0; --i)
      if (text::Length(links[i]) > 0) pending.push_back(links[i]);
  }
}

bool GetCachedFrame(lists::List cache, text::CharsView name, FrameRecord& frm) {
  const std::uint16_t pos = FindCachedFrame(name, cache);
  if (pos == 0) return false;
  if (frm.file != nullptr && lists::IsList(frm.file->currentRecord) &&
      lists::ListReaches(frm.root, frm.file->currentRecord)) {
    lists::DisposeList(frm.file->currentRecord);
    frm.file->currentName = text::Chars<files::kRecordNameLength>();
  } else if (!frm.sharedLists) {
    lists::DisposeList(frm.root);  // the frame's own list, which nothing else would free
  }
  FrameRecord* const saved = frm.saved;  // the saved states stay frm's own
  ReadCachedRecord(cache, pos, frm);
  frm.saved = saved;
  lists::GetChildList(cache, static_cast<std::uint16_t>(pos + 1), frm.root);
  // The root list belongs to the cache: whoever disposes frm must leave it alone.
  frm.sharedLists = true;
  FetchChildLists(frm);
  frm.currentField = lists::CurrentIndex(frm.fields);
  return true;
}

}  // namespace frames
