// The setup program's screen for DOORINFO.DAT: a scrolling list of the 250
// node records, in which the sysop picks a node and edits its port,
// interrupt line and drop-file directory.
#pragma once

#include <string>

#include "platform/env.h"
#include "platform/text_screen.h"

namespace setup {

// Edits the node table `file` (a directory + DOORINFO.DAT) until Esc in the
// list. A record is written only when its editing ends with a value changed;
// nothing else is written. A file of fewer than 250 records shows the default
// records beyond its end and is completed with them when a record is first
// written. `bbs_type` (the form's line 5) chooses the directory proposed for
// a node that has none. A file that cannot be opened, read or written throws
// platform::RunError.
void EditDoorInfo(platform::Env& env, platform::TextScreen& screen, const std::string& file,
                  const std::string& bbs_type);

}  // namespace setup
