// The setup program's form: the fifteen values of RIDGE-C.CFG edited field
// by field, with help for each, the board and drop-file lists, the node
// table's directory checked, and the question whether to save on leaving.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "formats/config_file.h"
#include "platform/env.h"
#include "platform/key.h"
#include "platform/text_screen.h"

namespace setup {

inline constexpr char kConfigName[] = "RIDGE-C.CFG";

// One field of the form.
struct FormField {
  int row;
  int width;
  bool capitals;
  bool numeric;
};
// Fields 1-15 (index 0-14), one per line of the file; all start in column
// kFieldColumn. Field 15 sits on row 13, between the board's settings and
// the game's, and comes between fields 11 and 12 when moving from field to
// field.
extern const FormField kFormFields[formats::kAllConfigLines];
inline constexpr int kFieldColumn = 28;

inline constexpr uint8_t kValueAttr = 0x0F;      // white on black
inline constexpr uint8_t kDoorInfoAttr = 0x4F;   // field 11: white on red
inline constexpr uint8_t kEditAttr = 31;         // white on blue
inline constexpr uint8_t kMoreMark = 175;        // "»": the value goes on

// Runs the node table editor on the file named (directory + DOORINFO.DAT);
// `bbs_type` is the form's line 5.
using NodeTableEditor =
    std::function<void(const std::string& door_info_file, const std::string& bbs_type)>;

// Waits `ticks` clock ticks of 18.2 a second with the screen painted.
void WaitTicks(platform::Env& env, platform::TextScreen& screen, int ticks);
// Discards the keys typed ahead, then waits for one.
platform::Key WaitFreshKey(platform::Env& env, platform::TextScreen& screen);
// Blanks the help box (rows 18-22, columns 4-77), keeping its colours.
void ClearHelpBox(platform::TextScreen& screen);

// The whole editor, from the form to the end (saved or not); returns when the
// program is to end. The caller makes sure the terminal is big enough.
void EditConfiguration(platform::Env& env, platform::TextScreen& screen,
                       const NodeTableEditor& edit_node_table,
                       const std::string& config_name = kConfigName);

// The directory of field 11 as the form keeps it: trimmed, cut before a
// DOORINFO.DAT in any letter case, ending in "/" unless empty.
std::string DoorInfoDirectory(const std::string& value);

}  // namespace setup
