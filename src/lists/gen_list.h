// GenList: the ordered, doubly linked list of tagged byte strings that holds nearly all data.
//
// A List is the 32-bit conventional-memory address of its header (0 is "no list"). Headers
// and element nodes live in the DOS heap; element bodies live in virtual storage. Every
// positional operation moves a per-list cursor, starting from whichever of the first element,
// the last element and the cursor is nearest, so walking a list by position is linear.
// Results go to ListStatus; faults are reported through support::ReportError and, when the
// user continues, the operation goes on as far as it safely can.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/memory.h"
#include "text/chars.h"

namespace lists {

using List = platform::Address;

// Element kinds GenList itself interprets; every other value is the caller's tag.
inline constexpr std::int16_t kSubList = -1;  // data: the 4-byte List of the child
inline constexpr std::int16_t kString = -2;   // data: the characters and a 0 byte

// Result of the last operation.
enum : std::uint8_t {
  kListOk = 0,
  kListShorter = 1,     // element shorter than the buffer / shorter string in place / partial record
  kListLonger = 2,      // element longer than the buffer; the buffer holds its first bytes
  kListNotList = 3,     // null or a dead header
  kListPosZero = 4,     // position 0 asked for
  kListPastEnd = 5,     // position beyond the last element
  kListNoMemory = 6,
  kListCycle = 7,       // a list was to be inserted into itself
  kListNotSubList = 8,  // the element does not hold a sub-list
};

extern std::uint8_t ListStatus;
// When TRUE, inserting or replacing with a sub-list already reachable from the receiving
// list's tree is refused. Nothing in the system sets it; tests and debugging do.
extern bool CheckCycles;

// ListStatus 0, CheckCycles FALSE.
void InitGenList();

void SetNoList(List& l);
bool IsList(List l);
void NewList(List& l);
std::uint16_t ListLength(List l);
// 0 when l is not a list (no report).
std::uint16_t CurrentIndex(List l);
// TRUE when l is a live list that no other list holds as an element (no report).
bool IsRootList(List l);

// Copies element pos into buf (cap bytes) and gives its kind; the cursor moves to pos.
void GetElmt(List l, std::uint16_t pos, void* buf, std::uint16_t cap, std::int16_t& kind);
void GetElmt(List l, std::uint16_t pos, text::CharsRef buf, std::int16_t& kind);
// Address (valid until the next storage operation), size and kind of element pos.
void GetElmtAddr(List l, std::uint16_t pos, platform::Address& addr, std::uint16_t& size,
                 std::int16_t& kind);
void GetChildList(List l, std::uint16_t pos, List& child);
// The text of string element pos up to its 0 byte (valid as GetElmtAddr's address is); empty
// for an element of any other kind. The cursor moves to pos.
std::string_view StringElementText(List l, std::uint16_t pos);
// Moves the cursor to element pos, as reading it would, without reading it: for a caller whose
// next use of the list starts from there (a frame's current field is its field list's cursor).
// A dead list or a pos that is no element is reported; ListStatus as the seek left it.
void PlaceCursor(List l, std::uint16_t pos);
// Moves the cursor by step elements, stopping at either end, then copies as GetElmt does.
void NextElmt(List l, std::int16_t step, void* buf, std::uint16_t cap, std::int16_t& kind);
void NextElmt(List l, std::int16_t step, text::CharsRef buf, std::int16_t& kind);

// Inserts before pos; a pos beyond the length appends. For kind -2 only the characters up to
// the first 0 byte are taken and a 0 byte is stored after them; for kind -1 data is the
// 4-byte List of the child, which becomes l's sub-list.
void InsertBlock(const void* data, std::uint16_t size, std::int16_t kind, List l, std::uint16_t pos);
void Insert(text::CharsView data, std::int16_t kind, List l, std::uint16_t pos);
void ReplaceBlock(const void* data, std::uint16_t size, std::int16_t kind, List l, std::uint16_t pos);
void Replace(text::CharsView data, std::int16_t kind, List l, std::uint16_t pos);
void SetElmtKind(List& l, std::uint16_t pos, std::int16_t kind);
// Deletes count elements from pos (fewer when the list ends first), disposing sub-lists.
void Delete(List l, std::uint16_t pos, std::uint16_t count);
// Frees the list, its sub-lists and the blocks it owns; l := null.
void DisposeList(List& l);
// Moves every element of from into into before pos (beyond the length appends); from := null.
void Join(List& from, List& into, std::uint16_t pos);
// dst := an independent deep copy of src.
void Copy(List src, List& dst);
// TRUE if x is l; with CheckCycles also when x is reachable from l's tree.
bool ListReaches(List x, List l);

}  // namespace lists
