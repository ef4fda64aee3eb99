// The deleted-lines buffer: a list of lines and the place it was last filled.
#include "entry/deleted_lines.h"

#include "lists/text_lines.h"

namespace entry {

namespace {

// One buffer is shared by all texts; filledIn and filledAt together decide whether a deleted line
// continues the block or starts a new one.
struct DeletedLines {
  lists::List lines = 0;
  lists::List filledIn = 0;    // the text it was last filled from
  std::uint16_t filledAt = 0;  // and the line number there; 0: never filled
  std::int32_t weight = 0;
};

DeletedLines buffer;

}  // namespace

bool KeepDeletedLine(lists::List text, std::uint16_t line, const std::string& s) {
  if (!lists::IsList(buffer.lines)) {
    lists::NewList(buffer.lines);
    if (!lists::IsList(buffer.lines)) return false;
  }
  if (buffer.filledIn != text || buffer.filledAt != line) {
    if (lists::ListLength(buffer.lines) > 0)
      lists::Delete(buffer.lines, 1, lists::ListLength(buffer.lines));
    buffer.weight = 0;
  }
  if (lists::ListLength(buffer.lines) == 65535) return false;
  lists::InsertBlock(s.data(), static_cast<std::uint16_t>(s.size()), lists::kString, buffer.lines,
                     65535);
  if (lists::ListStatus != lists::kListOk) return false;
  // The place is recorded only once the line is stored, so a failed insert leaves the old one.
  buffer.filledIn = text;
  buffer.filledAt = line;
  // A line "abc" adds 5, an empty one still 2.
  buffer.weight += static_cast<std::int32_t>(s.size()) + 2;
  return true;
}

std::uint16_t DeletedLineCount() {
  return lists::IsList(buffer.lines) ? lists::ListLength(buffer.lines) : 0;
}

std::int32_t DeletedLineWeight() {
  return buffer.weight;
}

std::uint16_t InsertDeletedLines(lists::List& text, std::uint16_t at) {
  const std::uint16_t count = DeletedLineCount();
  if (count == 0) return 0;
  const std::uint16_t before = lists::ListLength(text);
  lists::CopyLines(buffer.lines, 1, count, text, at);
  // Measured from the text's growth because the copy may stop early: with count 3, growing from 10
  // to 12 lines answers 2.
  return static_cast<std::uint16_t>(lists::ListLength(text) - before);
}

void InitDeletedLines() {
  buffer = DeletedLines();
}

}  // namespace entry
