#include "installer/install_command.h"

#include <cstdint>
#include <cstring>

#include "archive/name_rule.h"
#include "archive/reader.h"
#include "framework/exception.h"
#include "framework/file.h"
#include "framework/uninstall_entry.h"
#include "installer/registration.h"

namespace {

constexpr unsigned kMbOk = 0;  // MB_OK: an OK button, no icon
// The fifth character is the fullwidth hyphen-minus (0x81 0x7C), as shipped.
constexpr char kFinishedText[] = "インスト－ルが終了しました。";

// Ends the wait cursor however the command leaves, so that the busy cursor
// never outlives a file error.
class WaitCursor {
 public:
  explicit WaitCursor(InstallPlatform& platform) : platform_(platform) { platform_.DoWaitCursor(1); }
  ~WaitCursor() { platform_.DoWaitCursor(-1); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  InstallPlatform& platform_;
};

// Appends `text` to the NUL-terminated text in buffer[size]; false, with the
// buffer unchanged, when the result would not fit.
bool Append(char* buffer, std::size_t size, const char* text) {
  std::size_t have = std::strlen(buffer), add = std::strlen(text);
  if (have + add + 1 > size) return false;
  std::memcpy(buffer + have, text, add + 1);
  return true;
}

// The kit runs elevated, and the shared data folder lies where any user may
// make folders: a destination that somebody replaced by a link or junction,
// or a short name that is another folder's alias, would have the install
// write wherever it points. Each destination is held from its check to the
// end of its step and looked at again before every entry; a folder that is
// not the one asked for is refused, naming it, before anything lands in it.
class Destination {
 public:
  Destination(InstallPlatform& platform, const char* path, const char* longName, bool secure)
      : platform_(platform), path_(path), longName_(longName ? longName : ""), hasLongName_(longName != nullptr),
        secure_(secure) {
    Check();
  }

  // A folder that is not there is looked for again before the next entry:
  // if it stays away, that entry's open reports it as it always has.
  void Check() {
    if (hold_) {
      if (!hold_->StillNamed()) Refuse();
      return;
    }
    bool absent = false;
    hold_ = platform_.HoldFolder(path_, hasLongName_ ? longName_.c_str() : nullptr, secure_, &absent);
    if (!hold_ && !absent) Refuse();
  }

 private:
  [[noreturn]] void Refuse() const { throw CFileException(CFileException::accessDenied, -1, path_); }

