// A fake environment for the setup program's screens.
#pragma once

#include <deque>
#include <string>

#include "platform/fake_env.h"

namespace setup {

// A sysop who types each key only once the program waits for it (in
// WaitForInput): no key is ever typed ahead, so the discarding of typed-ahead
// keys loses none. Without keys left the terminal is gone, which ends the
// program.
class ScriptConsole : public platform::Console {
 public:
  void Paint(const platform::TextScreen&) override {}
  std::string ReadKey() override {
    if (keys.empty() || !waiting) return "";
    waiting = false;
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  void Beep() override {}
  bool HasTerminal() override { return !keys.empty(); }
  void Press(std::string key) { keys.push_back(std::move(key)); }
  std::deque<std::string> keys;
  bool waiting = false;
};

class ScriptEnv : public platform::FakeEnv {
 public:
  platform::Console& console() override { return script; }
  ScriptConsole& fake_console() { return script; }
  bool WaitForInput(double, platform::Line*) override {
    script.waiting = true;
    return !script.keys.empty();
  }
  ScriptConsole script;
};

}  // namespace setup
