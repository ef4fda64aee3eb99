// The colour roles of a frame: reading a role's colours and making them the window's own.
#pragma once

#include <cstdint>

#include "frames/frame.h"
#include "frames/frame_layout.h"

namespace frames {

inline std::uint8_t RoleForeground(const FrameRecord& frm, Role role) {
  return frm.colours[2 * role];
}
inline std::uint8_t RoleBackground(const FrameRecord& frm, Role role) {
  return frm.colours[2 * role + 1];
}
inline std::uint8_t RoleAttribute(const FrameRecord& frm, Role role) {
  return frm.colours[2 * kRoleCount + role];
}
// Copies role from's colours into role to's of frm.
inline void CopyRole(const FrameRecord& from, Role fromRole, FrameRecord& frm, Role toRole) {
  frm.colours[2 * toRole] = RoleForeground(from, fromRole);
  frm.colours[2 * toRole + 1] = RoleBackground(from, fromRole);
  frm.colours[2 * kRoleCount + toRole] = RoleAttribute(from, fromRole);
}

// The window's foreground, background and attribute.
void UseColours(Window w, std::uint8_t fg, std::uint8_t bg, std::uint8_t attr);
// The role's colours on the frame's window.
void UseColours(const FrameRecord& frm, Role role);

}  // namespace frames
