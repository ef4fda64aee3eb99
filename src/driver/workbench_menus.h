// The actions of the workbench's menus, chosen by the selector the menu chain ended on.
#pragma once

namespace driver {

void FileMenuAction(char selector);     // C compact, D display file, E source, F delete a frame
void EditMenuAction(char selector);     // A any text file, E whole source, S one frame, F current
void CompMenuAction(char selector);     // E whole source, S one frame, C current frame lines
void DispMenuAction(char selector);     // C current frame, S a stored frame, L list
void RunApplicationAction();            // TopMenu R

}  // namespace driver
