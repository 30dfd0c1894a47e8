// The daily hands file: one 1166-byte record of ten decks for every day of
// the month, shuffled in advance so that every caller plays the same deals.
#pragma once

#include <cstdint>
#include <functional>

#include "door/session.h"
#include "records/records.h"

namespace records {

// A draw in [0, 1).
using Draw = std::function<double()>;
// Draws from a generator seeded from the operating system's random source:
// nobody can work the month's deals out from the time of the shuffle.
Draw SystemDraw();

// The month's decks: the ten hands start in order once, then each day
// shuffles every hand three times over (52 swaps with floor(r * 52) + 1),
// carrying on from the day before. Record d is day d.
std::string ShuffledMonth(int days, const Draw& draw);

// Shuffles `days` days (the current month's) with the progress screen and
// writes the file under a building name, moved into place when whole.
void ShuffleMonth(door::Session& s, int days, const Draw& draw = SystemDraw());

// Reads day `day`'s decks into r.hands. A record that is missing or whose
// hands are no permutations of 1-52 is never dealt: RunError.
void ReadDayHands(door::Session& s, Records& r, int day);

// True when the hands file holds exactly `days` records, each sound.
bool HandsFileSound(door::Session& s, int days);

}  // namespace records
