// What each kind of field is to the dialogue. Every kind is named here, so that a kind added
// to format/field_kind.h is placed in each group before the program builds again.
#include "frames/field_kinds.h"

namespace frames {

bool IsSelector(FieldKind kind) {
  switch (kind) {
    case FieldKind::kGoto:
    case FieldKind::kChoice:
      return true;
    case FieldKind::kNone:
    case FieldKind::kString:
    case FieldKind::kInteger:
    case FieldKind::kReal:
    case FieldKind::kEditor:
    case FieldKind::kDisplay:
      return false;
  }
  return false;
}

bool IsShownOnly(FieldKind kind) {
  switch (kind) {
    case FieldKind::kDisplay:
      return true;
    case FieldKind::kNone:
    case FieldKind::kString:
    case FieldKind::kInteger:
    case FieldKind::kReal:
    case FieldKind::kGoto:
    case FieldKind::kChoice:
    case FieldKind::kEditor:
      return false;
  }
  return false;
}

bool IsNumber(FieldKind kind) {
  switch (kind) {
    case FieldKind::kInteger:
    case FieldKind::kReal:
      return true;
    case FieldKind::kNone:
    case FieldKind::kString:
    case FieldKind::kGoto:
    case FieldKind::kChoice:
    case FieldKind::kEditor:
    case FieldKind::kDisplay:
      return false;
  }
  return false;
}

}  // namespace frames
