/*
 * Splits the current local time into the fields of a LogTime.
 */
#include "framework/log.h"
#include "framework/win32/win32.h"

LogTime LocalLogTime() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}
