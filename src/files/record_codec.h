// The element notation of record files: markers, escaping, writing a list as a record or
// header block, reading such a block back into a list, and the structure definition with the
// record template and field paths built from it.
#pragma once

#include <cstdint>
#include <vector>

#include "lists/gen_list.h"
#include "text/chars.h"

namespace files {

inline constexpr std::uint8_t kMarkerLead = 0xFD;
inline constexpr std::uint8_t kBeginTag = 0x42;      // "B"
inline constexpr std::uint8_t kEndTag = 0x45;        // "E"
inline constexpr std::uint8_t kEndOfDataTag = 0x58;  // "X"
inline constexpr std::uint8_t kEscapeTag = 0x52;     // "R"

// Offsets of the status characters: in the file (header) and in a record block.
inline constexpr std::uint32_t kHeaderStatusOffset = 10;
inline constexpr std::uint32_t kRecordStatusOffset = 8;
inline constexpr char kStatusOpen = 'G';   // being changed / dead record
inline constexpr char kStatusClean = 'O';  // closed cleanly / live record
// A record block written as the new copy of a record whose old copy is still live: it is the
// record only once no live copy of that name is left (a rewrite that stopped half way).
inline constexpr char kStatusPending = 'N';

// The largest block a record or a header may take: its length is a 16-bit field.
inline constexpr std::uint32_t kMaxBlock = 65535;

// Length of a list written at top level: the wrapper, and for every element at every depth
// 6 bytes and its escaped data. With a first element "<status><name>" whose name takes
// nameLength bytes once escaped (EscapedLength) when nameLength is given (a record), without
// one otherwise.
std::uint32_t EncodedLength(lists::List l, std::int32_t nameLength = -1);

// The number of bytes n data bytes take once every 0FDh among them is escaped.
std::uint32_t EscapedLength(const void* p, std::size_t n);

// The first bytes of the live record block named name: the record signature (begin, kind -1,
// begin, kind -2), "O", the escaped name, its 0 byte and the end marker. Writes them to out
// (at most 12 + 2 * 20 bytes) and answers their number.
inline constexpr std::uint32_t kMaxRecordHead = 12 + 2 * 20;
std::uint32_t RecordHead(text::CharsView name, std::uint8_t* out);

// The length of the top-level block at p[0..n) when it parses as DecodeElements reads it: it
// opens with begin and kind -1, every list holds only elements up to its end marker, element
// data hold no marker but escaped bytes, and it closes within n. 0 when it does not; fault
// then receives the offset where the block stops making sense.
std::uint32_t BlockLength(const std::uint8_t* p, std::uint32_t n, std::uint32_t* fault = nullptr);

// Writes l at top level into out (EncodedLength bytes), escaping every 0FDh of element data.
// With a name, a first string element holding status and name is written before l's own.
std::uint32_t EncodeBlock(lists::List l, std::uint8_t* out, char status = 0,
                          text::CharsView name = text::CharsView("", 1));
// The same in one pass for a block that may take at most limit bytes: never writes past
// out + limit, and answers limit + 1 when the block would be longer.
std::uint32_t EncodeBlockWithin(lists::List l, std::uint8_t* out, std::uint32_t limit, char status,
                                text::CharsView name);
// The block EncodeBlockWithin writes for a list whose only element holds the n bytes at data
// of that kind (no sub-list), written from those bytes without the list.
std::uint32_t EncodeValueBlockWithin(std::int16_t kind, const std::uint8_t* data, std::uint16_t n,
                                     std::uint8_t* out, std::uint32_t limit, char status,
                                     text::CharsView name);

// Parses the elements written in p[0..n) into l (a live list), removing escapes. Element k
// of every list takes the place of the element k it holds (a sub-list there is decoded over
// in turn) and the elements past the last one read go, so that l ends up as a new list would,
// with its cursor on its last element: a record read over the one before costs no allocation
// where an element keeps its size. FALSE when the bytes do not form complete elements, or
// when memory ran out; l then holds what was read.
// With first given, the first element's bytes (a record's status and name) go there instead.
bool DecodeElements(const std::uint8_t* p, std::uint32_t n, lists::List l,
                    std::vector<std::uint8_t>* first = nullptr);

// Parses a structure definition (without blanks, upper case) into the live list l. Errors
// show "NoNam", "NdxBrac" or "NdxCmm" and leave l as parsed so far.
void ParseDefinition(text::CharsView definition, lists::List l);

// t := a new template for the structure list s: an empty string per field name, the template
// of its sub-structure for a structured field.
void BuildTemplate(lists::List s, lists::List& t);

// Resolves a field path ("ADDRESS.CITY", upper-cased here; "RECORD" is the whole record)
// against structure s and record r: target is the (sub-)record and position the element in
// it, 0 for the whole record. FALSE when the path names nothing.
bool ResolvePath(lists::List s, lists::List r, text::CharsView path, lists::List& target,
                 std::uint16_t& position);

}  // namespace files
