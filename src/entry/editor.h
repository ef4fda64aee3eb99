// The text editor: edits a list of text lines in place in a window of the screen.
//
// It serves EDITOR fields (called from the field entry) and whole-screen editing of display
// source. Callers reach it through the procedure variable Edit, so they depend only on the
// parameter record; InitEditor points it at the editor and empties the deleted-lines buffer.
#pragma once

#include "entry/edit_params.h"
#include "lists/gen_list.h"

namespace entry {

// Edits text in the window params gives; returns when the finish, cancel or exit key or a key
// that leaves the field is pressed. params.key and params.command say why, params.modified
// whether anything changed, and the cursor fields where editing stopped.
using EditProc = void (*)(lists::List& text, EditParams& params);
extern EditProc Edit;

// The editor itself, the procedure Edit holds after InitEditor.
void EditText(lists::List& text, EditParams& params);

// Edit := EditText; the deleted-lines buffer emptied.
void InitEditor();

}  // namespace entry
