// The index entry and the trailer of a record file: the 28 bytes that name a record and give its
// place, and the 4 bytes at the file's end that give the data end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace format {

namespace index_entry {
inline constexpr std::size_t kSize = 28;
inline constexpr std::size_t kName = 0;  // the record's name, 0-padded; all 0 for free space
inline constexpr std::size_t kNameLength = 20;
inline constexpr std::size_t kPosition = 20;  // i32: the block's offset in the file
inline constexpr std::size_t kUsed = 24;      // u16: bytes the block takes
inline constexpr std::size_t kCapacity = 26;  // u16: bytes reserved for it
}  // namespace index_entry

struct IndexEntryRecord {
  char name[index_entry::kNameLength] = {};
  std::int32_t position = 0;
  std::uint16_t used = 0;
  std::uint16_t capacity = 0;
};

void EncodeIndexEntry(const IndexEntryRecord& e, std::uint8_t out[index_entry::kSize]);
IndexEntryRecord DecodeIndexEntry(const std::uint8_t in[index_entry::kSize]);

// The trailer: the data end, the offset of the end-of-data marker.
inline constexpr std::size_t kTrailerSize = 4;
void EncodeTrailer(std::int32_t dataEnd, std::uint8_t out[kTrailerSize]);
std::int32_t DecodeTrailer(const std::uint8_t in[kTrailerSize]);

}  // namespace format
