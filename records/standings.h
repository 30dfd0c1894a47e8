// The report screens of the menus: the champions with the month's
// standings, the score card of one day, and the day champions of the month.
// They read the player records file once and rank it in memory; the
// champions come from r.Champs. Dates are the session's: r.Today and the
// month of r.data_month.
#pragma once

#include <functional>

#include "door/session.h"
#include "records/records.h"

namespace records {

// How a ranked list is laid out in pages.
struct Pages {
  int size;       // lines on a page
  int first_row;  // row of a page's first line
  std::function<void()> prompt;  // shows the question between pages
  int blank_row;                 // where the question is blanked
  int blank_col;
  size_t blank_width;
};

// Draws lines 1..count, each by line(position, row), asking between full
// pages. False when the caller stopped the list with "A".
bool ShowPages(door::Session& s, size_t count, const Pages& p,
               const std::function<void(int position, int row)>& line);
// "* Press Any Key to continue *" on row 23, a key waited for, the row blanked.
void AnyKeyToContinue(door::Session& s);

// The all-time champion, last month's champion and every player of the
// month ranked by month score plus day-champion bonus, twelve to a page.
// save_first: the caller's record is saved first, so that the standings hold
// his latest scores; when the month has been closed on another node the
// session ends instead (EndForClosedMonth).
void ShowChampions(door::Session& s, Records& r, bool save_first);

// Asks for a day of the month (today's filled in) and ranks every player by
// his score of that day, fourteen to a page. False when the answer is no day
// of the month: the notice is shown and the rest of the screen is left as it
// is. True otherwise: the menu draws its screen again.
bool ShowScoreCard(door::Session& s, Records& r);

// The champion of every day of the month, two days to a row, with the days
// the caller has not taken up marked.
void ShowMonthChamps(door::Session& s, Records& r);

}  // namespace records
