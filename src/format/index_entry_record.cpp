// The index entry's and the trailer's one encoder and decoder each.
#include "format/index_entry_record.h"

#include <cstring>

#include "format/byte_order.h"

namespace format {

void EncodeIndexEntry(const IndexEntryRecord& e, std::uint8_t out[index_entry::kSize]) {
  std::memcpy(out + index_entry::kName, e.name, index_entry::kNameLength);
  PutI32(out + index_entry::kPosition, e.position);
  PutU16(out + index_entry::kUsed, e.used);
  PutU16(out + index_entry::kCapacity, e.capacity);
}

IndexEntryRecord DecodeIndexEntry(const std::uint8_t in[index_entry::kSize]) {
  IndexEntryRecord e;
  std::memcpy(e.name, in + index_entry::kName, index_entry::kNameLength);
  e.position = GetI32(in + index_entry::kPosition);
  e.used = GetU16(in + index_entry::kUsed);
  e.capacity = GetU16(in + index_entry::kCapacity);
  return e;
}

void EncodeTrailer(std::int32_t dataEnd, std::uint8_t out[kTrailerSize]) { PutI32(out, dataEnd); }

std::int32_t DecodeTrailer(const std::uint8_t in[kTrailerSize]) { return GetI32(in); }

}  // namespace format
