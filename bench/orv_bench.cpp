// The host half of the install benchmark (bench/run.sh drives it):
//   orv_bench make DIR COUNT SIZE   COUNT files of SIZE bytes, f0000, f0001, ...
//   orv_bench pack ARCHIVE DIR      the files of DIR, by name, into a package archive
//   orv_bench install KIT DRIVE     the installer's own install command over
//                                   the archives in KIT, into DRIVE as C:
//   orv_bench copy SRC DEST CHUNK   the files of SRC into DEST by plain read and
//                                   write requests of CHUNK bytes: what any
//                                   copy through a user buffer costs at least
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/format.h"
#include "archive/reader.h"
#include "archive/writer.h"
#include "bench/no_ui_platform.h"
#include "framework/posix/path_map.h"
#include "installer/install_command.h"
#include "installer/layout.h"

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "orv_bench: %s\n", what.c_str());
  std::exit(1);
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) Die("cannot write " + path + ": " + std::strerror(errno));
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

int Make(const std::string& dir, long count, long size) {
  ::mkdir(dir.c_str(), 0777);
  std::vector<char> block(1 << 16);
  std::uint32_t x = 0x9E3779B9u;
  for (long i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%04ld", i);
    std::string path = dir + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) Die("cannot create " + path);
    for (long left = size; left > 0;) {
      for (std::size_t k = 0; k < block.size(); k += 4) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        std::memcpy(&block[k], &x, 4);
      }
      std::size_t n = static_cast<std::size_t>(std::min<long>(left, static_cast<long>(block.size())));
      WriteAll(fd, block.data(), n, path);
      left -= static_cast<long>(n);
    }
    ::close(fd);
  }
  return 0;
}

int Pack(const std::string& archive, const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) Die("cannot list " + dir);
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  ::closedir(d);
  std::sort(names.begin(), names.end());
  std::vector<ads::EntryInfo> infos;
  for (const std::string& n : names) {
    struct stat st;
    if (::stat((dir + "/" + n).c_str(), &st) != 0) Die("cannot stat " + n);
    infos.push_back({n, static_cast<std::uint32_t>(st.st_size)});
  }
  std::string tables = ads::EncodeTables({"Orvenna Bench", "payload", "f0000"}, infos);
  int out = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) Die("cannot create " + archive);
  WriteAll(out, tables.data(), tables.size(), archive);
  std::vector<char> block(1 << 16);
  for (const std::string& n : names) {
    int in = ::open((dir + "/" + n).c_str(), O_RDONLY);
    if (in < 0) Die("cannot open " + n);
    ssize_t got;
    while ((got = ::read(in, block.data(), block.size())) > 0)
      WriteAll(out, block.data(), static_cast<std::size_t>(got), archive);
    ::close(in);
  }
  if (::close(out) != 0) Die("cannot close " + archive);
  return 0;
}

int Copy(const std::string& src, const std::string& dest, long chunk) {
  ::mkdir(dest.c_str(), 0777);
  std::vector<char> block(static_cast<std::size_t>(chunk));
  DIR* d = ::opendir(src.c_str());
  if (!d) Die("cannot list " + src);
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string from = src + "/" + e->d_name, to = dest + "/" + e->d_name;
    int in = ::open(from.c_str(), O_RDONLY);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0) Die("cannot open " + from + " or " + to);
    ssize_t got;
    while ((got = ::read(in, block.data(), block.size())) > 0)
      WriteAll(out, block.data(), static_cast<std::size_t>(got), to);
    if (got < 0) Die("cannot read " + from);
    ::close(in);
    if (::close(out) != 0) Die("cannot close " + to);
  }
  ::closedir(d);
  return 0;
}

// Folders made as CreateDirectoryA makes them.
class NullPlatform : public NoUiPlatform {
 public:
  void CreateFolder(const char* path) override {
    std::string native;
    if (pathmap::ToPosix(path, &native)) ::mkdir(native.c_str(), 0777);
  }
};

// KIT holds dataa.ads and datab.ads, as the installer's own folder (drive
// E:); DRIVE is an empty folder that becomes drive C:. The install goes to
// C:\Program Files\<folder name>, the data to C:\ProgramData.
int Install(const std::string& kit, const std::string& drive) {
  pathmap::SetDriveRoot('E', kit);
  pathmap::SetDriveRoot('C', drive);
  ::mkdir((drive + "/Program Files").c_str(), 0777);
  ::mkdir((drive + "/ProgramData").c_str(), 0777);
  InstallCommand cmd;
  NullPlatform platform;
  try {
    ComputeInstallLayout(cmd, "E:\\pellisor.exe", 6, "C:\\ProgramData");
    cmd.ReadHeaderNames();  // as the dialog does when it opens
    cmd.OnInstall(platform);
  } catch (const CFileException& e) {
    Die("file error " + std::to_string(e.m_cause) + " (os " + std::to_string(e.m_lOsError) + ") on " +
        e.m_strFileName.str());
  }
  if (!platform.finished) Die("no finishing message");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "make" && argc == 5) return Make(argv[2], std::atol(argv[3]), std::atol(argv[4]));
  if (cmd == "pack" && argc == 4) return Pack(argv[2], argv[3]);
  if (cmd == "install" && argc == 4) return Install(argv[2], argv[3]);
  if (cmd == "copy" && argc == 5) return Copy(argv[2], argv[3], std::atol(argv[4]));
  std::fprintf(stderr,
               "usage: orv_bench make DIR COUNT SIZE | pack ARCHIVE DIR | install KIT DRIVE"
               " | copy SRC DEST CHUNK\n");
  return 2;
}
