// A fake environment for the setup program's screens.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/fake_env.h"

namespace setup {

// One key of a test's script: a key, or the character of a one-character
// text ("y").
struct Stroke {
  Stroke(platform::Key k) : key(k) {}
  Stroke(platform::NamedKey k) : key(k) {}
  Stroke(const char* c) : key(platform::Key::Char(c[0])) {}
  Stroke(const std::string& c) : key(platform::Key::Char(c.at(0))) {}
  platform::Key key;
};

// A sysop who types each key only once the program waits for it (in
// WaitForInput): no key is ever typed ahead, so the discarding of typed-ahead
// keys loses none. Without keys left the terminal is gone, which ends the
// program.
class ScriptConsole : public platform::Console {
 public:
  void Paint(const platform::TextScreen&) override {}
  platform::Key ReadKey() override {
    if (keys.empty() || !waiting) return {};
    waiting = false;
    const platform::Key k = keys.front();
    keys.pop_front();
    return k;
  }
  void Beep() override {}
  bool HasTerminal() override { return !keys.empty(); }
  void Press(platform::Key key) { keys.push_back(key); }
  void Press(char c) { Press(platform::Key::Char(c)); }
  std::deque<platform::Key> keys;
  bool waiting = false;
};

// A file of the fake that counts the changes asked of it.
class CountedFile : public platform::FileWrapper {
 public:
  CountedFile(std::unique_ptr<platform::File> target, int& changes)
      : FileWrapper(std::move(target)), changes_(changes) {}
  void WriteAt(int64_t offset, std::string_view bytes) override {
    ++changes_;
    FileWrapper::WriteAt(offset, bytes);
  }
  void Append(std::string_view bytes) override {
    ++changes_;
    FileWrapper::Append(bytes);
  }
  void Truncate(int64_t length) override {
    ++changes_;
    FileWrapper::Truncate(length);
  }

 private:
  int& changes_;
};

class ScriptEnv : public platform::FakeEnv {
 public:
  std::unique_ptr<platform::File> Open(const std::string& name, platform::OpenMode mode,
                                       platform::Sharing sharing) override {
    return std::make_unique<CountedFile>(FakeEnv::Open(name, mode, sharing), changes[name]);
  }
  // The writes asked of each file, by name, opened however.
  std::map<std::string, int> changes;
  platform::Console& console() override { return script; }
  ScriptConsole& fake_console() { return script; }
  bool WaitForInput(double, platform::Line*) override {
    script.waiting = true;
    return !script.keys.empty();
  }
  ScriptConsole script;
};

}  // namespace setup
