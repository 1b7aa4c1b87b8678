// Reading a package archive and copying one entry out of it. Every failure,
// of the file or of the format, is a CFileException naming the archive.
#pragma once

#include <cstdint>
#include <functional>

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

// Copies entry `index` of the archive at `archivePath` into its own file:
// opens the archive, reads the entry's name, asks `outputPathFor` for the
// output path, refuses a name that is not a plain file name (badPath naming
// that path), creates the output, reads the span, copies, closes the
// archive, then the output.
using OutputPathFor = std::function<CString(const CString& name)>;
void ExtractEntry(const char* archivePath, int index, int nameTablePos, int offsetTablePos,
                  const OutputPathFor& outputPathFor);

}  // namespace ads

namespace ads {

// The bytes that the archive's entries hold together, from its offset
// table (entry i spans offsets i to i + 1): what an install of it writes.
// Counts of 0 or below give 0; an entry that ends before it starts counts
// nothing (its extraction refuses it).
std::int64_t ReadEntriesSize(const char* archivePath, int countPos, int offsetTablePos);

}  // namespace ads
