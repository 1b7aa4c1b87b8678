// A scratch folder path under the system's temp folder, apart for each run
// of a test program and, where asked, for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/win32/win32.h"

// `prefix`, the process id and, with `perTest`, "_" and the running test's name.
inline std::string TestTempFolder(const char* prefix, bool perTest = true) {
  char tmp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, tmp);
  std::string dir = std::string(tmp) + prefix + std::to_string(::GetCurrentProcessId());
  if (perTest) dir += std::string("_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return dir;
}
