// The frame cache: frames kept in memory for moving from frame to frame without reading the
// display file again.
//
// The cache is a list of pairs: a copy of a frame record, then a sub-list element holding a
// deep copy of that frame's root list. Frames are found by name at positions 1, 3, 5, ...
#pragma once

#include <cstdint>

#include "files/record_file.h"
#include "frames/frame.h"
#include "lists/gen_list.h"
#include "text/chars.h"

namespace frames {

inline constexpr std::int16_t kCachedFrameKind = 1;

// Position of the cached frame record of that name; 0 when there is none.
std::uint16_t FindCachedFrame(text::CharsView name, lists::List cache);
// Unless a frame of that name is cached: makes field 1 current and appends a copy of the record
// and of its root list. A null cache becomes a new list.
void CacheFrame(FrameRecord& frm, lists::List& cache);
// Caches the named frame of the file and, through its links (above, below, left, right), every
// frame reachable from it, each once.
void PreloadFrames(files::RecordFile file, text::CharsView name, lists::List& cache);
// Puts the cached frame into frm; its root list is the cache's own (frm shares it). False when
// the frame is not cached.
bool GetCachedFrame(lists::List cache, text::CharsView name, FrameRecord& frm);

}  // namespace frames
