#include "installer/install_state.h"

#include <cstring>

#include "archive/reader.h"
#include "framework/file.h"

namespace {

// A path that would not fit a MAX_PATH buffer is refused whole, never cut.
void CheckFitsMaxPath(const CString& path) {
  if (path.GetLength() > kMaxPath - 1) throw CFileException(CFileException::badPath, -1, path);
}

}  // namespace

void InstallState::Start(const char* exePath, unsigned majorVersion, const char* profile, bool exePathExact) {
  m_startError.reset();
  // Kept, not handled: the error goes on to the framework's report as
  // before; the install button reads it back.
  try {
    ComputeInstallLayout(*this, exePath, majorVersion, profile, exePathExact);
    ReadHeaderNames();
  } catch (const CFileException& e) {
    m_startError = e;
    throw;
  }
}

bool InstallState::UseRoot(const char* root) noexcept {
  const std::size_t n = std::strlen(root);
  if (n >= static_cast<std::size_t>(kMaxPath)) return false;
  std::memcpy(m_szInstallRoot, root, n + 1);
  try {
    m_strInstallRoot = m_szInstallRoot;
  } catch (...) {
  }
  return true;
}

void InstallState::ReadHeaderNames() {
  CFile archive(m_szProgramArchivePath, CFile::modeRead);
  m_strDisplayName = ads::ReadStringField(archive, m_nDisplayNamePos);
  m_strFolderName = ads::ReadStringField(archive, m_nFolderNamePos);
  m_strLaunchFile = ads::ReadStringField(archive, m_nLaunchFilePos);
  archive.Close();
}

void InstallState::ExtractProgramEntry(int nIndex) {
  ads::ExtractEntry(m_szProgramArchivePath, nIndex, m_nNameTablePos, m_nOffsetTablePos,
                    [this](const CString& name) {
                      // Rebuilt from the install root for every entry: the doubled "\"
                      // after a drive's top folder is kept as it is.
                      CString path = CString(m_szInstallRoot) + "\\" + m_strFolderName + "\\" + name;
                      CheckFitsMaxPath(path);
                      std::memcpy(m_szTargetPath, path.c_str(), static_cast<std::size_t>(path.GetLength()) + 1);
                      return CString(m_szTargetPath);
                    });
  if (m_pLog) m_pLog->Write("file", m_szTargetPath);
}

void InstallState::ExtractDataEntry(int nIndex) {
  CString written;
  ads::ExtractEntry(m_szDataArchivePath, nIndex, m_nNameTablePos, m_nOffsetTablePos,
                    [this, &written](const CString& name) {
                      CString path = m_strDataTempPrefix + name;
                      CheckFitsMaxPath(path);
                      written = path;
                      return path;
                    });
  if (m_pLog) m_pLog->Write("file", written);
}
