// Last month's final results, as the month change left them in the results
// file: every player with points, ranked by score and day-champion bonus.
#pragma once

#include <string>

#include "door/session.h"
#include "records/records.h"

namespace records {

// The name of the month the results file belongs to: r.Champs.results_month,
// or, in a champions record written before that was kept, the month before
// the session's month.
std::string ResultsMonthName(const Records& r);

// Lists the results sixteen to a page, the caller continuing or aborting
// after each full page; without a results file, says that the month's
// summary is not available. A results file that is no whole number of
// records is RunError 59.
void ShowMonthlySummary(door::Session& s, Records& r);

}  // namespace records
