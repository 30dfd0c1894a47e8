#include "records/bulletins.h"
#include "records/champions.h"
#include "records/players.h"
#include "records/records.h"

namespace records {

void CloseSessionRecords(door::Session& s, Records& r) {
  try {
    SavePlayer(s, r);
    // The day's title follows the score, however the session ended.
    UpdateChamps(s, r);
    WriteBulletins(s, r);
  } catch (const MonthClosed&) {
    // The month was closed on another node: nothing of it is written now.
  }
}

}  // namespace records
