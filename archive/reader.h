// Reading a package archive and copying one entry out of it. Every failure,
// of the file or of the format, is a CFileException naming the archive.
#pragma once

#include <cstdint>

#include "archive/format.h"
#include "framework/cstring.h"
#include "framework/file.h"

namespace ads {

// The string field at `pos`: its bytes up to the first NUL.
CString ReadStringField(CFile& archive, long pos);
// The integer field at `pos`.
std::int32_t ReadIntField(CFile& archive, long pos);

// Opens the archive, reads its entry count at `countPos`, closes it. Counts
// of 0 or below mean no entries; above 1001 the archive is refused.
std::int32_t ReadEntryCount(const char* archivePath, int countPos);

// Copies exactly `length` bytes from the archive's current position into
// `output` through 1024-byte reads (the last read may take bytes beyond the
// entry, which are not written; an empty entry costs one read).
void CopyEntryBytes(CFile& archive, CFile& output, std::int32_t length);

// One entry's copy in two steps, so that the caller builds the output path
// from the name in a buffer of its own: the archive is opened and the name
// read at construction; CopyTo refuses a name that is not a plain file name
// (badPath naming the output path), creates the output, reads the span,
// copies, closes the archive, then the output. On a failure the output is
// closed first, then the archive.
class EntryCopy {
 public:
  EntryCopy(const char* archivePath, int index, int nameTablePos);
  EntryCopy(const EntryCopy&) = delete;
  EntryCopy& operator=(const EntryCopy&) = delete;

  // The entry's name up to its NUL, and its length in bytes.
  const char* Name() const { return m_name; }
  int NameLength() const { return m_nameLength; }
  void CopyTo(const char* outputPath, int offsetTablePos);

 private:
  CFile m_archive;
  int m_index;
  int m_nameLength = 0;
  char m_name[kStringFieldSize];
};

// Copies entry `index` of the archive at `archivePath` into its own file,
// at the path that `outputPathFor(name)` gives (a CString), as EntryCopy.
template <typename OutputPathFor>
void ExtractEntry(const char* archivePath, int index, int nameTablePos, int offsetTablePos,
                  const OutputPathFor& outputPathFor) {
  EntryCopy entry(archivePath, index, nameTablePos);
  const CString outputPath = outputPathFor(CString(entry.Name(), entry.NameLength()));
  entry.CopyTo(outputPath, offsetTablePos);
}

}  // namespace ads

namespace ads {

// The bytes that the archive's entries hold together, from its offset
// table (entry i spans offsets i to i + 1): what an install of it writes.
// Counts of 0 or below give 0; an entry that ends before it starts counts
// nothing (its extraction refuses it).
std::int64_t ReadEntriesSize(const char* archivePath, int countPos, int offsetTablePos);

}  // namespace ads
