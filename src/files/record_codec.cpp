// The element notation of record files, the structure definition and the record template.
#include "files/record_codec.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/escaped_copy.h"
#include "files/record_file.h"
#include "files/record_io.h"
#include "format/byte_order.h"
#include "text/strings.h"

namespace files {
namespace {

constexpr std::uint32_t kAppend = 0xFFFF;  // a position past any end: Insert appends

const std::uint8_t* ElementBytes(lists::List l, std::uint16_t pos, std::uint16_t& size,
                                 std::int16_t& kind) {
  platform::Address addr = 0;
  lists::GetElmtAddr(l, pos, addr, size, kind);
  return static_cast<const std::uint8_t*>(platform::Ptr(addr));
}

std::uint32_t ElementsLength(lists::List l) {
  std::uint32_t total = 0;
  std::uint16_t n = lists::ListLength(l);
  for (std::uint32_t i = 1; i <= n; ++i) {
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    const std::uint8_t* p = ElementBytes(l, i, size, kind);
    total += 6;
    if (kind == lists::kSubList) {
      lists::List child = 0;
      if (size == 4) std::memcpy(&child, p, 4);
      if (lists::IsList(child)) total += ElementsLength(child);
    } else if (p != nullptr) {
      total += EscapedLength(p, size);
    }
  }
  return total;
}

std::uint8_t* PutMarker(std::uint8_t* out, std::uint8_t tag) {
  out[0] = kMarkerLead;
  out[1] = tag;
  return out + 2;
}

std::uint8_t* PutKind(std::uint8_t* out, std::int16_t kind) {
  format::PutI16(out, kind);
  return out + 2;
}

// Writes the element notation at out, never past out + limit: a part that would pass it is
// not written, and the writer no longer fits from then on.
class BlockWriter {
 public:
  BlockWriter(std::uint8_t* out, std::uint32_t limit) : start_(out), out_(out), limit_(limit) {}

  void Marker(std::uint8_t tag) {
    if (Room(2)) out_ = PutMarker(out_, tag);
  }
  void Begin(std::int16_t kind) {
    if (Room(4)) out_ = PutKind(PutMarker(out_, kBeginTag), kind);
  }
  void Byte(std::uint8_t b) {
    if (Room(1)) *out_++ = b;
  }
  // Element data, every 0FDh escaped. Data that may not fit are measured first.
  void Data(const std::uint8_t* p, std::uint16_t n) {
    if (Left() < 2u * n && !Room(EscapedLength(p, n))) return;
    if (fits_) out_ = CopyEscaped(out_, p, n);
  }
  // The elements of l at every depth.
  void Elements(lists::List l) {
    std::uint16_t n = lists::ListLength(l);
    for (std::uint32_t i = 1; i <= n && fits_; ++i) {
      std::uint16_t size = 0;
      std::int16_t kind = 0;
      const std::uint8_t* p = ElementBytes(l, i, size, kind);
      Begin(kind);
      if (kind == lists::kSubList) {
        lists::List child = 0;
        if (size == 4) std::memcpy(&child, p, 4);
        if (lists::IsList(child)) Elements(child);
      } else if (p != nullptr) {
        Data(p, size);
      }
      Marker(kEndTag);
    }
  }
  // The length written; limit + 1 once a part did not fit.
  std::uint32_t Length() const {
    return fits_ ? static_cast<std::uint32_t>(out_ - start_) : limit_ + 1;
  }

 private:
  std::uint64_t Left() const { return limit_ - static_cast<std::uint64_t>(out_ - start_); }
  bool Room(std::uint64_t n) {
    fits_ = fits_ && n <= Left();
    return fits_;
  }

