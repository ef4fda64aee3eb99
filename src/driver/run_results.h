// What a calling program gives a run and gets back from it: field settings made before a
// frame is shown (`--set FRAME.FIELD=VALUE`) and the values of every frame's named fields as
// the user left them, written as one JSON object (`--output FILE`).
#pragma once

#include <string>
#include <vector>

#include "files/record_file.h"
#include "frames/frame.h"
#include "text/chars.h"

namespace driver {

// One --set: the frame and field named, the value in code page 437 (for an EDITOR field its
// lines are separated by LF), and the argument as given, for messages (which show its control
// characters escaped).
struct FieldSetting {
  std::string frame, field, value;
  std::string given;
};

// The values of one frame's named fields, as JSON members ("NAME": value, ...).
struct FrameValues {
  std::string frame;
  std::string members;
};

struct RunResults {
  std::vector<FieldSetting> settings;
  std::vector<FrameValues> frames;  // in the order the frames were first shown
  bool cancelled = false;  // the last frame was left by the cancel key
};

// Splits FRAME.FIELD=VALUE and converts the value from UTF-8. false with the reason in why.
bool ParseSetting(const char* given, FieldSetting& setting, std::string& why);
// UTF-8 text in code page 437: false at a byte sequence that is not UTF-8 or a character the
// code page lacks.
bool TextFromUtf8(const std::string& in, std::string& out);
// Puts the setting into the field of frm (the frame it names, loaded): false with the reason
// in why when there is no such field or the value does not fit it; the field is then left as
// it was.
bool ApplySetting(frames::FrameRecord& frm, const FieldSetting& setting, std::string& why);
// Tries every setting on its frame, loaded from f for the purpose, before anything is shown:
// each one that cannot be made is named on standard error. true when all can be made.
bool CheckSettings(files::RecordFile f, const std::vector<FieldSetting>& settings);
// The settings for the frame now in frm.
void ApplySettings(frames::FrameRecord& frm, const std::vector<FieldSetting>& settings);
// Notes the named fields of the frame in frm as they are now; a frame noted before gets its
// new values in its first place.
void NoteFrameValues(frames::FrameRecord& frm, RunResults& results);
// The value of field (a name as --set takes it) in the frame in frm as UTF-8 text: as the
// results have it, a CHOICE group's under any of its choices' names, an EDITOR field's lines
// each ended by a line feed. false when the frame has no such field or it is a GOTO field.
bool FieldValueText(frames::FrameRecord& frm, const std::string& field, std::string& value);
// {"command": ..., "ended": "finished" or "cancelled", "frames": {...}} with a final line end.
std::string ResultsJson(const RunResults& results, text::CharsView command);
// A JSON string of code page 437 text.
void AppendJsonString(text::CharsView text, std::string& out);

}  // namespace driver
