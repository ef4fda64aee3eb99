// Encoding and decoding of the field record, one kind at a time.
#include "format/field_record.h"

#include <cstring>

#include "format/byte_order.h"

namespace format {

void EncodeFieldRecord(const FieldRecord& r, std::uint8_t (&out)[field::kSize]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out + field::kName, r.name, field::kNameLength);
  PutU16(out + field::kSegment, r.segment);
  PutU16(out + field::kPrompt, r.prompt);
  out[field::kChanged] = r.changed ? 1 : 0;
  out[field::kRequired] = r.required ? 1 : 0;
  std::memcpy(out + field::kHelpFrame, r.helpFrame, field::kHelpFrameLength);
  out[field::kType] = FieldKindByte(r.kind);
  switch (r.kind) {
    case FieldKind::kInteger:
      PutI32(out + field::kIntMax, r.intMax);
      PutI32(out + field::kIntMin, r.intMin);
      break;
    case FieldKind::kReal:
      PutF64(out + field::kRealMax, r.realMax);
      PutF64(out + field::kRealMin, r.realMin);
      break;
    case FieldKind::kGoto:
      PutU16(out + field::kSelector, r.selector);
      std::memcpy(out + field::kTarget, r.target, field::kTargetLength);
      break;
    case FieldKind::kChoice:
      PutU16(out + field::kSelector, r.selector);
      PutU16(out + field::kGroupSize, r.groupSize);
      PutU16(out + field::kPlace, r.place);
      out[field::kSelected] = r.selected ? 1 : 0;
      break;
    case FieldKind::kEditor:
      PutU16(out + field::kEditorText, r.editorText);
      PutU16(out + field::kRightCol, r.rightCol);
      PutU16(out + field::kLines, r.lines);
      for (std::size_t i = 0; i < field::kEditorStateWords; ++i)
        PutU16(out + field::kEditorState + 2 * i, r.editorState[i]);
      PutU16(out + field::kMaxLines, r.maxLines);
      out[field::kReadOnly] = r.readOnly ? 1 : 0;
      break;
    case FieldKind::kNone:
    case FieldKind::kString:
    case FieldKind::kDisplay:
      break;
  }
}

FieldRecord DecodeFieldRecord(const std::uint8_t (&in)[field::kSize]) {
  FieldRecord r;
  std::memcpy(r.name, in + field::kName, field::kNameLength);
  r.segment = GetU16(in + field::kSegment);
  r.prompt = GetU16(in + field::kPrompt);
  r.changed = in[field::kChanged] != 0;
  r.required = in[field::kRequired] != 0;
  std::memcpy(r.helpFrame, in + field::kHelpFrame, field::kHelpFrameLength);
  r.kind = DecodeFieldKind(in[field::kType]);
  switch (r.kind) {
    case FieldKind::kInteger:
      r.intMax = GetI32(in + field::kIntMax);
      r.intMin = GetI32(in + field::kIntMin);
      break;
    case FieldKind::kReal:
      r.realMax = GetF64(in + field::kRealMax);
      r.realMin = GetF64(in + field::kRealMin);
      break;
    case FieldKind::kGoto:
      r.selector = GetU16(in + field::kSelector);
      std::memcpy(r.target, in + field::kTarget, field::kTargetLength);
      break;
    case FieldKind::kChoice:
      r.selector = GetU16(in + field::kSelector);
      r.groupSize = GetU16(in + field::kGroupSize);
      r.place = GetU16(in + field::kPlace);
      r.selected = in[field::kSelected] != 0;
      break;
    case FieldKind::kEditor:
      r.editorText = GetU16(in + field::kEditorText);
      r.rightCol = GetU16(in + field::kRightCol);
      r.lines = GetU16(in + field::kLines);
      for (std::size_t i = 0; i < field::kEditorStateWords; ++i)
        r.editorState[i] = GetU16(in + field::kEditorState + 2 * i);
      r.maxLines = GetU16(in + field::kMaxLines);
      r.readOnly = in[field::kReadOnly] != 0;
      break;
    case FieldKind::kNone:
    case FieldKind::kString:
    case FieldKind::kDisplay:
      break;
  }
  return r;
}

}  // namespace format