  std::uint8_t* start_;
  std::uint8_t* out_;
  std::uint32_t limit_;
  bool fits_ = true;
};

}  // namespace

std::uint32_t EscapedLength(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint32_t size = static_cast<std::uint32_t>(n);
  const std::uint8_t* end = p + n;
  while ((p = static_cast<const std::uint8_t*>(std::memchr(p, kMarkerLead, end - p))) != nullptr) {
    ++size;
    ++p;
  }
  return size;
}

std::uint32_t RecordHead(text::CharsView name, std::uint8_t* out) {
  std::uint8_t* start = out;
  out = PutKind(PutMarker(out, kBeginTag), lists::kSubList);
  out = PutKind(PutMarker(out, kBeginTag), lists::kString);
  *out++ = static_cast<std::uint8_t>(kStatusClean);
  std::size_t len = std::min<std::size_t>(text::Length(name), kRecordNameLength);
  out = CopyEscaped(out, reinterpret_cast<const std::uint8_t*>(name.data),
                   static_cast<std::uint16_t>(len));
  *out++ = 0;
  out = PutMarker(out, kEndTag);
  return static_cast<std::uint32_t>(out - start);
}

std::uint32_t BlockLength(const std::uint8_t* p, std::uint32_t n, std::uint32_t* fault) {
  std::uint32_t at = 0;
  auto fail = [&](std::uint32_t where) {
    if (fault != nullptr) *fault = where;
    return 0u;
  };
  if (n < 6 || p[0] != kMarkerLead || p[1] != kBeginTag || p[2] != 0xFF || p[3] != 0xFF)
    return fail(0);
  std::uint32_t depth = 1;
  std::uint32_t i = 4;
  while (true) {
    // Inside a list only the begin of an element or the end of the list may stand.
    if (i + 1 >= n) return fail(i);
    if (p[i] == kMarkerLead && p[i + 1] == kEndTag) {
      i += 2;
      if (--depth == 0) return i;
      continue;
    }
    if (p[i] != kMarkerLead || p[i + 1] != kBeginTag || i + 4 > n) return fail(i);
    bool subList = p[i + 2] == 0xFF && p[i + 3] == 0xFF;
    i += 4;
    if (subList) {
      ++depth;
      continue;
    }
    // The data run to the end marker; inside them only escaped bytes.
    while (true) {
      const auto* mark = static_cast<const std::uint8_t*>(std::memchr(p + i, kMarkerLead, n - i));
      if (mark == nullptr) return fail(n);
      at = static_cast<std::uint32_t>(mark - p);
      if (at + 1 >= n) return fail(at);
      i = at + 2;
      if (p[at + 1] == kEndTag) break;
      if (p[at + 1] != kEscapeTag) return fail(at);
    }
  }
}

std::uint32_t EncodedLength(lists::List l, std::int32_t nameLength) {
  std::uint32_t total = 6 + ElementsLength(l);
  if (nameLength >= 0) total += 6 + 1 + static_cast<std::uint32_t>(nameLength) + 1;
  return total;
}

std::uint32_t EncodeBlock(lists::List l, std::uint8_t* out, char status, text::CharsView name) {
  return EncodeBlockWithin(l, out, 0xFFFFFFFEu, status, name);
}

namespace {

// The wrapper's begin and, for a record (status given), the element of status and name.
void BeginBlock(BlockWriter& w, char status, text::CharsView name) {
  w.Begin(lists::kSubList);
  if (status == 0) return;
  w.Begin(lists::kString);
  w.Byte(static_cast<std::uint8_t>(status));
  // The name is element data like any other: a byte 0FDh in it is escaped.
  std::size_t len = text::Length(name);
  w.Data(reinterpret_cast<const std::uint8_t*>(name.data), static_cast<std::uint16_t>(len));
  w.Byte(0);
  w.Marker(kEndTag);
}

}  // namespace

std::uint32_t EncodeBlockWithin(lists::List l, std::uint8_t* out, std::uint32_t limit, char status,
                                text::CharsView name) {
  BlockWriter w(out, limit);
  BeginBlock(w, status, name);
  w.Elements(l);
  w.Marker(kEndTag);
  return w.Length();
}

std::uint32_t EncodeValueBlockWithin(std::int16_t kind, const std::uint8_t* data, std::uint16_t n,
                                     std::uint8_t* out, std::uint32_t limit, char status,
                                     text::CharsView name) {
  BlockWriter w(out, limit);
  BeginBlock(w, status, name);
  w.Begin(kind);
  w.Data(data, n);
  w.Marker(kEndTag);
  w.Marker(kEndTag);
  return w.Length();
}

namespace {

// A list being decoded into, and how many of its elements have been placed.
struct Filling {
  lists::List list;
  std::uint16_t placed;
};

// The size a string of length bytes takes in a list: its characters up to a 0 byte, and one.
std::uint32_t StoredStringSize(const std::uint8_t* bytes, std::size_t length) {
  const auto* z = static_cast<const std::uint8_t*>(std::memchr(bytes, 0, length));
  return 1 + static_cast<std::uint32_t>((z != nullptr ? z : bytes + length) - bytes);
}

// The kind of element pos of l, which exists; size receives its size.
std::int16_t KindAt(lists::List l, std::uint16_t pos, std::uint16_t& size) {
  platform::Address addr = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(l, pos, addr, size, kind);
  return kind;
}

// The next element of o takes the data. An element standing there is written over when it
// holds no sub-list and the element comes out exactly as a new one would (a string that keeps
// a longer element's size would not); otherwise it goes and a new one takes its place.
bool PlaceData(Filling& o, const std::uint8_t* bytes, std::uint16_t length, std::int16_t kind) {
  const auto pos = static_cast<std::uint16_t>(o.placed + 1);
  if (pos <= lists::ListLength(o.list)) {
    std::uint16_t size = 0;
    const bool flat = KindAt(o.list, pos, size) != lists::kSubList;
    const bool exact = kind != lists::kString || StoredStringSize(bytes, length) >= size;
    if (flat && exact) {
      lists::ReplaceBlock(bytes, length, kind, o.list, pos);
    } else {
      lists::Delete(o.list, pos, 1);
      lists::InsertBlock(bytes, length, kind, o.list, pos);
    }
  } else {
    lists::InsertBlock(bytes, length, kind, o.list, kAppend);
  }
  if (lists::ListStatus != lists::kListOk) return false;
  o.placed = pos;
  return true;
}

// The next element of o becomes a sub-list: the one standing there, to be decoded over in
// turn, or a new one. 0 when memory ran out.
lists::List PlaceList(Filling& o) {
  const auto pos = static_cast<std::uint16_t>(o.placed + 1);
  if (pos <= lists::ListLength(o.list)) {
    std::uint16_t size = 0;
    lists::List child = 0;
    if (KindAt(o.list, pos, size) == lists::kSubList && size == 4)
      lists::GetChildList(o.list, pos, child);
    if (child != 0 && lists::IsList(child)) {
      o.placed = pos;
      return child;
    }
    lists::Delete(o.list, pos, 1);
  }
  lists::List child = 0;
  lists::NewList(child);
  if (!lists::IsList(child)) return 0;
  lists::InsertBlock(&child, 4, lists::kSubList, o.list, pos);
  if (lists::ListStatus != lists::kListOk) {
    lists::DisposeList(child);
    return 0;
  }
  o.placed = pos;
  return child;
}

// The elements of o past the ones placed go: o holds what was read, its cursor on the last.
void EndList(const Filling& o) {
  const std::uint16_t n = lists::ListLength(o.list);
  if (n > o.placed) lists::Delete(o.list, static_cast<std::uint16_t>(o.placed + 1), n - o.placed);
}

}  // namespace

bool DecodeElements(const std::uint8_t* p, std::uint32_t n, lists::List l,
                    std::vector<std::uint8_t>* first) {
  static std::uint8_t data[kMaxBlock];  // one element's unescaped bytes
  static std::vector<Filling> open;     // the lists being filled, innermost last
  open.assign(1, Filling{l, 0});
  std::uint32_t i = 0;
  while (i < n) {
    if (i + 1 < n && p[i] == kMarkerLead && p[i + 1] == kEndTag) {  // a sub-list ends
      if (open.size() == 1) return false;
      EndList(open.back());
      open.pop_back();
      i += 2;
      continue;
    }
    if (i + 4 > n || p[i] != kMarkerLead || p[i + 1] != kBeginTag) return false;
    const std::int16_t kind = format::GetI16(p + i + 2);
    i += 4;
    if (kind == lists::kSubList) {
      lists::List child = PlaceList(open.back());
      if (child == 0) return false;
      open.push_back(Filling{child, 0});
      continue;
    }
    // The data runs to the next end marker; escapes are removed on the way. Without any
    // escape the bytes are taken where they lie.
    const std::uint8_t* start = p + i;
    bool escaped = false;
    std::size_t kept = 0;  // bytes in data
    // Appends p[from, to) to data; FALSE when the element grows past the largest block.
    auto keep = [&](std::uint32_t from, std::uint32_t to) {
      if (kept + (to - from) > kMaxBlock) return false;
      std::memcpy(data + kept, p + from, to - from);
      kept += to - from;
      return true;
    };
    for (;;) {
      const auto* mark =
          static_cast<const std::uint8_t*>(std::memchr(p + i, kMarkerLead, n - i));
      if (mark == nullptr) return false;
      std::uint32_t at = static_cast<std::uint32_t>(mark - p);
      if (at + 1 >= n) return false;
      if (p[at + 1] == kEndTag) {
        if (escaped && !keep(i, at)) return false;
        i = at + 2;
        break;
      }
      if (p[at + 1] != kEscapeTag) return false;
      escaped = true;
      if (!keep(i, at + 1)) return false;  // the 0FDh stays, its escape tag goes
      i = at + 2;
    }
    const std::uint8_t* bytes = escaped ? data : start;
    std::size_t length = escaped ? kept : static_cast<std::size_t>(p + i - 2 - start);
    if (length > kMaxBlock) return false;
    if (first != nullptr && open.size() == 1) {
      first->assign(bytes, bytes + length);
      first = nullptr;
      continue;
    }
    if (!PlaceData(open.back(), bytes, static_cast<std::uint16_t>(length), kind)) return false;
  }
  if (open.size() != 1) return false;
  EndList(open.back());
  return true;
}

namespace {

void AppendString(lists::List l, std::string_view s) {
  std::string z(s);
  lists::InsertBlock(z.c_str(), static_cast<std::uint16_t>(z.size() + 1), lists::kString, l,
                     kAppend);
}

// The definition text as the recursive parse consumes it.
void ParseInto(std::string text, lists::List l) {
  if (text.empty()) return;
  if (text.back() != ',') text.push_back(',');
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::size_t brace = text.find('{');
    std::size_t cut = comma < brace ? comma : brace;
    if (cut == 0 || cut == std::string::npos) {
      ShowFileMessage("NoNam");
      return;
    }
    char delimiter = text[cut];
    AppendString(l, std::string_view(text).substr(0, cut));
    text.erase(0, cut + 1);
    if (delimiter != '{') continue;
    lists::List child = 0;
    lists::NewList(child);
    lists::InsertBlock(&child, 4, lists::kSubList, l, kAppend);
    std::size_t close = std::string::npos;
    int depth = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '{') ++depth;
      if (text[i] == '}' && --depth == 0) {
        close = i;
        break;
      }
    }
    if (close == std::string::npos) {
      ShowFileMessage("NdxBrac");
      return;
    }
    ParseInto(text.substr(0, close), child);
    text.erase(0, close + 1);
    if (text.empty()) return;
    if (text[0] != ',') {
      ShowFileMessage("NdxCmm");
      return;
    }
    text.erase(0, 1);
  }
}

