// Paragraph reflow: each line takes in at most the one line after it, then is cut to width.
#include "lists/text_reflow.h"

#include <cstring>
#include <string>

#include "lists/list_layout.h"
#include "lists/text_lines.h"

namespace lists {

namespace {

std::string LineText(List l, std::uint16_t i) {
  platform::Address a = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  GetElmtAddr(l, i, a, size, kind);
  const char* p = platform::PtrAs<const char>(a);
  const void* z = std::memchr(p, 0, size);
  return std::string(p, z ? static_cast<std::size_t>(static_cast<const char*>(z) - p) : size);
}

bool Store(List l, std::uint16_t i, std::string& text) {
  if (text.size() > 65534) text.resize(65534);
  ReplaceBlock(text.data(), static_cast<std::uint16_t>(text.size()), kString, l, i);
  return ListStatus != kListNoMemory;
}

bool IsBreak(char c) { return c != 0 && std::strchr(kBreakChars, c) != nullptr; }

// Does line i go on the paragraph? It must be indented like it; a blank line (empty, or
// blanks only) ends a paragraph and is never taken into it.
bool Belongs(List l, std::uint16_t i, std::uint16_t indent) {
  const std::int16_t lead = LeadingBlanks(l, i);
  return lead == static_cast<std::int16_t>(indent) &&
         static_cast<std::uint16_t>(lead) < LineLength(l, i);
}

}  // namespace

void ReflowParagraph(List& l, std::uint16_t indent, std::uint16_t width, std::uint16_t& line,
                     std::uint16_t& cursorLine, std::uint16_t& cursorCol, std::int32_t& lineDelta,
                     std::int32_t& charDelta, std::int32_t& cursorOffset) {
  lineDelta = 0;
  charDelta = 0;
  if (!layout::Live(l)) {
    ListStatus = kListNotList;
    return;
  }
  const std::uint32_t first = line == 0 ? 1 : line;
  std::uint32_t i = first;
  bool split = false;  // line i is the rest of the line above, cut off by the last step
  while (i <= ListLength(l)) {
    const auto at = static_cast<std::uint16_t>(i);
    // A line that a join brought up to here was never asked whether it goes on the paragraph:
    // the blank line after a paragraph stays where it is.
    if (i > first && !split && !Belongs(l, at, indent)) break;
    split = false;
    std::string text = LineText(l, at);
    bool ended = at == ListLength(l) || !Belongs(l, static_cast<std::uint16_t>(at + 1), indent);
    if (!ended) {
      const bool blank = !text.empty() && text.back() != ' ';
      if (blank) text += ' ';
      const std::size_t joinedAt = text.size();
      text += LineText(l, static_cast<std::uint16_t>(at + 1)).substr(indent);
      // The joined line is stored before the next line goes, so a refusal loses no text;
      // the cursor and the counts follow only a join that took place.
      if (!Store(l, at, text)) break;
      if (blank) charDelta += 1;
      if (cursorLine > at + 1) {
        --cursorLine;
      } else if (cursorLine == at + 1) {
        cursorLine = at;
        cursorCol = static_cast<std::uint16_t>(cursorCol + joinedAt);
      }
      Delete(l, static_cast<std::uint16_t>(at + 1), 1);
      lineDelta -= 1;
      charDelta -= indent + 2;
    }
    if (text.size() > width && width > 0) {
      std::size_t lead = 0;
      while (lead < text.size() && text[lead] == ' ') ++lead;
      // Breaks inside the line's own indentation do not count: cutting there would hand the
      // same text to the next line again and again.
      std::size_t cut = 0;
      for (std::size_t p = width; p-- > lead;) {
        if (IsBreak(text[p])) {
          cut = p + 1;
          break;
        }
      }
      if (cut == 0) cut = width;
      if (cut > lead) {
        std::string rest = std::string(indent, ' ') + text.substr(cut);
        text.resize(cut);
        // The rest goes in first; shortening line i afterwards needs no memory.
        if (rest.size() > 65534) rest.resize(65534);
        InsertBlock(rest.data(), static_cast<std::uint16_t>(rest.size()), kString, l,
                    static_cast<std::uint16_t>(at + 1));
        if (ListStatus != kListOk) break;
        Store(l, at, text);
        if (cursorLine > at) {
          ++cursorLine;
        } else if (cursorLine == at && cursorCol >= cut) {
          cursorLine = static_cast<std::uint16_t>(at + 1);
          cursorCol = static_cast<std::uint16_t>(cursorCol - cut + indent);
        }
        lineDelta += 1;
        charDelta += indent + 2;
        ended = false;
        split = true;
      }
    }
    ++i;
    if (ended) break;
  }
  line = static_cast<std::uint16_t>(i > 65535 ? 65535 : i);
  if (cursorOffset > 0) {
    cursorOffset = cursorLine <= 1 ? cursorCol : TextSize(l, 1, static_cast<std::uint16_t>(cursorLine - 1)) + cursorCol;
  }
}

}  // namespace lists
