// Display files: opening with the version check, loading frames, closing without a flush.
#include "frames/display_file.h"

#include <algorithm>
#include <cstring>

#include "format/window_record.h"
#include "frames/frame_layout.h"
#include "screen/screen_interface.h"
#include "support/error_report.h"
#include "text/strings.h"

namespace frames {

namespace {

Frame baseFrame = nullptr;

// The version record is in the index (whatever it holds).
bool VersionIndexed(files::RecordFile f) {
  text::Chars<files::kRecordNameLength + 1> key(kVersionRecord);
  std::int32_t position = 0;
  std::uint16_t used = 0;
  std::uint16_t capacity = 0;
  return files::FindRecord(f, key, position, used, capacity);
}

bool VersionIsRight(files::RecordFile& f) {
  // A changed byte of its entry's name leaves an index that checks out without the record:
  // the blocks tell whether the index is what lost it.
  if (!VersionIndexed(f) && !f->damageHandled && !files::CheckRecordHeads(f))
    return VersionIsRight(f);
  if (!files::GetRecord(f, kVersionRecord)) return false;
  text::Chars<20> version;
  std::int16_t kind = 0;
  if (Count(f->currentRecord) < 1) return false;
  lists::GetElmt(f->currentRecord, 1, version, kind);
  return text::Equal(version, kDisplayFileVersion);
}

// A right column or bottom row: up to 128 as given, from 129 on counted back from the far
// edge. Columns and rows count from 0, so a result past the screen's last one (s itself, from
// s, 128 or 256) would put the box's edge off the screen: it is held to the last.
std::uint16_t Resolve(std::uint16_t code, std::uint16_t s) {
  const std::uint16_t last = s > 0 ? static_cast<std::uint16_t>(s - 1) : 0;
  if (code >= 1 && code <= 128) return std::min(code, last);
  if (code >= 129 && code <= 256 && 256 - code <= s)
    return std::min(static_cast<std::uint16_t>(s - (256 - code)), last);
  ShowFrameMessage("InvCrd");
  return code;
}

}  // namespace

void InitDisplayFile() { baseFrame = nullptr; }

Frame BaseFrame() { return baseFrame; }

std::uint16_t ResolveColumn(const FrameRecord& frm, std::uint16_t code) {
  return Resolve(code, screen::ScreenInterface.width(frm.window));
}

std::uint16_t ResolveRow(const FrameRecord& frm, std::uint16_t code) {
  return Resolve(code, screen::ScreenInterface.height(frm.window));
}

bool VersionRecordLost(files::RecordFile f) {
  return f != nullptr && f->damageHandled && !VersionIndexed(f);
}

bool OpenDisplayFile(files::RecordFile& f, text::CharsView name, bool toWrite) {
  if (baseFrame == nullptr) NewFrame(nullptr, baseFrame);
  if (!(toWrite ? files::OpenRecordFileToWrite(f, name) : files::OpenRecordFile(f, name)))
    return false;
  if (!VersionIsRight(f) && !VersionRecordLost(f)) ShowFrameMessage("RecompileDsp");
  if (baseFrame != nullptr && baseFrame->file == nullptr) baseFrame->file = f;
  return true;
}

void CloseDisplayFile(files::RecordFile& f) {
  if (baseFrame != nullptr && f != nullptr && baseFrame->file == f) {
    // The file's record goes with the file. A root the frame shares otherwise (a record
    // the file has read past, a frame cache's copy) is not the frame's to dispose either:
    // only the list the frame was made with is.
    if (lists::IsList(f->currentRecord) && lists::ListReaches(baseFrame->root, f->currentRecord))
      baseFrame->sharedLists = true;
    DisposeFrame(baseFrame);
  }
  if (f == nullptr) return;
  // Nothing is written: the record file's own close, told that there is nothing to flush.
  f->dirty = false;
  files::CloseRecordFile(f);
}

void AttachFrameList(FrameRecord& frm, lists::List list) {
  frm.root = list;
  text::Chars<kFrameNameLength> names[3];
  const std::uint16_t count = Count(list);
  for (std::uint16_t i = 0; i < 3; ++i) {
    if (i + 1u > count) break;
    std::int16_t kind = 0;
    lists::GetElmt(list, static_cast<std::uint16_t>(i + 1), names[i], kind);
  }
  frm.helpFrame = names[0];
  frm.parentFrame = names[1];
  frm.nextFrame = names[2];

  // The window record, copied out at once: its address is good only until the next storage
  // operation. A missing or short record reads as zeros.
  std::uint8_t stored[window::kSize] = {};
  if (count >= kWindowElement) {
    platform::Address addr = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    lists::GetElmtAddr(list, kWindowElement, addr, size, kind);
    if (addr != 0 && kind != lists::kSubList)
      std::memcpy(stored, platform::Ptr(addr), size < sizeof stored ? size : sizeof stored);
  }
  const format::WindowRecord w = format::DecodeWindowRecord(stored);
  frm.currentField = 1;
  frm.viewRow = frm.viewCol = 0;
  frm.modified = false;
  frm.clearFirst = w.clearFirst;
  std::memcpy(frm.entryBox, w.entryBox, window::kBoxLength);
  std::memcpy(frm.exitBox, w.exitBox, window::kBoxLength);
  frm.caption = text::Chars<kCaptionLength>(text::CharsView(w.caption, window::kCaptionLength));
  frm.textWidth = w.textWidth;
  frm.textHeight = w.textHeight;
  frm.headingLines = w.heading;
  frm.left = w.left;
  frm.top = w.top;
  frm.right = ResolveColumn(frm, w.right);
  frm.bottom = ResolveRow(frm, w.bottom);
  frm.kind = w.kind;
  // The frame keeps the colour pairs and the attributes as the record does, one after the other.
  static_assert(sizeof w.colours + sizeof w.attributes == kColourBytes);
  std::memcpy(frm.colours, w.colours, sizeof w.colours);
  std::memcpy(frm.colours + sizeof w.colours, w.attributes, sizeof w.attributes);
  FetchChildLists(frm);
}

void LoadFrame(files::RecordFile& f, FrameRecord& frm, text::CharsView name) {
  if (!CheckRecordFile(f)) return;
  f->currentName = text::Chars<files::kRecordNameLength>();
  if (!files::GetRecord(f, name)) {
    text::Chars<256> message(name);
    text::Append(message, " is not a frame in file ");
    text::Append(message, f->fileName);
    support::ReportError(message);
  }
  frm.name = text::Chars<kFrameNameLength>(name);
  if (!frm.sharedLists) lists::DisposeList(frm.root);
  AttachFrameList(frm, f->currentRecord);
  frm.file = f;
  frm.sharedLists = true;
}

}  // namespace frames