lists::List ChildAt(lists::List l, std::uint16_t pos) {
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  const std::uint8_t* p = ElementBytes(l, pos, size, kind);
  lists::List child = 0;
  if (kind == lists::kSubList && size == 4) std::memcpy(&child, p, 4);
  return lists::IsList(child) ? child : 0;
}

// The path "RECORD" in any case: the whole record.
bool IsWholeRecord(text::CharsView path) {
  static constexpr char kWhole[] = "RECORD";
  if (path.cap < sizeof kWhole - 1 || path[sizeof kWhole - 1] != 0) return false;
  for (std::size_t i = 0; i + 1 < sizeof kWhole; ++i)
    if (text::UpCase(path.data[i]) != kWhole[i]) return false;
  return true;
}

}  // namespace

void ParseDefinition(text::CharsView definition, lists::List l) {
  ParseInto(std::string(definition.data, text::Length(definition)), l);
}

void BuildTemplate(lists::List s, lists::List& t) {
  lists::NewList(t);
  std::uint16_t n = lists::ListLength(s);
  for (std::uint32_t i = 1; i <= n; ++i) {
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    ElementBytes(s, i, size, kind);
    bool structured = false;
    if (i < n) {
      ElementBytes(s, static_cast<std::uint16_t>(i + 1), size, kind);
      structured = kind == lists::kSubList;
      ElementBytes(s, i, size, kind);
    }
    lists::List sub = 0;
    if (kind == lists::kSubList) {  // a sub-list that follows no field name
      ShowFileMessage("BadStruc");
      BuildTemplate(ChildAt(s, i), sub);
    } else if (structured) {
      BuildTemplate(ChildAt(s, static_cast<std::uint16_t>(i + 1)), sub);
      ++i;
    } else {
      AppendString(t, "");
      continue;
    }
    lists::InsertBlock(&sub, 4, lists::kSubList, t, kAppend);
  }
}

