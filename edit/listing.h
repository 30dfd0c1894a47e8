// What the data editor shows of the month's records, line by line, in code
// page 437: the same lines on its screens and in what its subcommands print.
#pragma once

#include <string>
#include <vector>

#include "records/layouts.h"

namespace edit {

// The month the files belong to (the champions record's LastMonthDate), as
// "December 1994"; "" when the record names none.
std::string MonthText(const records::ChampRecord& c);

// The days of that month (31 when it cannot be told).
int DaysOf(const records::ChampRecord& c);

// A name as a screen shows it: trimmed, a control character as "?".
std::string Shown(const std::string& name);

// The heading of the list of players, and one player's line under it: the
// record number, the name, the month score (without the bonus), the days
// played, the last visit, and "in play" while a call of his runs.
inline constexpr char kPlayerHeading[] =
    "Rec  Player                          Month score  Days  Last visit";
std::string PlayerLine(const records::PlayerRecord& p, int record_no, bool in_play);

// A player's month in three lines: his name and record; the month score,
// his day-champion bonus and the total; days played, hands won, free hands
// and the last visit.
std::vector<std::string> PlayerSummary(const records::PlayerRecord& p, int record_no,
                                       size_t players, const records::ChampRecord& c);

// The heading of a player's days, and one day under it: the day's score,
// the hands played of those allowed, "x" when the day is taken up, and his
// title of the day ("champion" held alone, "tied" shared at the best score).
inline constexpr char kDayHeading[] = "Day       Score  Hands     Title";
std::string DayLine(const records::PlayerRecord& p, int record_no, const records::ChampRecord& c,
                    int day);

// The champions record in three lines: the all-time champion and last
// month's (name, score, date), the month and the day of the last upkeep.
std::vector<std::string> ChampionLines(const records::ChampRecord& c);

// The heading of the day titles, and one day's title: the champion's name
// ("Nobody Yet", "Player's Tied") and the best score; `mark` "*" where the
// player file gives the day another title.
inline constexpr char kTitleHeading[] = "Day  Champion             Best score";
std::string TitleLine(const records::ChampRecord& c, int day, bool mark);

// The UTF-8 form of a code page 437 text, as a terminal shows it.
std::string Utf8(const std::string& cp437);
// The code page 437 form of a name typed on a UTF-8 terminal (a command
// line's word); the bytes as they are when it is no UTF-8 or has a
// character code page 437 lacks.
std::string FromUtf8(const std::string& text);

}  // namespace edit
