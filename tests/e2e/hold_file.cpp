// hold_file PATH: opens PATH without sharing, as a program that uses the
// file would, prints "held" and keeps it open until it is ended.
#include <cstdio>

#include "framework/win32/win32.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HANDLE h = ::CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::printf("error %lu\n", ::GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  ::Sleep(INFINITE);
  return 0;
}
