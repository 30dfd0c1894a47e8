// The names in play: while a session runs, its caller's name is held in the
// names file (RIDGE-C.LCK), so that one name never plays on two nodes at once.
//
// The file is a table of 32-byte lines: a title, then one slot a line, each
// a name (as the records compare names: 30 characters, trimmed, in
// capitals) and a line end. A session keeps its slot locked for as long as
// the program runs; a slot whose lock nobody holds is free, whatever name it
// still shows, so a node that dies (however it dies) leaves its name free
// with it: the system drops the lock of a process that ends. The title line
// is locked for the moment a slot is looked up and taken. No lock is ever
// waited for but that moment, and only as a sharing conflict is.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "door/session.h"
#include "records/records.h"

namespace records {

// Holds the caller's name in play (in r.name_in_play) for the rest of the
// program's run. False, holding nothing and writing nothing, when another
// session has the name in play now. On a single-node board whose directory
// cannot hold locks at all the session plays on unguarded (true).
bool HoldName(door::Session& s, Records& r);

// The table as a program that changes the records outside any call holds
// it (rc_edit): its title line stays locked for as long as the object
// lives, so no call takes a name meanwhile (one that starts waits for it, as
// for another node taking its name), and the names in play are the ones the
// running calls hold now. On a single-node board whose directory cannot hold
// locks at all nothing is held and no name counts as in play, as the calls
// there play unguarded.
class NamesTable {
 public:
  explicit NamesTable(door::Session& s);
  // The names in play, as the records compare names (NameKey).
  const std::vector<std::string>& in_play() const { return in_play_; }
  // True when `name` (compared as the records compare names) is in play.
  bool InPlay(const std::string& name) const;

 private:
  std::shared_ptr<platform::File> table_;  // the title line locked; null: unguarded
  std::vector<std::string> in_play_;
};

// The names in play now, for a look only: the table is held for the moment
// it is read, and not made when there is none.
std::vector<std::string> NamesInPlay(door::Session& s);

// Keeps every session of the game out while this program works on the
// records with no caller (the nightly maintenance of a single-node board,
// whose sessions take no other lock): the names file's title line, without
// which no session can take its name, is held in r.name_in_play until it is
// let go. False, holding nothing, when a session has its name in play now.
// Where the directory cannot hold locks at all, sessions play unguarded
// (HoldName) and nothing is held (true).
bool KeepSessionsOut(door::Session& s, Records& r);

}  // namespace records
