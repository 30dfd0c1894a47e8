/*
 * Formats the fields of a LocalTime as zero-padded text and converts them to Unix time.
 */
#include <chrono>
#include <cstdio>

#include "platform/env.h"

namespace platform {

std::string LocalTime::DateText() const {
  char buf[16];
  // The remainders cap each field's width, so the text fits buf.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", month % 100, day % 100, year % 10000);
  return buf;
}

std::string LocalTime::TimeHhMm() const {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour % 100, minute % 100);
  return buf;
}

std::string LocalTime::TimeHhMmSs() const {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
  return buf;
}

int64_t LocalTime::UnixSeconds() const {
  using namespace std::chrono;
  const sys_days date{year_month_day(std::chrono::year(year), std::chrono::month(month),
                                     std::chrono::day(day))};
  // The fields are local time, so the offset comes off: 01:00 on 1 January 1970 with utc_offset
  // 3600 gives 0.
  return int64_t{date.time_since_epoch().count()} * 86400 + hour * 3600 + minute * 60 + second -
         utc_offset;
}

}  // namespace platform
