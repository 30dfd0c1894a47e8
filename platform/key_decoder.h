// Turns the bytes a terminal sends for its keys into the keys of the PC
// keyboard (platform/key.h): a character, or a key without one.
//
// The decoder knows xterm and its relatives, rxvt and the Linux console. It
// does not read the clock: the console calls Timeout() when no further byte
// has come for a short while, which turns a lone ESC into the Esc key.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key.h"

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
  // The next decoded key, or no key when none is waiting.
  Key TakeKey();

 private:
  void FeedByte(unsigned char b);
  void FeedPlain(unsigned char b);
  void FinishEscape();  // seq_ holds a complete sequence
  void Push(Key key) { keys_.push_back(key); }
  void Char(unsigned char c) { Push(Key::Char(static_cast<char>(c))); }
  // Alt with the character, when the PC has that key.
  void Alt(unsigned char c);

  std::deque<Key> keys_;
  std::string seq_;  // the escape sequence so far, from its ESC
  bool last_was_cr_ = false;
  Utf8Decoder utf8_;
};

}  // namespace platform
