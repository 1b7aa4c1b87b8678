// Where every folder and file of an installation goes, computed once from
// the installer's own path, the Windows major version and the all-users
// profile folder.
#pragma once

#include "framework/cstring.h"

constexpr int kMaxPath = 260;         // MAX_PATH
constexpr int kInstallRootSize = 500;
constexpr int kProfileMax = 255;      // longest profile value taken as it is
constexpr int kExeDirMax = kMaxPath - 1 - 9;  // room for "dataa.ads" and the terminator

struct InstallLayout {
  char m_szExeDir[kMaxPath] = {};
  char m_szProgramArchivePath[kMaxPath] = {};
  char m_szDataArchivePath[kMaxPath] = {};
  char m_szInstallRoot[kInstallRootSize] = {};
  CString m_strInstallRoot;
  CString m_strDataRoot;
  CString m_strDataTempDir;
  CString m_strDataTempPrefix;
  int m_nOffsetTablePos = 0;
  int m_nCountPos = 0;
  int m_nNameTablePos = 0;
  int m_nDisplayNamePos = 0;
  int m_nFolderNamePos = 0;
  int m_nLaunchFilePos = 0;
};

// Fills every value of `layout`. `profile` null or longer than 255 bytes is
// taken as empty. An installer folder longer than 250 bytes leaves the
// archive paths empty and, once everything else is set, throws
// CFileException::badPath naming that folder. `exePathExact` false (the
// system gave the path cut off, or with look-alikes of characters that have
// no code page form, so it names another folder, maybe somebody else's)
// does the same, naming `exePath` as given.
void ComputeInstallLayout(InstallLayout& layout, const char* exePath, unsigned majorVersion,
                          const char* profile, bool exePathExact = true);
