// The Windows half of the install benchmark, run under Wine by bench/run.sh:
//   orv_winbench install KIT DRIVE       the installer's install command over
//                                        the archives in folder KIT, into
//                                        DRIVE\Program Files and DRIVE\ProgramData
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
#include "bench/no_ui_platform.h"
#include "framework/win32/win32.h"
#include "installer/install_command.h"
#include "installer/layout.h"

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

class NullPlatform : public NoUiPlatform {
 public:
  void CreateFolder(const char* path) override { ::CreateDirectoryA(path, nullptr); }
};

// KIT holds dataa.ads and datab.ads; the install goes to DRIVE\Program Files,
// the data to DRIVE\ProgramData.
int Install(const std::string& kit, const std::string& drive) {
  double start = Now();
  InstallCommand cmd;
  NullPlatform platform;
  cmd.m_bRegister = false;  // the kit's archives alone: no uninstaller beside them
  const std::string root = drive + "\\Program Files", profile = drive + "\\ProgramData";
  ::CreateDirectoryA(root.c_str(), nullptr);
  ::CreateDirectoryA(profile.c_str(), nullptr);
  try {
    ComputeInstallLayout(cmd, (kit + "\\pellisor.exe").c_str(), 6, profile.c_str());
    std::snprintf(cmd.m_szInstallRoot, sizeof cmd.m_szInstallRoot, "%s", root.c_str());
    cmd.ReadHeaderNames();
    cmd.OnInstall(platform);
  } catch (const CFileException& e) {
    std::fprintf(stderr, "orv_winbench: file error %d (os %ld) on %s\n", e.m_cause, e.m_lOsError,
                 e.m_strFileName.c_str());
    return 1;
  }
  if (!platform.finished) return Fail("no finishing message for", kit);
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
  ScopedFindHandle find(::FindFirstFileA((src + "\\*").c_str(), &found));
  if (!find.valid()) return Fail("cannot list", src);
  int rc = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    rc = CopyFileByChunks(src + "\\" + found.cFileName, dest + "\\" + found.cFileName, buffer);
  } while (rc == 0 && ::FindNextFileA(find.get(), &found));
  if (rc == 0) std::printf("%.3f\n", Now() - start);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "install" && argc == 4) return Install(argv[2], argv[3]);
  if (cmd == "copy" && argc == 5) return Copy(argv[2], argv[3], static_cast<unsigned>(std::atoi(argv[4])));
  std::fprintf(stderr, "usage: orv_winbench install KIT DRIVE | copy SRC DEST CHUNK\n");
  return 2;
}
