// Where everything goes: the layout computed from the installer's path, the
// Windows major version and the profile folder. The path split itself has
// its table in win_path_test.cpp.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/exception.h"
#include "installer/layout.h"

namespace {

TEST(LayoutTest, InstallerFolderAndArchivePaths) {
  // The folder is the split's drive and directory together.
  struct {
    const char* exe;
    const char* folder;
  } cases[] = {
      {"E:\\pellisor.exe", "E:\\"},
      {"\\\\srv\\share\\kit\\pellisor.exe", "\\\\srv\\share\\kit\\"},
      {"pellisor.exe", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe);
    InstallLayout l;
    ComputeInstallLayout(l, c.exe, 6, "C:\\ProgramData");
    EXPECT_STREQ(l.m_szExeDir, c.folder);
    EXPECT_EQ(std::string(l.m_szProgramArchivePath), std::string(c.folder) + "dataa.ads");
    EXPECT_EQ(std::string(l.m_szDataArchivePath), std::string(c.folder) + "datab.ads");
  }
}

TEST(LayoutTest, DataFoldersByMajorVersionAndProfile) {
  const char* xp = "C:\\Documents and Settings\\All Users";
  struct {
    unsigned major;
    const char* profile;
    const char* root;
  } cases[] = {
      {5, xp, "C:\\Documents and Settings\\All Users\\Application Data\\Orvenna D"},
      {4, xp, "C:\\Documents and Settings\\All Users\\Application Data\\Orvenna D"},
      {0, "P", "P\\Application Data\\Orvenna D"},
      {6, "C:\\ProgramData", "C:\\ProgramData\\Orvenna D"},
      {10, "C:\\ProgramData", "C:\\ProgramData\\Orvenna D"},
      {0xFFFFFFFFu, "C:\\ProgramData", "C:\\ProgramData\\Orvenna D"},  // unsigned comparison
      {6, "C:\\ProgramData\\", "C:\\ProgramData\\\\Orvenna D"},       // used unchanged
      {6, nullptr, "\\Orvenna D"},                                     // unset: empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << " " << (c.profile ? c.profile : "(unset)"));
    InstallLayout l;
    ComputeInstallLayout(l, "E:\\pellisor.exe", c.major, c.profile);
    EXPECT_EQ(l.m_strDataRoot.str(), c.root);
    EXPECT_EQ(l.m_strDataTempDir.str(), std::string(c.root) + "\\kvtemp976");
    EXPECT_EQ(l.m_strDataTempPrefix.str(), std::string(c.root) + "\\kvtemp976\\");
  }
  // A profile value that would not fit its 256-byte buffer is taken as empty.
  InstallLayout l;
  ComputeInstallLayout(l, "E:\\pellisor.exe", 6, std::string(255, 'p').c_str());
  EXPECT_EQ(l.m_strDataRoot.GetLength(), 255 + 10);
  ComputeInstallLayout(l, "E:\\pellisor.exe", 6, std::string(256, 'p').c_str());
  EXPECT_EQ(l.m_strDataRoot.str(), "\\Orvenna D");
}

TEST(LayoutTest, DefaultRootAndHeaderPositions) {
  InstallLayout l;
  ComputeInstallLayout(l, "E:\\pellisor.exe", 5, "C:\\All Users");
  EXPECT_STREQ(l.m_szInstallRoot, "C:\\Program Files");
  EXPECT_EQ(l.m_strInstallRoot.str(), "C:\\Program Files");
  EXPECT_EQ(l.m_nDisplayNamePos, 0);
  EXPECT_EQ(l.m_nFolderNamePos, 32);
  EXPECT_EQ(l.m_nLaunchFilePos, 64);
  EXPECT_EQ(l.m_nCountPos, 96);
  EXPECT_EQ(l.m_nNameTablePos, 112);
  EXPECT_EQ(l.m_nOffsetTablePos, 32144);
}

TEST(LayoutTest, InstallerFolderTooLongIsABadPathNeverTruncated) {
  // 250 bytes of folder fit with "dataa.ads" and the terminator; 251 do not.
  std::string fits = "E:\\" + std::string(246, 'f') + "\\";
  ASSERT_EQ(fits.size(), 250u);
  InstallLayout l;
  ComputeInstallLayout(l, (fits + "pellisor.exe").c_str(), 6, "C:\\ProgramData");
  EXPECT_EQ(std::string(l.m_szProgramArchivePath), fits + "dataa.ads");

  std::string tooLong = "E:\\" + std::string(247, 'f') + "\\";
  try {
    ComputeInstallLayout(l, (tooLong + "p.exe").c_str(), 6, "C:\\ProgramData");
    FAIL() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::badPath);
    EXPECT_EQ(e.m_strFileName.str(), tooLong);
  }
  // Everything else is still set; the archive paths are empty, so every open fails.
  EXPECT_STREQ(l.m_szProgramArchivePath, "");
  EXPECT_STREQ(l.m_szInstallRoot, "C:\\Program Files");
  EXPECT_EQ(l.m_strDataRoot.str(), "C:\\ProgramData\\Orvenna D");
  EXPECT_EQ(l.m_nOffsetTablePos, 32144);
}

TEST(LayoutTest, InstallerPathNotExactReadsNoArchive) {
  // A path the system gave cut off or with look-alike characters names
  // another folder: whatever its text, no archive path is made from it and
  // the report names it as given. Everything else is set as usual.
  const std::string cutOff = "E:\\" + std::string(200, 'a') + "\\" + std::string(55, 'b');
  const char* cases[] = {"E:\\kit\\e\\pellisor.exe", "E:\\kit\\a\\b\\pellisor.exe", "E:\\kit\\??\\pellisor.exe",
                         cutOff.c_str(), ""};
  for (const char* exe : cases) {
    SCOPED_TRACE(exe);
    InstallLayout l;
    try {
      ComputeInstallLayout(l, exe, 6, "C:\\ProgramData", false);
      ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, CFileException::badPath);
      EXPECT_EQ(e.m_strFileName.str(), exe);
    }
    EXPECT_STREQ(l.m_szExeDir, "");
    EXPECT_STREQ(l.m_szProgramArchivePath, "");
    EXPECT_STREQ(l.m_szDataArchivePath, "");
    EXPECT_STREQ(l.m_szInstallRoot, "C:\\Program Files");
    EXPECT_EQ(l.m_strDataRoot.str(), "C:\\ProgramData\\Orvenna D");
    EXPECT_EQ(l.m_nOffsetTablePos, 32144);
  }
  // The path may be the layout's own buffer, which is cleared on the way.
  InstallLayout l;
  std::strcpy(l.m_szExeDir, "E:\\kit\\e\\pellisor.exe");
  try {
    ComputeInstallLayout(l, l.m_szExeDir, 6, "C:\\ProgramData", false);
    ADD_FAILURE() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_strFileName.str(), "E:\\kit\\e\\pellisor.exe");
  }
}

}  // namespace
