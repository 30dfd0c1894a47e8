// The two bulletins the board shows its users: the score card with the
// all-time champion, last month's champion and the month's top ten, once
// plain and once in ANSI colour; and with them, when the board has a web
// directory, the standings' web page and JSON file (records/web_standings.h).
#pragma once

#include "door/session.h"
#include "records/records.h"

namespace records {

// Writes both bulletins from one reading of the champions and player
// records (nothing when either path is empty), and from the same reading
// the web files when s.settings.web_directory names a directory; then
// r.more_bulletins, when set. Each file is built aside and moved into
// place, so the board never shows half of one.
void WriteBulletins(door::Session& s, const Records& r);

// A player of the month in the standings: by the month score plus the day
// champion's bonus, highest first, equal totals in record order.
struct RankedPlayer {
  size_t index;  // in the players, from 0: the record number less one
  Amount bonus;
  Amount total;
};
std::vector<RankedPlayer> RankPlayers(const ChampRecord& champs,
                                      const std::vector<PlayerRecord>& players);

// The two texts, from the records given.
struct BulletinTexts {
  std::string ansi;
  std::string plain;
};
BulletinTexts BulletinText(door::Session& s, const ChampRecord& champs,
                           const std::vector<PlayerRecord>& players, int today);

// The two texts built in step, piece by piece: the colour (one of the
// constants, or none) goes into the ANSI text only.
struct BulletinWriter {
  static constexpr const char* kYellow = "\x1b[1;33m";
  static constexpr const char* kWhite = "\x1b[1;37m";
  static constexpr const char* kRed = "\x1b[1;31m";
  static constexpr const char* kCyan = "\x1b[1;36m";
  static constexpr const char* kMagenta = "\x1b[0;35m";
  BulletinTexts texts;
  void Put(const char* colour, const std::string& text);
  void End();  // a line end, CR LF, in both
};

// Both texts written to their paths, each whole (built aside and moved into
// place).
void WriteBulletinFiles(door::Session& s, const std::string& ansi_path,
                        const std::string& plain_path, const BulletinTexts& texts);

}  // namespace records
