// Watching a node: the session offers its local screen and keyboard on a
// Unix-domain socket in the game's directory, one per node, and rc_watch
// attaches to it from any terminal.
//
// What passes on the socket. On connecting, the watcher is sent one line:
// "RIDGECARD WATCH\t" and the call's status (node, caller, since, where,
// tab-separated) and "\n", or "REFUSED\t" and why, "\n", and the socket is
// closed. A watcher that only lists the nodes hangs up then. One that
// watches sends "WATCH\n" and from then on gets pictures, each
// kPictureBytes long ('P', the 25 x 80 cells as character and attribute
// row by row, the cursor's row, column, visibility and shape), and a 'B' for
// each bell; it sends its keys, a character as its byte (not 0), a key
// without one as 0 and the PC's scan code.
//
// A watcher never holds up the call: it is written without waiting, a
// watcher that has not taken a picture misses the pictures after it, and it
// gets the newest picture whole once it has taken that rest.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/key.h"
#include "platform/text_screen.h"

namespace platform {

inline constexpr char kWatchGreeting[] = "RIDGECARD WATCH\t";
inline constexpr char kWatchRefusal[] = "REFUSED\t";
inline constexpr char kWatchRequest[] = "WATCH\n";
inline constexpr size_t kPictureBytes = 1 + TextScreen::kRows * TextScreen::kCols * 2 + 4;

// The picture of `screen` as it goes to a watcher, and back.
std::string EncodePicture(const TextScreen& screen);
// False when `bytes` is no picture (its length or its first byte).
bool DecodePicture(std::string_view bytes, TextScreen& screen);

// A key as a watcher sends it (empty for no key or one the PC has no code for).
std::string EncodeWatchKey(Key key);

// The session's side: the listening socket and the watchers attached.
class WatchPoint {
 public:
  WatchPoint() = default;
  ~WatchPoint() { Close(); }
  WatchPoint(const WatchPoint&) = delete;
  WatchPoint& operator=(const WatchPoint&) = delete;

  // Listens on socket `name` in the working directory, made owner-only. A
  // socket of that name that nobody answers on (a killed node's) is
  // replaced; one a live program answers on, or a name that is no socket,
  // is left alone, and nothing is offered. False when nothing is offered.
  bool Open(const std::string& name);
  // Hangs up on every watcher and removes the socket (only while it is the
  // one made here).
  void Close();
  bool open() const { return listen_fd_ >= 0; }

  // The status the list of nodes tells of the call.
  void SetStatus(const std::string& status) { status_ = status; }

  // The descriptors a wait should watch: the listening socket and each
  // watcher's for input, and for output those with a picture still going.
  // At most `room` of them go into `out`; returns how many did.
  struct Poll {
    int fd;
    bool output;
  };
  size_t PollFds(Poll* out, size_t room) const;
  // Takes new watchers, reads keys, sends what waits; never waits itself.
  void Service();

  // Sends `screen` to every watcher when it has changed since the last.
  void Paint(const TextScreen& screen);
  // Sends a bell to every watcher.
  void Beep();
  // The next key from a watcher, or no key.
  Key ReadKey();
  bool KeyReady() const { return !keys_.empty(); }
  // How many watchers are watching.
  size_t watchers() const;

  // The most watchers at once (a listing counts while it is connected).
  static constexpr size_t kMaxWatchers = 8;

 private:
  struct Watcher {
    int fd = -1;
    bool watching = false;  // has asked for the pictures
    std::string request;    // what it has sent before asking
    std::string queued;     // the rest of what it has not taken
    bool missed = false;    // a picture was not sent: the newest goes when it can
    bool zero = false;      // a 0 came: the scan code follows
  };

  void Accept();
  // Reads what the watcher sent; false when it has gone.
  bool Read(Watcher& w);
  // Sends what waits; false when the watcher has gone.
  bool Drain(Watcher& w);
  void Send(Watcher& w, const std::string& bytes);
  void SendPicture(Watcher& w);
  // True when the peer on `fd` may watch: root, this program's user, or the
  // owner of the game's directory or (when it may read the directory) one
  // of its group; otherwise `why` says why not.
  bool MayWatch(int fd, std::string& why) const;
  void Drop(size_t i);

  std::string name_;
  int listen_fd_ = -1;
  uint64_t dev_ = 0, ino_ = 0;  // the socket file made here
  std::string status_;
  std::vector<Watcher> watchers_;
  std::deque<Key> keys_;
  const TextScreen* screen_ = nullptr;  // the last picture painted
  uint64_t generation_ = 0;
  bool painted_ = false;
};

// The watch points in the working directory whose names begin with
// `prefix`, sorted. Throws RunError when the directory cannot be read.
std::vector<std::string> FindWatchPoints(const std::string& prefix);

// A watcher's connection to watch point `name`, as a Line: its bytes are the
// pictures, what is sent the keys. On success `greeting` holds the first line
// (without its end); otherwise `trouble` says why, in the system's words.
std::unique_ptr<Line> ConnectToWatchPoint(const std::string& name, std::string& greeting,
                                          std::string& trouble);

}  // namespace platform
