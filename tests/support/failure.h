// The CFileException that `f` throws; a test failure when it throws none.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "framework/exception.h"

inline CFileException FileFailureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CFileException& e) {
    return e;
  }
  ADD_FAILURE() << "no CFileException";
  return CFileException();
}
