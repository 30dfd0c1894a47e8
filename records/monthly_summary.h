// Last month's final results, as the month change left them in the results
// file: every player with points, ranked by score and day-champion bonus.
#pragma once

#include <string>
#include <vector>

#include "door/session.h"
#include "records/records.h"

namespace records {

// The name of the month the results file belongs to: r.Champs.results_month,
// or, in a champions record written before that was kept, the month before
// the session's month.
std::string ResultsMonthName(const Records& r);

// The results file's records in their order, none without the file. A
// results file that is no whole number of records is RunError 59.
std::vector<ResultRecord> ReadResults(door::Session& s);

// Last month's results ranked by score plus bonus: the results' indexes
// (from 0), highest first, equal totals in record order, and the totals.
struct RankedResults {
  std::vector<size_t> order;
  std::vector<Amount> totals;
};
RankedResults RankResults(const std::vector<ResultRecord>& results);

// The days a player won: the two-digit days at the start of DaysWon, up to
// the first pair that is none (the blank padding).
int DaysWonCount(const std::string& days_won);

// Lists the results sixteen to a page, the caller continuing or aborting
// after each full page; without a results file, says that the month's
// summary is not available. A results file that is no whole number of
// records is RunError 59.
void ShowMonthlySummary(door::Session& s, Records& r);

}  // namespace records
