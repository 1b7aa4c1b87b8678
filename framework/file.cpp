#include "framework/file.h"

#include "framework/file_sys.h"

namespace {

[[noreturn]] void Fail(long err, const char* fileName) {
  throw CFileException(fsys::CauseOf(err), err, fileName);
}

}  // namespace

CFile::CFile(const char* fileName, unsigned openFlags) : m_hFile(fsys::kInvalidHandle) {
  fsys::Access access = (openFlags & (modeWrite | modeCreate)) == (modeWrite | modeCreate)
                            ? fsys::Access::CreateWrite
                            : fsys::Access::Read;
  long err = 0;
  if (!fsys::Open(fileName, access, &m_hFile, &err)) {
    m_hFile = fsys::kInvalidHandle;
    Fail(err, fileName);
  }
  m_strFileName = fsys::FullPath(fileName);
}

CFile::~CFile() {
  if (m_hFile != fsys::kInvalidHandle) {
    long err = 0;
    fsys::Close(m_hFile, &err);
  }
}

long CFile::Seek(long offset, unsigned from) {
  std::int64_t pos = 0;
  long err = 0;
  if (!fsys::Seek(m_hFile, offset, from, &pos, &err)) Fail(err, nullptr);
  return static_cast<long>(pos);
}

unsigned CFile::Read(void* buffer, unsigned count) {
  if (count == 0) return 0;
  unsigned got = 0;
  long err = 0;
  if (!fsys::Read(m_hFile, buffer, count, &got, &err)) Fail(err, nullptr);
  return got;
}

void CFile::Write(const void* buffer, unsigned count) {
  if (count == 0) return;
  unsigned written = 0;
  long err = 0;
  if (!fsys::Write(m_hFile, buffer, count, &written, &err)) Fail(err, m_strFileName);
  if (written != count) throw CFileException(CFileException::diskFull, -1, m_strFileName);
}

std::int64_t CFile::GetLength() {
  std::int64_t size = 0;
  long err = 0;
  if (!fsys::Size(m_hFile, &size, &err)) Fail(err, nullptr);
  return size;
}

void CFile::Close() {
  if (m_hFile == fsys::kInvalidHandle) return;
  fsys::Handle h = m_hFile;
  m_hFile = fsys::kInvalidHandle;
  long err = 0;
  if (!fsys::Close(h, &err)) Fail(err, nullptr);
}
