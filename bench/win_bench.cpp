// The Windows half of the install benchmark, run under Wine by bench/run.sh:
//   orv_winbench install ARCHIVE ROOT    the installer's sequence through CFile
//   orv_winbench copy SRC DEST CHUNK     every file of folder SRC into folder
//                                        DEST by plain ReadFile/WriteFile
//                                        requests of CHUNK bytes
// Each prints the milliseconds its work took, without the program's start.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/format.h"
#include "archive/reader.h"
#include "framework/win32/win32.h"
#include "installer/install_state.h"

namespace {

double Now() {
  LARGE_INTEGER f, t;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

int Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "orv_winbench: %s %s (error %lu)\n", what, path.c_str(), ::GetLastError());
  return 1;
}

int Install(const char* archive, const char* root) {
  double start = Now();
  InstallState s;
  std::snprintf(s.m_szProgramArchivePath, sizeof s.m_szProgramArchivePath, "%s", archive);
  std::snprintf(s.m_szInstallRoot, sizeof s.m_szInstallRoot, "%s", root);
  s.m_nDisplayNamePos = ads::kDisplayNamePos;
  s.m_nFolderNamePos = ads::kFolderNamePos;
  s.m_nLaunchFilePos = ads::kLaunchFilePos;
  s.m_nCountPos = ads::kCountPos;
  s.m_nNameTablePos = ads::kNameTablePos;
  s.m_nOffsetTablePos = ads::kOffsetTablePos;
  try {
    s.ReadHeaderNames();
    ::CreateDirectoryA((CString(root) + "\\" + s.m_strFolderName).c_str(), nullptr);
    std::int32_t count = ads::ReadEntryCount(s.m_szProgramArchivePath, s.m_nCountPos);
    for (std::int32_t i = 0; i < count; ++i) s.ExtractProgramEntry(i);
  } catch (const CFileException& e) {
    std::fprintf(stderr, "orv_winbench: file error %d (os %ld) on %s\n", e.m_cause, e.m_lOsError,
                 e.m_strFileName.c_str());
    return 1;
  }
  std::printf("%.3f\n", Now() - start);
  return 0;
}

int CopyFileByChunks(const std::string& from, const std::string& to, std::vector<char>& buffer) {
  ScopedFileHandle in(::CreateFileA(from.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.valid()) return Fail("cannot open", from);
  ScopedFileHandle out(::CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.valid()) return Fail("cannot create", to);
  for (;;) {
    DWORD got = 0, put = 0;
    if (!::ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      return Fail("cannot read", from);
    if (got == 0) return 0;
    if (!::WriteFile(out.get(), buffer.data(), got, &put, nullptr) || put != got)
      return Fail("cannot write", to);
  }
}

int Copy(const std::string& src, const std::string& dest, unsigned chunk) {
  double start = Now();
  std::vector<char> buffer(chunk);
  ::CreateDirectoryA(dest.c_str(), nullptr);
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA((src + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return Fail("cannot list", src);
  int rc = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    rc = CopyFileByChunks(src + "\\" + found.cFileName, dest + "\\" + found.cFileName, buffer);
  } while (rc == 0 && ::FindNextFileA(find, &found));
  ::FindClose(find);
  if (rc == 0) std::printf("%.3f\n", Now() - start);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "install" && argc == 4) return Install(argv[2], argv[3]);
  if (cmd == "copy" && argc == 5) return Copy(argv[2], argv[3], static_cast<unsigned>(std::atoi(argv[4])));
  std::fprintf(stderr, "usage: orv_winbench install ARCHIVE ROOT | copy SRC DEST CHUNK\n");
  return 2;
}
