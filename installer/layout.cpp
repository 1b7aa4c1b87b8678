/*
 * Turns the installer's path, the Windows version and the profile folder into the paths and
 * archive positions of one layout. A refused installer path is only remembered at first: the
 * archive paths stay empty, the install root, data folders and positions are still filled, and the
 * throw comes last, so a caller that catches it holds a usable rest.
 */
#include "installer/layout.h"

#include <cstring>

#include "archive/format.h"
#include "framework/exception.h"
#include "framework/kit.h"
#include "framework/win_path.h"

namespace {

// The shared data folder under the profile, by Windows major version: below
// 6, then 6 and above. Its temp folder is inside it.
const char* const kDataRootSuffixes[] = {"\\Application Data\\", "\\"};
const char kDataTempFolder[] = "\\kvtemp976";

const char kDefaultInstallRoot[] = "C:\\Program Files";

}  // namespace

void ComputeInstallLayout(InstallLayout& l, const char* exePath, unsigned majorVersion, const char* profile,
                          bool exePathExact) {
  // A copy: the caller may pass m_szExeDir itself, which is cleared below.
  const std::string givenPath = exePath ? exePath : "";
  std::string drive, directory;
  winpath::SplitPath(givenPath.c_str(), &drive, &directory);
  const std::string exeDir = drive + directory;
  // Exactly 250 bytes still fit: with the 9 of "dataa.ads" and the terminator they fill the
  // 260-byte buffer.
  const bool exeDirFits = exeDir.size() <= static_cast<std::size_t>(kExeDirMax);
  // Archives are read only from the folder the installer really lies in.
  const bool exeDirKnown = exePathExact && exeDirFits;

  std::memset(l.m_szExeDir, 0, sizeof l.m_szExeDir);
  std::memset(l.m_szProgramArchivePath, 0, sizeof l.m_szProgramArchivePath);
  std::memset(l.m_szDataArchivePath, 0, sizeof l.m_szDataArchivePath);
  if (exeDirKnown) {
    std::memcpy(l.m_szExeDir, exeDir.c_str(), exeDir.size() + 1);
    std::memcpy(l.m_szProgramArchivePath, l.m_szExeDir, sizeof l.m_szExeDir);
    std::memcpy(l.m_szDataArchivePath, l.m_szExeDir, sizeof l.m_szExeDir);
    std::strcat(l.m_szProgramArchivePath, "dataa.ads");
    std::strcat(l.m_szDataArchivePath, "datab.ads");
  }

  std::memset(l.m_szInstallRoot, 0, sizeof l.m_szInstallRoot);
  // Overwrites any earlier root, so InstallState::UseRoot has to come after this.
  std::memcpy(l.m_szInstallRoot, kDefaultInstallRoot, sizeof kDefaultInstallRoot);
  l.m_strInstallRoot = l.m_szInstallRoot;

  const CString p = profile && std::strlen(profile) <= static_cast<std::size_t>(kProfileMax) ? profile : "";
  // With profile "C:\P", version 5 gives "C:\P\Application Data\" plus the folder name, version 6
  // "C:\P\" plus it.
  l.m_strDataRoot = p + kDataRootSuffixes[majorVersion < 6u ? 0 : 1] + kit::kDataFolderName;
  l.m_strDataTempDir = l.m_strDataRoot + kDataTempFolder;
  l.m_strDataTempPrefix = l.m_strDataTempDir + "\\";

  l.m_nDisplayNamePos = ads::kDisplayNamePos;
  l.m_nFolderNamePos = ads::kFolderNamePos;
  l.m_nLaunchFilePos = ads::kLaunchFilePos;
  l.m_nCountPos = ads::kCountPos;
  l.m_nNameTablePos = ads::kNameTablePos;
  l.m_nOffsetTablePos = ads::kOffsetTablePos;

  // Checked first: a path that is both inexact and too long is reported as given, not as its
  // folder.
  if (!exePathExact) throw CFileException(CFileException::badPath, -1, givenPath.c_str());
  if (!exeDirFits) throw CFileException(CFileException::badPath, -1, exeDir.c_str());
}
