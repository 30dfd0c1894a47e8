#include "door/message_library.h"

#include "door/output.h"

namespace door {

void ShowMessage(Session& s, int /*number*/, bool clear_first, const std::string& /*extension*/) {
  if (clear_first) {
    s.OutText.clear();
    ShowText(s, 1, 1, 16, 0, 0);
  }
}

}  // namespace door
