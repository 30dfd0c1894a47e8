/*
 * Finds the nodes in play by their sockets and either tabulates them or mirrors one node's screen
 * on this terminal. Both public functions go through Connect, which reads the node's greeting and
 * yields an open line plus a status text, or a reason for failure. ListNodes splits each status
 * into table columns and lets the line go again. WatchNode keeps the line, sends the watch request
 * and loops: take in pictures, paint, pass on keys, wait.
 */
#include "watch/rc_watch.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "platform/cp437.h"
#include "platform/text_screen.h"
#include "platform/watch_point.h"

namespace watch {

namespace {

// The fields of a greeting, after its first word: node, caller, since, where.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    // Tabs separate the fields, and an empty field is kept: "2\tAnn\t" gives "2", "Ann" and "". An
    // empty line gives one empty field, so the result never has zero entries.
    fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Connects to the node behind socket `name`; `greeting` is its status, or
// `trouble` why not (`refused` when the node itself said no).
std::unique_ptr<platform::Line> Connect(const std::string& name, std::string& status,
                                        std::string& trouble, bool& refused) {
  std::string greeting;
  refused = false;
  std::unique_ptr<platform::Line> line = platform::ConnectToWatchPoint(name, greeting, trouble);
  if (!line) return nullptr;
  // The only branch that sets `refused`; callers rely on it to tell a node's own no from a failed
  // connection. Returning null here also destroys the line.
  if (StartsWith(greeting, platform::kWatchRefusal)) {
    trouble = greeting.substr(sizeof platform::kWatchRefusal - 1);
    refused = true;
    return nullptr;
  }
  if (!StartsWith(greeting, platform::kWatchGreeting)) {
    trouble = "the node's answer is not understood";
    return nullptr;
  }
  status = greeting.substr(sizeof platform::kWatchGreeting - 1);
  return line;
}

// A field of the node's status as the sysop's terminal shows it: its code
// page 437 characters as UTF-8 (a control character as its glyph, never
// acting on the terminal), padded to `width` characters.
std::string Shown(const std::string& field, size_t width) {
  std::string text;
  // The cast matters where char is signed: a byte above 127 would otherwise turn negative.
  for (char c : field) text += platform::Cp437GlyphUtf8(static_cast<uint8_t>(c));
  // Width is counted in `field`, one byte per character, since a glyph in `text` may take several
  // UTF-8 bytes. Longer fields are not cut.
  if (field.size() < width) text.append(width - field.size(), ' ');
  return text;
}

}  // namespace

int ListNodes() {
  int status = 0;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& name : platform::FindWatchPoints(kSocketPrefix)) {
    // sizeof counts the closing zero, hence the - 1: the prefix is 9 characters, so "RIDGE-C.W3"
    // leaves "3".
    const std::string node = name.substr(sizeof kSocketPrefix - 1);
    std::string call, trouble;
    bool refused = false;
    std::unique_ptr<platform::Line> line = Connect(name, call, trouble, refused);
    if (line) {
      rows.push_back(Fields(call));
    } else if (refused || trouble.find("ermission") != std::string::npos) {
      // A node left behind by a killed call answers nobody: not in play.
      std::cerr << "rc_watch: node " << node << ": " << trouble << "\n";
      status = 1;
    }
  }
  if (rows.empty()) {
    std::cout << "No node is in play.\n";
  } else {
    std::cout << "Node  Caller                     Since  Where\n";
    for (std::vector<std::string>& f : rows) {
      // A status with fewer fields gets empty ones, so f[1] to f[3] below always exist.
      f.resize(4);
      std::string node = f[0];
      // Right-aligns the number: "3" becomes three blanks and "3".
      if (node.size() < 4) node.insert(0, 4 - node.size(), ' ');
      std::cout << Shown(node, 4) << "  " << Shown(f[1], 25) << "  " << Shown(f[2], 5) << "  "
                << Shown(f[3], 0) << "\n";
    }
  }
  std::cout << std::flush;
  // Tested after the flush, so output that could not be written turns the status into 1.
  return std::cout ? status : 1;
}

int WatchNode(platform::Env& env, const std::string& node) {
  std::string call, trouble;
  bool refused = false;
  std::unique_ptr<platform::Line> line = Connect(kSocketPrefix + node, call, trouble, refused);
  if (!line) {
    if (!refused && (trouble.find("No such file") != std::string::npos ||
                     trouble.find("refused") != std::string::npos))
      trouble = "not in play";
    std::cerr << "rc_watch: node " << node << ": " << trouble << "\n";
    return 1;
  }
  platform::Console& console = env.console();
  if (!console.HasTerminal()) {
    std::cerr << "rc_watch: watching a node needs a terminal on standard input and output\n";
    return 1;
  }
  if (console.SmallerThanScreen()) {
    std::cerr << "rc_watch: watching a node needs a terminal of at least "
              << platform::TextScreen::kCols << " x " << platform::TextScreen::kRows
              << " characters\n";
    return 1;
  }
  line->Send(platform::kWatchRequest);

  platform::TextScreen screen;
  std::string picture;  // a picture coming in
  bool ended = false;
  for (;;) {
    while (line->DataWaiting()) {
      // An empty `picture` means no picture is under way: then 'B' beeps, 'P' starts a picture and
      // other bytes are dropped. Inside a picture every byte is data, even a 'B'. The 'P' itself
      // counts towards kPictureBytes.
      const int b = line->ReadByte();
      if (picture.empty() && b == 'B') {
        console.Beep();
      } else if (!picture.empty() || b == 'P') {
        picture += static_cast<char>(b);
        if (picture.size() == platform::kPictureBytes) {
          platform::DecodePicture(picture, screen);
          picture.clear();
        }
      }
    }
    console.Paint(screen);
    // Checked after draining and painting, so a last complete picture is still shown when the call
    // ends.
    if (line->CarrierLost()) {
      ended = true;
      break;
    }
    bool detach = false;
    // Keys typed before Ctrl-] still reach the node; later ones are not read here.
    for (platform::Key key = console.ReadKey(); key; key = console.ReadKey()) {
      if (key == kDetachKey) {
        detach = true;
        break;
      }
      line->Send(platform::EncodeWatchKey(key));
    }
    if (detach || console.TerminalLost() || env.StopRequested()) break;
    env.WaitForInput(1.0, line.get());
  }
  line->Close();
  // The terminal is restored before the closing message is printed.
  console.Restore();
  std::cout << (ended ? "rc_watch: the call on node " + node + " has ended.\n"
                      : "rc_watch: detached from node " + node + "; the call goes on.\n")
            << std::flush;
  return 0;
}

}  // namespace watch