  InstallPlatform& platform_;
  const CString path_, longName_;
  const bool hasLongName_, secure_;
  std::unique_ptr<FolderHold> hold_;
};

}  // namespace

void InstallCommand::OnInstall(InstallPlatform& platform) {
  // After a start that failed the header names are not known: the cause is
  // told again (which archive, or the refused own path) and nothing is made.
  if (m_startError) throw *m_startError;
  {
    WaitCursor wait(platform);
    InstallProgram(platform);
    InstallData(platform);
    if (m_bRegister) Register(platform);
  }
  platform.MessageBox(kFinishedText, "", kMbOk);
}

void InstallCommand::InstallProgram(InstallPlatform& platform) {
  char szInstallPath[kInstallRootSize];
  char szLinkPath[kMaxPath];

  // The install folder: root + "\" + folder name. The header name is
  // confined to one plain name so that nothing lands beside or above it.
  std::memcpy(szInstallPath, m_szInstallRoot, sizeof szInstallPath);
  szInstallPath[sizeof szInstallPath - 1] = '\0';
  const CString installFolder = CString(szInstallPath) + "\\" + m_strFolderName;
  bool fits = Append(szInstallPath, sizeof szInstallPath, "\\") &&
              Append(szInstallPath, sizeof szInstallPath, m_strFolderName);
  if (!fits || !ads::IsPlainFileName(m_strFolderName))
    throw CFileException(CFileException::badPath, -1, installFolder);

  // One level; an existing folder is fine, a missing parent shows at the
  // first entry's open.
  platform.CreateFolder(szInstallPath);
  Destination folder(platform, szInstallPath, m_strFolderName, false);

  // Read anew on every run; N <= 0 extracts nothing.
  const int nCount = ads::ReadEntryCount(m_szProgramArchivePath, m_nCountPos);
  for (int i = 0; i < nCount; ++i) {
    folder.Check();
    ExtractProgramEntry(i);
  }

  // The install path becomes the shortcut's target.
  bool targetFits = Append(szInstallPath, sizeof szInstallPath, "\\") &&
                    Append(szInstallPath, sizeof szInstallPath, m_strLaunchFile);

  // A shortcut that cannot be made is left out silently: no desktop, a
  // shortcut file (display name + ".lnk") that is not one plain name on the
  // desktop, a launch file that is not one plain name, or a link path past
  // 259 bytes.
  if (!targetFits || !ads::IsShortcutName(m_strDisplayName) || !ads::IsPlainFileName(m_strLaunchFile)) return;
  szLinkPath[0] = '\0';
  if (!platform.GetDesktopFolder(szLinkPath)) return;
  szLinkPath[sizeof szLinkPath - 1] = '\0';
  if (Append(szLinkPath, sizeof szLinkPath, "\\") && Append(szLinkPath, sizeof szLinkPath, m_strDisplayName) &&
      Append(szLinkPath, sizeof szLinkPath, ".lnk"))
    platform.CreateShellLink(szLinkPath, szInstallPath);
}

void InstallCommand::InstallData(InstallPlatform& platform) {
  // Both data folders may have been made beforehand by any user: one of
  // another user is refused, and ours are closed to other users before
  // anything is written into them.
  platform.CreateFolder(m_strDataRoot);
  Destination root(platform, m_strDataRoot, nullptr, true);
  platform.CreateFolder(m_strDataTempDir);
  Destination temp(platform, m_strDataTempDir, nullptr, true);
  const int nCount = ads::ReadEntryCount(m_szDataArchivePath, m_nCountPos);
  for (int i = 0; i < nCount; ++i) {
    root.Check();
    temp.Check();
    ExtractDataEntry(i);
  }
}

void InstallCommand::Register(InstallPlatform& platform) {
  // Both names are refused whole when they outgrow MAX_PATH, never cut.
  const CString installFolder = registration::InstallLocation(m_szInstallRoot, m_strFolderName);
  const CString source = CString(m_szExeDir) + entry::kUninstallerFile;
  const CString target = installFolder + "\\" + entry::kUninstallerFile;
  for (const CString* path : {&source, &target})
    if (path->GetLength() > kMaxPath - 1) throw CFileException(CFileException::badPath, -1, *path);

  // The size first: the entry is written only once the uninstaller it
  // names is in place.
  const std::int64_t bytes = ads::ReadEntriesSize(m_szProgramArchivePath, m_nCountPos, m_nOffsetTablePos) +
                             ads::ReadEntriesSize(m_szDataArchivePath, m_nCountPos, m_nOffsetTablePos);

  // The install folder is held and looked at as the program step holds it;
  // the source is opened first, so that a missing one makes nothing.
  Destination folder(platform, installFolder, m_strFolderName, false);
  {
    CFile in(source, CFile::modeRead);
    const std::int64_t length = in.GetLength();
    if (length > INT32_MAX) throw CFileException(CFileException::invalidFile, -1, source);
    folder.Check();
    CFile out(target, CFile::modeCreate | CFile::modeWrite);
    ads::CopyEntryBytes(in, out, static_cast<std::int32_t>(length));
    in.Close();
    out.Close();
  }
  if (m_pLog) m_pLog->Write("file", target);

  const long rc = platform.WriteRegistryKey(entry::ProductKey(),
                                            registration::EntryValues(installFolder, m_strLaunchFile, bytes));
  if (rc != 0) throw CFileException(CFileException::OsErrorToException(rc), rc, entry::ProductKeyForDisplay());
}
