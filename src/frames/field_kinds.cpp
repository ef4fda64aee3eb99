// What each kind of field is to the dialogue. Every kind is named here, so that a kind added
// to format/field_kind.h is placed in its groups before the program builds again.
#include "frames/field_kinds.h"

namespace frames {

namespace {

struct Groups {
  bool selector = false;
  bool shownOnly = false;
  bool number = false;
};

Groups GroupsOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::kGoto:
    case FieldKind::kChoice:
      return {.selector = true};
    case FieldKind::kDisplay:
      return {.shownOnly = true};
    case FieldKind::kInteger:
    case FieldKind::kReal:
      return {.number = true};
    case FieldKind::kNone:
    case FieldKind::kString:
    case FieldKind::kEditor:
      return {};
  }
  return {};
}

}  // namespace

bool IsSelector(FieldKind kind) { return GroupsOf(kind).selector; }
bool IsShownOnly(FieldKind kind) { return GroupsOf(kind).shownOnly; }
bool IsNumber(FieldKind kind) { return GroupsOf(kind).number; }

}  // namespace frames
