// The host half of the install benchmark (bench/run.sh drives it):
//   orv_bench make DIR COUNT SIZE   COUNT files of SIZE bytes, f0000, f0001, ...
//   orv_bench pack ARCHIVE DIR      the files of DIR, by name, into a package archive
//   orv_bench install KIT DRIVE     the installer's own install command over
//                                   the archives in KIT, into DRIVE as C:
//   orv_bench floor ARCHIVE DEST    the entries of ARCHIVE into DEST with the
//                                   system calls that an install of them
//                                   cannot shed and nothing else
//   orv_bench spans ARCHIVE DEST 64k|cfr
//                                   the entries' spans of ARCHIVE into DEST,
//                                   the archive opened once, in 64 KiB
//                                   read/write requests or by copy_file_range:
//                                   the least that a copy of these bytes,
//                                   at their offsets, costs
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// The system work that the install of one entry cannot shed, without the
// file layer: the archive reopened (exclusive, size asked), its name and
// span fields read, the output created exclusive, the bytes moved in 64 KiB
// requests, both closed. Outputs go flat into DEST.
int Floor(const std::string& archive, const std::string& dest) {
  ::mkdir(dest.c_str(), 0777);
  std::vector<char> block(1 << 16);
  auto readAt = [&](int fd, long pos, unsigned size) {
    ssize_t n = ::pread(fd, block.data(), size, pos);
    if (n < 0) Die("cannot read " + archive);
    return static_cast<std::size_t>(n);
  };
  int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die("cannot open " + archive);
  readAt(fd, ads::kCountPos, 4);
  std::int32_t count = ads::DecodeInt(reinterpret_cast<unsigned char*>(block.data()));
  ::close(fd);
  for (std::int32_t i = 0; i < count; ++i) {
    fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) Die("cannot open " + archive);
    readAt(fd, ads::kNameTablePos + ads::kStringFieldSize * i, 4096);
    std::string out = dest + "/" + std::string(block.data(), strnlen(block.data(), ads::kStringFieldSize));
    int ofd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (ofd < 0 || ::flock(ofd, LOCK_EX | LOCK_NB) != 0) Die("cannot create " + out);
    readAt(fd, ads::kOffsetTablePos + 4L * i, 4096);
    const auto* span = reinterpret_cast<unsigned char*>(block.data());
    long pos = ads::DecodeInt(span), end = ads::DecodeInt(span + 4);
    for (long at = 0; pos < end;) {
      std::size_t n = readAt(fd, pos, static_cast<unsigned>(std::min<long>(end - pos, 1 << 16)));
      if (n == 0) Die("short archive " + archive);
      if (::pwrite(ofd, block.data(), n, at) != static_cast<ssize_t>(n)) Die("cannot write " + out);
      pos += static_cast<long>(n), at += static_cast<long>(n);
    }
    ::close(fd);
    if (::close(ofd) != 0) Die("cannot close " + out);
  }
  return 0;
}

// An entry's bytes start where the archive puts them, not on a page of
// their own: this copy starts from the same offsets, without any of the
// install's constraints (one open of the archive, no locks, one table read).
int Spans(const std::string& archive, const std::string& dest, bool inKernel) {
  ::mkdir(dest.c_str(), 0777);
  int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die("cannot open " + archive);
  std::vector<char> tables(static_cast<std::size_t>(ads::DataStart(ads::kMaxEntries))), block(1 << 16);
  if (::pread(fd, tables.data(), tables.size(), 0) < ads::kNameTablePos) Die("cannot read " + archive);
  const auto* bytes = reinterpret_cast<const unsigned char*>(tables.data());
  const std::int32_t count = ads::DecodeInt(bytes + ads::kCountPos);
  for (std::int32_t i = 0; i < count; ++i) {
    const char* name = tables.data() + ads::kNameTablePos + ads::kStringFieldSize * i;
    off_t pos = ads::DecodeInt(bytes + ads::kOffsetTablePos + 4 * i);
    const off_t end = ads::DecodeInt(bytes + ads::kOffsetTablePos + 4 * i + 4);
    const std::string out = dest + "/" + std::string(name, strnlen(name, ads::kStringFieldSize));
    int ofd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (ofd < 0) Die("cannot create " + out);
    while (pos < end) {
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - pos, 1 << 16));
      ssize_t n;
      if (inKernel) {
        n = ::copy_file_range(fd, &pos, ofd, nullptr, static_cast<std::size_t>(end - pos), 0);
        if (n <= 0) Die("cannot copy into " + out);
        continue;
      }
      n = ::pread(fd, block.data(), want, pos);
      if (n <= 0) Die("cannot read " + archive);
      WriteAll(ofd, block.data(), static_cast<std::size_t>(n), out);
      pos += n;
    }
    if (::close(ofd) != 0) Die("cannot close " + out);
  }
  ::close(fd);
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
  cmd.m_bRegister = false;  // the kit's archives alone: no uninstaller beside them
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
  if (cmd == "floor" && argc == 4) return Floor(argv[2], argv[3]);
  if (cmd == "spans" && argc == 5) return Spans(argv[2], argv[3], std::string(argv[4]) == "cfr");
  std::fprintf(stderr,
               "usage: orv_bench make DIR COUNT SIZE | pack ARCHIVE DIR | install KIT DRIVE"
               " | floor ARCHIVE DEST | spans ARCHIVE DEST 64k|cfr\n");
  return 2;
}
