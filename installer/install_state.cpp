#include "installer/install_state.h"

#include <cstring>
#include <string_view>

#include "archive/reader.h"
#include "framework/file.h"

namespace {

// Joins `parts` into `out` without an allocation; a path that would not fit
// a MAX_PATH buffer is refused whole, never cut.
template <std::size_t N>
void JoinPath(char (&out)[kMaxPath], const std::string_view (&parts)[N]) {
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  if (length > kMaxPath - 1) {
    CString whole;
    for (std::string_view part : parts) whole += CString(part.data(), static_cast<int>(part.size()));
    throw CFileException(CFileException::badPath, -1, whole);
  }
  char* at = out;
  for (std::string_view part : parts) {
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  }
  *at = '\0';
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
  ads::EntryCopy entry(m_szProgramArchivePath, nIndex, m_nNameTablePos);
  // Rebuilt from the install root for every entry: the doubled "\" after a
  // drive's top folder is kept as it is.
  JoinPath(m_szTargetPath, {m_szInstallRoot, "\\", m_strFolderName.str(), "\\",
                            std::string_view(entry.Name(), static_cast<std::size_t>(entry.NameLength()))});
  entry.CopyTo(m_szTargetPath, m_nOffsetTablePos);
  if (m_pLog) m_pLog->Write("file", m_szTargetPath);
}

void InstallState::ExtractDataEntry(int nIndex) {
  ads::EntryCopy entry(m_szDataArchivePath, nIndex, m_nNameTablePos);
  char path[kMaxPath];
  JoinPath(path, {m_strDataTempPrefix.str(),
                  std::string_view(entry.Name(), static_cast<std::size_t>(entry.NameLength()))});
  entry.CopyTo(path, m_nOffsetTablePos);
  if (m_pLog) m_pLog->Write("file", path);
}
