// The state of one installer run that the dialog holds: the layout, the
// program archive's header names and the work buffer of the entry copy.
#pragma once

#include <optional>

#include "framework/exception.h"
#include "framework/kit.h"
#include "framework/log.h"
#include "installer/layout.h"

class InstallState : public InstallLayout {
 public:
  CString m_strFolderName;
  CString m_strDisplayName;
  CString m_strLaunchFile;
  char m_szTargetPath[kMaxPath] = {};
  // The error that stopped the run's start (the installer's own path
  // refused, the program archive missing or unreadable), kept so that the
  // install button reports that cause again instead of working on names
  // that were never read.
  std::optional<CFileException> m_startError;
  // Whether the install ends by registering itself in the system's list of
  // programs: as the kit was built, or as a test chooses.
  bool m_bRegister = kit::kRegisters;
  // The run's log, when the command line asked for one: each entry written
  // is noted in it.
  CLogFile* m_pLog = nullptr;

  // The run's start as the dialog opens: the layout from the machine's
  // facts, then the header names. An error of either is kept in
  // m_startError and thrown on.
  void Start(const char* exePath, unsigned majorVersion, const char* profile, bool exePathExact = true);
  // The install root given on the command line in place of the default;
  // false, the root unchanged, for one longer than kMaxPath - 1 bytes.
  bool UseRoot(const char* root) noexcept;
  // Reads the three header names from the program archive.
  void ReadHeaderNames();
  // Entry nIndex of the program archive into install root\folder\name.
  void ExtractProgramEntry(int nIndex);
  // Entry nIndex of the data archive into the data temp folder.
  void ExtractDataEntry(int nIndex);
};
