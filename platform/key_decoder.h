// Turns the bytes a terminal sends for its keys into PC key codes: a plain
// character, or "\0" followed by the PC scan code of an extended key.
//
// The decoder knows xterm and its relatives, rxvt and the Linux console. It
// does not read the clock: the console calls Timeout() when no further byte
// has come for a short while, which turns a lone ESC into the Esc key.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace platform {

class KeyDecoder {
 public:
  // Feeds bytes as they came from the terminal.
  void Feed(std::string_view bytes);
  // True when an escape sequence has begun and is not complete yet.
  bool Pending() const { return !seq_.empty() || utf8_.Pending(); }
  // No further byte came: a lone ESC is the Esc key, any other unfinished
  // sequence is dropped.
  void Timeout();
  // True when a decoded key is waiting.
  bool HasKey() const { return !keys_.empty(); }
  // How many decoded keys are waiting.
  size_t KeysWaiting() const { return keys_.size(); }
  // The next decoded key, or "" when none is waiting.
  std::string TakeKey();

 private:
  void FeedByte(unsigned char b);
  void FeedPlain(unsigned char b);
  void FinishEscape();  // seq_ holds a complete sequence
  void Extended(int scan) { keys_.push_back(std::string(1, '\0') + static_cast<char>(scan)); }
  void Char(unsigned char c) { keys_.push_back(std::string(1, static_cast<char>(c))); }

  std::deque<std::string> keys_;
  std::string seq_;  // the escape sequence so far, from its ESC
  bool last_was_cr_ = false;
  Utf8Decoder utf8_;
};

}  // namespace platform
