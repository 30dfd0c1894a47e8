// The two bulletins the board shows its users: the score card with the
// all-time champion, last month's champion and the month's top ten, once
// plain and once in ANSI colour.
#pragma once

#include "door/session.h"
#include "records/records.h"

namespace records {

// Writes both bulletins from one reading of the champions and player
// records; nothing when either path is empty. Each file is built aside and
// moved into place, so the board never shows half of one.
void WriteBulletins(door::Session& s, const Records& r);

// The two texts, from the records given.
struct BulletinTexts {
  std::string ansi;
  std::string plain;
};
BulletinTexts BulletinText(door::Session& s, const ChampRecord& champs,
                           const std::vector<PlayerRecord>& players, int today);

}  // namespace records
