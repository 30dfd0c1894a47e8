// A fake environment for the setup program's screens.
#pragma once

#include <deque>
#include <map>
#include <memory>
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
