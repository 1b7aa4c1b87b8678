/*
 * Splits a text into lines, puts the time and a tag before each, and appends them to the file in
 * one write. CFile holds small writes back, so each call ends with a flush.
 */
#include "framework/log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/error_report.h"

CLogFile::CLogFile(const char* path, Clock clock)
    : m_file(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite), m_clock(clock) {}

void CLogFile::Write(const char* tag, const char* text) {
  // Read once, so that all lines of one text carry the same time.
  const LogTime t = m_clock();
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  // A "\n" is never a trail byte in code page 932: lines split on it safely.
  std::string lines;
  const char* p = text ? text : "";
  for (;;) {
    const char* end = std::strchr(p, '\n');
    std::string line(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines += stamp;
    lines += tag;
    lines += line.empty() ? ":" : ": ";
    lines += line;
    lines += "\r\n";
    // A text ending in "\n" gives one more line, with the tag and a colon only; a null or empty
    // text gives just that line.
    if (!end) break;
    p = end + 1;
  }
  m_file.Write(lines.data(), static_cast<unsigned>(lines.size()));
  m_file.Flush();
}

const char* MessageTag(unsigned type) {
  // Keeps the icon bits only: 0x1030, the exclamation mark with the system-modal flag, becomes
  // 0x30 and gives "warning".
  switch (type & 0xF0) {
    case report::kMbIconStop:
      return "error";
    case report::kMbIconExclamation:
      return "warning";
    default:
      return "message";
  }
}
