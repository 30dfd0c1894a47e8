// rc_watch: the sysop's view of the nodes in play. Without a node it lists
// them (node, caller, since when, where in the game); with one it attaches
// to that node's local screen from this terminal, the sysop's keys acting
// there as at the node's own console, until Ctrl-] detaches.
#pragma once

#include <string>
#include <vector>

#include "platform/env.h"

namespace watch {

// The key that detaches a watcher and leaves the call running: Ctrl-].
inline constexpr char kDetachKey = 0x1d;

// The base name of the nodes' sockets in the game's directory ("RIDGE-C.W"
// and the node number).
inline constexpr char kSocketPrefix[] = "RIDGE-C.W";

// Lists the nodes in play in the working directory on standard output.
// The exit status: 0, or 1 when a node refused this user.
int ListNodes();

// Watches node `node` (its number as typed) on the console of `env` until
// the sysop detaches or the call ends. The exit status: 0 then, 1 when the
// node cannot be watched (not in play, refused, a terminal too small).
int WatchNode(platform::Env& env, const std::string& node);

}  // namespace watch
