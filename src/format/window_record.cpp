// Encoding and decoding of the window record.
#include "format/window_record.h"

#include <cstring>

#include "format/byte_order.h"

namespace format {

void EncodeWindowRecord(const WindowRecord& r, std::uint8_t (&out)[window::kSize]) {
  std::memset(out, 0, sizeof out);
  PutU16(out + window::kTextWidth, r.textWidth);
  PutU16(out + window::kTextHeight, r.textHeight);
  PutU16(out + window::kHeading, r.heading);
  PutU16(out + window::kLeft, r.left);
  PutU16(out + window::kRight, r.right);
  PutU16(out + window::kTop, r.top);
  PutU16(out + window::kBottom, r.bottom);
  std::memcpy(out + window::kCaption, r.caption, window::kCaptionLength);
  std::memcpy(out + window::kEntryBox, r.entryBox, window::kBoxLength);
  std::memcpy(out + window::kExitBox, r.exitBox, window::kBoxLength);
  std::memcpy(out + window::kColours, r.colours, sizeof r.colours);
  std::memcpy(out + window::kAttributes, r.attributes, sizeof r.attributes);
  out[window::kKind] = FrameKindByte(r.kind);
  out[window::kClearFirst] = r.clearFirst ? 1 : 0;
}

WindowRecord DecodeWindowRecord(const std::uint8_t (&in)[window::kSize]) {
  WindowRecord r;
  r.textWidth = GetU16(in + window::kTextWidth);
  r.textHeight = GetU16(in + window::kTextHeight);
  r.heading = GetU16(in + window::kHeading);
  r.left = GetU16(in + window::kLeft);
  r.right = GetU16(in + window::kRight);
  r.top = GetU16(in + window::kTop);
  r.bottom = GetU16(in + window::kBottom);
  std::memcpy(r.caption, in + window::kCaption, window::kCaptionLength);
  std::memcpy(r.entryBox, in + window::kEntryBox, window::kBoxLength);
  std::memcpy(r.exitBox, in + window::kExitBox, window::kBoxLength);
  std::memcpy(r.colours, in + window::kColours, sizeof r.colours);
  std::memcpy(r.attributes, in + window::kAttributes, sizeof r.attributes);
  r.kind = DecodeFrameKind(in[window::kKind]);
  r.clearFirst = in[window::kClearFirst] != 0;
  return r;
}

}  // namespace format
