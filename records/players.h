// The player records file: one 504-byte record per player of the month, in
// the order they first played. Looking the caller up, the visit of the day,
// and saving the caller's record.
#pragma once

#include <vector>

#include "door/session.h"
#include "records/records.h"

namespace records {

// The name as the file holds it and the lookup compares it: its first 30
// characters, trimmed, in capitals.
std::string NameKey(const std::string& user_name);

// The record number (from 1) of the player whose name is `key` (a NameKey)
// among `players`, the first of them; 0 for none.
int FindName(const std::vector<PlayerRecord>& players, const std::string& key);

// Thrown by RecordVisit when the caller has no record and the month's file
// holds kMaxPlayerRecords already (or his record lies beyond them, in a
// file written before they were counted): he cannot be ranked, and nothing
// was written.
struct PlayerFileFull {};

// Looks the caller up by name (the 30 characters stored, trimmed and in
// capitals); sets r.Player and r.PlayerRecNo (0 and a new record when the
// caller has none). Writes nothing.
void FindPlayer(door::Session& s, Records& r);

// The visit of the day when the caller chooses to play: the first visit of
// a day counts it and writes the record (a new player is appended under one
// lock, after searching the names again); sets CanPlayToday, MissedDays,
// AheadDays and BonusTotal. Throws MonthClosed when the month has closed,
// PlayerFileFull when the file has no room for the caller.
void RecordVisit(door::Session& s, Records& r);

// Writes r.Player as record r.PlayerRecNo; nothing while there is no record.
// Throws MonthClosed (and writes nothing) when the month has closed.
void SavePlayer(door::Session& s, Records& r);

// Every record of the file, read in one go. A file that is no whole number
// of records is RunError 59.
std::vector<PlayerRecord> ReadPlayers(door::Session& s);

// The records in `bytes`, a whole number of them, from the file `name`.
std::vector<PlayerRecord> DecodePlayers(const std::string& bytes, const std::string& name);

}  // namespace records
