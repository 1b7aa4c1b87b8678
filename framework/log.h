// The log of an unattended run: one file, appended to, a line for each step
// and for the text of each message the program shows (or, silent, would
// show), each line with the local time. Opened as an output like any other
// (framework/file.h: never through a link, nor into another file's second
// name); every line is written out at once, so that the log holds what
// happened also when the run fails or is stopped.
#pragma once

#include "framework/cstring.h"
#include "framework/file.h"

struct LogTime {
  int year, month, day, hour, minute, second, millisecond;
};
// The local time now; each side supplies it.
LogTime LocalLogTime();

// The log's tag for the text of a message box of MB_ type `type`: "error"
// with the stop icon, "warning" with the exclamation mark, else "message".
const char* MessageTag(unsigned type);

class CLogFile {
 public:
  using Clock = LogTime (*)();

  // Opens `path` (code page 932) for appending, making it if missing;
  // throws CFileException naming it.
  explicit CLogFile(const char* path, Clock clock = &LocalLogTime);

  // "YYYY-MM-DD hh:mm:ss.mmm TAG: LINE" and CR LF for each line of `text`
  // (a text of several lines gives several, each with the tag). Throws
  // CFileException naming the log when the line cannot be written.
  void Write(const char* tag, const char* text);

  const CString& GetFilePath() const { return m_file.GetFilePath(); }

 private:
  CFile m_file;
  Clock m_clock;
};
