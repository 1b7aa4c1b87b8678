/*
 * Turns Windows error codes into causes, and exceptions into text for the user. The cause kept in
 * a CFileException picks a string resource, and the file name is put into it; a memory exception
 * has one fixed string, and the base class has no text. Text goes into the caller's buffer, cut to
 * fit and terminated.
 */
#include "framework/exception.h"

#include <cstring>

#include "framework/cp932.h"

namespace {

struct CauseCodes {
  int cause;
  std::initializer_list<long> codes;
};

// Windows error codes by cause, as the class library maps them; every code
// not listed is genericException.
const CauseCodes kOsErrorTable[] = {
    {CFileException::none, {0}},
    {CFileException::fileNotFound, {2, 6, 18, 107}},
    {CFileException::badPath, {3, 15, 17, 34, 52, 53, 55, 67, 70, 85, 111, 123, 124, 125, 144, 154, 161, 206, 208, 267}},
    {CFileException::tooManyOpenFiles, {4, 36, 68, 113}},
    {CFileException::accessDenied, {5, 12, 19, 29, 54, 58, 64, 65, 71, 80, 82, 86, 170, 183, 999}},
    {CFileException::invalidFile, {11, 26, 60, 66, 114, 182, 191, 193}},
    {CFileException::removeCurrentDir, {16, 145}},
    {CFileException::directoryFull, {62}},
    {CFileException::badSeek, {24, 25, 27, 30, 131, 132}},
    {CFileException::hardIO, {20, 21, 22, 23, 57, 59, 88, 117, 995, 996, 997}},
    {CFileException::sharingViolation, {32}},
    {CFileException::lockViolation, {33, 108, 167}},
    {CFileException::diskFull, {39, 112}},
    {CFileException::endOfFile, {38}},
};

constexpr unsigned kFirstFileMessage = 61856;  // + cause
constexpr unsigned kUntitledFile = 61446;
constexpr unsigned kMemoryShort = 61475;

}  // namespace

int CFileException::OsErrorToException(long osError) {
  // Code 32 gives sharingViolation; code 1 stands in no row and gives genericException.
  for (const CauseCodes& row : kOsErrorTable)
    for (long code : row.codes)
      if (code == osError) return row.cause;
  return genericException;
}

bool CException::GetErrorMessage(char* buffer, unsigned maxLength) const {
  // Emptied so that a caller who ignores the result finds an empty string, not old bytes.
  if (buffer && maxLength) buffer[0] = '\0';
  return false;
}

bool CMemoryException::GetErrorMessage(char* buffer, unsigned maxLength) const {
  if (!buffer || maxLength == 0) return false;
  CString text = LoadFrameworkString(kMemoryShort);
  // One byte is kept for the terminator; maxLength is at least 1 here, so maxLength - 1 cannot
  // wrap around.
  std::size_t n = static_cast<std::size_t>(text.GetLength()) < maxLength - 1 ? text.GetLength() : maxLength - 1;
  std::memcpy(buffer, text.c_str(), n);
  buffer[n] = '\0';
  return true;
}

bool CFileException::GetErrorMessage(char* buffer, unsigned maxLength) const {
  if (!buffer || maxLength == 0) return false;
  // The strings are numbered in step with the cause enum: fileNotFound (2) loads string 61858.
  CString format = LoadFrameworkString(kFirstFileMessage + static_cast<unsigned>(m_cause));
  CString name = m_strFileName.IsEmpty() ? LoadFrameworkString(kUntitledFile) : m_strFileName;
  std::string text;
  const std::string& f = format.str();
  for (std::size_t i = 0; i < f.size(); ++i) {
    // Only the format is scanned, so a "%1" inside the file name is copied as it stands.
    if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '1') {
      text += name.str();
      ++i;
    } else {
      text += f[i];
    }
  }
  // Cut at a character boundary when the buffer is short.
  std::size_t n = 0;
  while (n < text.size()) {
    std::size_t len = cp932::CharLength(text.c_str() + n);
    // With maxLength 3 and the text "aソ", n is 1 after the "a"; 1 + 2 exceeds 2, so the
    // double-byte character is dropped whole.
    if (n + len > maxLength - 1) break;
    n += len;
  }
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return true;
}
