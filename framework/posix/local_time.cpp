/*
 * Reads the clock once, so that the calendar fields and the milliseconds belong to the same
 * instant.
 */
#include <sys/time.h>

#include <ctime>

#include "framework/log.h"

LogTime LocalLogTime() {
  struct timeval now;
  ::gettimeofday(&now, nullptr);
  struct tm t;
  const time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &t);
  // tm counts years from 1900 and months from 0.
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
          static_cast<int>(now.tv_usec / 1000)};
}
