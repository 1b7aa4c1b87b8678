// The state of one installer run that the dialog holds: the layout, the
// program archive's header names and the work buffer of the entry copy.
#pragma once

#include "installer/layout.h"

class InstallState : public InstallLayout {
 public:
  CString m_strFolderName;
  CString m_strDisplayName;
  CString m_strLaunchFile;
  char m_szTargetPath[kMaxPath] = {};

  // Reads the three header names from the program archive.
  void ReadHeaderNames();
  // Entry nIndex of the program archive into install root\folder\name.
  void ExtractProgramEntry(int nIndex);
  // Entry nIndex of the data archive into the data temp folder.
  void ExtractDataEntry(int nIndex);
};
