// Prints Module1::GetOSVersion() for tests/win/os_version_matrix.sh. This
// program carries no manifest, like the uninstaller's own declaration of no
// supported systems.
#include <cstdio>

#include "uninstaller/module1.h"

int main() {
  std::printf("%s\n", Module1::GetOSVersion().c_str());
  return 0;
}