bool ResolvePath(lists::List s, lists::List r, text::CharsView path, lists::List& target,
                 std::uint16_t& position) {
  target = r;
  position = 0;
  if (IsWholeRecord(path)) return true;
  std::string p(path.data, text::Length(path));
  for (char& c : p) c = text::UpCase(c);
  std::string_view rest(p);
  for (;;) {
    std::size_t dot = rest.find('.');
    std::string_view name = rest.substr(0, dot);
    std::uint16_t n = lists::ListLength(s);
    std::uint16_t field = 0;
    std::uint16_t at = 0;
    for (std::uint32_t i = 1; i <= n && at == 0; ++i) {
      std::uint16_t size = 0;
      std::int16_t kind = 0;
      const std::uint8_t* e = ElementBytes(s, i, size, kind);
      if (kind == lists::kSubList) continue;
      ++field;
      std::size_t len = size > 0 && e[size - 1] == 0 ? size - 1u : size;
      if (kind == lists::kString && std::string_view(reinterpret_cast<const char*>(e), len) == name)
        at = i;
    }
    if (at == 0) return false;
    if (dot == std::string_view::npos) {
      if (field > lists::ListLength(target)) return false;
      position = field;
      return true;
    }
    lists::List subStructure = at < n ? ChildAt(s, static_cast<std::uint16_t>(at + 1)) : 0;
    if (subStructure == 0 || field > lists::ListLength(target)) return false;
    lists::List subRecord = ChildAt(target, field);
    if (subRecord == 0) return false;
    s = subStructure;
    target = subRecord;
    rest = rest.substr(dot + 1);
  }
}

}  // namespace files
