/*
 * Reads fields at given positions with a seek and a full-length read, and turns a short read or an
 * impossible value into a CFileException. Copying an entry takes two steps on one open archive:
 * construction loads the name, then CopyTo reads two neighbouring offsets, seeks to the span and
 * streams it. The count and size readers open and close the archive themselves.
 */
#include "archive/reader.h"

#include <cstring>

#include "archive/format.h"
#include "archive/name_rule.h"

namespace ads {
namespace {

constexpr unsigned kCopyChunk = 1024;

[[noreturn]] void Refuse(CFile& archive, int cause) {
  throw CFileException(cause, -1, archive.GetFilePath());
}

void ReadField(CFile& archive, long pos, void* buffer, unsigned size) {
  archive.Seek(pos, CFile::begin);
  if (archive.Read(buffer, size) != size) Refuse(archive, CFileException::endOfFile);
}

}  // namespace

CString ReadStringField(CFile& archive, long pos) {
  char field[kStringFieldSize];
  ReadField(archive, pos, field, sizeof field);
  // A field without a NUL among its 32 bytes is refused, so a string holds at most 31 bytes.
  const void* nul = std::memchr(field, '\0', sizeof field);
  if (!nul) Refuse(archive, CFileException::invalidFile);
  return CString(field, static_cast<int>(static_cast<const char*>(nul) - field));
}

std::int32_t ReadIntField(CFile& archive, long pos) {
  unsigned char field[kIntFieldSize];
  ReadField(archive, pos, field, sizeof field);
  return DecodeInt(field);
}

std::int32_t ReadEntryCount(const char* archivePath, int countPos) {
  CFile archive(archivePath, CFile::modeRead);
  std::int32_t count = ReadIntField(archive, countPos);
  if (count > kMaxEntries) Refuse(archive, CFileException::invalidFile);
  archive.Close();
  return count;
}

void CopyEntryBytes(CFile& archive, CFile& output, std::int32_t length) {
  if (length < 0) Refuse(archive, CFileException::invalidFile);
  char buffer[kCopyChunk];  // not cleared: only the bytes each read returned are used
  // 64-bit so that a span ending near 2 GiB cannot overflow the running total.
  std::int64_t total = 0;
  for (;;) {
    std::int64_t n = archive.Read(buffer, kCopyChunk);
    if (n == 0 && total < length) Refuse(archive, CFileException::endOfFile);
    total += n;
    if (total > length) {
      // With a length of 1500, two full reads bring the total to 2048, and 1500 - (2048 - 1024) =
      // 476 bytes of the second are written.
      output.Write(buffer, static_cast<unsigned>(length - (total - n)));
      return;
    }
    output.Write(buffer, static_cast<unsigned>(n));
    if (total == length) return;
  }
}

EntryCopy::EntryCopy(const char* archivePath, int index, int nameTablePos)
    : m_archive(archivePath, CFile::modeRead), m_index(index) {
  ReadField(m_archive, nameTablePos + kStringFieldSize * static_cast<long>(index), m_name, sizeof m_name);
  const void* nul = std::memchr(m_name, '\0', sizeof m_name);
  if (!nul) Refuse(m_archive, CFileException::invalidFile);
  m_nameLength = static_cast<int>(static_cast<const char*>(nul) - m_name);
}

void EntryCopy::CopyTo(const char* outputPath, int offsetTablePos) {
  // Checked before the output is created, so a refused name leaves no new file behind.
  if (!IsPlainFileName(m_name)) throw CFileException(CFileException::badPath, -1, outputPath);
  CFile output(outputPath, CFile::modeCreate | CFile::modeWrite);
  const long spanPos = offsetTablePos + 4L * m_index;
  std::int32_t start = ReadIntField(m_archive, spanPos);
  std::int32_t end = ReadIntField(m_archive, spanPos + 4);
  // Equal offsets pass as an empty entry. With both offsets non-negative and in order, end - start
  // below cannot overflow.
  if (start < 0 || end < start || end > m_archive.GetLength()) Refuse(m_archive, CFileException::invalidFile);
  // The field reads moved the file position, and CopyEntryBytes starts wherever it stands.
  m_archive.Seek(start, CFile::begin);
  CopyEntryBytes(m_archive, output, end - start);
  m_archive.Close();
  output.Close();
}

}  // namespace ads

namespace ads {

std::int64_t ReadEntriesSize(const char* archivePath, int countPos, int offsetTablePos) {
  CFile archive(archivePath, CFile::modeRead);
  const std::int32_t count = ReadIntField(archive, countPos);
  if (count > kMaxEntries) Refuse(archive, CFileException::invalidFile);
  std::int64_t total = 0;
  if (count > 0) {
    std::int32_t start = ReadIntField(archive, offsetTablePos);
    for (std::int32_t i = 1; i <= count; ++i) {
      const std::int32_t end = ReadIntField(archive, offsetTablePos + 4L * i);
      // Offsets 100, 150, 120, 200 add 50, nothing and 80, giving 130. The sum is 64-bit because
      // overlapping spans can add up past 2 GiB.
      if (start >= 0 && end > start) total += end - start;
      start = end;
    }
  }
  archive.Close();
  return total;
}

}  // namespace ads
