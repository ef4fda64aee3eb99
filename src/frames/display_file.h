// Display files: record files whose records are compiled frames, one per frame and named after
// it, and the version record "RepVers" holding "1.5a".
//
// A frame loaded from a display file does not own its list: it is the file's current record,
// valid until the next record is read from the same file.
#pragma once

#include <cstdint>

#include "files/record_file.h"
#include "frames/frame.h"
#include "text/chars.h"

namespace frames {

inline constexpr char kVersionRecord[] = "RepVers";
inline constexpr char kDisplayFileVersion[] = "1.5a";

// Opens a display file, to be written when toWrite (files::OpenRecordFileToWrite). A missing
// or other version shows "RecompileDsp" and the file stays open. A version record that is
// missing from an index is first taken for damage to that index when any record block is not
// what its entry claims: the index is rebuilt and the record looked for again; a version record
// still missing from a repaired file is no sign of an older version, and shows nothing
// (VersionRecordLost tells). The first file opened becomes the base frame's file.
bool OpenDisplayFile(files::RecordFile& f, text::CharsView name, bool toWrite = false);
// The file holds no version record after its index was rebuilt from damage: its frames are
// of this version, and only the record is gone.
bool VersionRecordLost(files::RecordFile f);
// Closes without writing: a display file that was written to is closed with CloseRecordFile,
// so that its index is written. Closing the base frame's file frees the base frame.
void CloseDisplayFile(files::RecordFile& f);
// Reads the named frame into frm, which then shares the file's current record. A name that
// is not in the file is reported; when the report returns, frm gets what the file holds.
void LoadFrame(files::RecordFile& f, FrameRecord& frm, text::CharsView name);
// Sets frm up from a compiled frame list (which becomes its root list).
void AttachFrameList(FrameRecord& frm, lists::List list);

// Right column and bottom row codes: 1..s as they are, up to 128 the screen's last, 129..256
// counted back from the far edge; anything else shows "InvCrd" and stays as it is.
std::uint16_t ResolveColumn(const FrameRecord& frm, std::uint16_t code);
std::uint16_t ResolveRow(const FrameRecord& frm, std::uint16_t code);

// The frame record kept for the first display file opened; null before and after it.
Frame BaseFrame();

// Forgets the base frame (tests); the message hook back to the repertoire's box.
void InitDisplayFile();

}  // namespace frames
