// Lists as record bodies: written to an open file, and read back from virtual storage.
#pragma once

#include <cstdint>

#include "lists/gen_list.h"
#include "storage/vstorage.h"
#include "support/file_ops.h"
#include "text/chars.h"

namespace lists {

// Writes l to file as one sub-list element: delim1, the kind -1 (when both delimiters are
// given), the list in the block notation, delim2 (delim1, kind and delim2 at level 0 only).
// written counts the bytes written; the result is the code of the last write. A list that
// does not flatten into 65535 bytes is written element by element.
support::ResultCode WriteListFile(List l, support::FileHandle file, text::CharsView delim1,
                                text::CharsView delim2, std::uint16_t level, std::int32_t& written);

// As ListFromBlock, but every element gets storage of its own, and the block (a virtual
// storage handle of size bytes) is released in every case. "Delim-RecSize conflict" and
// "Bad Recsize" build nothing (l null); without memory ("Lack Memory", ListStatus 6) l is null.
void ListFromBlockCopy(storage::Handle h, std::uint16_t size, text::CharsView delim1,
                       text::CharsView delim2, std::uint16_t recSize, std::int16_t kind, List& l);

}  // namespace lists
