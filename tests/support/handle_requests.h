// The codes that a request the handle cannot serve gets, the same on both
// file sides: access denied (5) for a write to a file opened for reading or
// a read of one opened for writing; ERROR_INVALID_HANDLE (6), a missing file
// to the class library, once the file is closed.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "framework/file.h"
#include "tests/support/failure.h"

// `inPath` holds a few bytes; `outPath` may be made.
inline void ExpectRequestsTheHandleCannotServeGetTheirCodes(const char* inPath, const char* outPath) {
  CFile in(inPath, CFile::modeRead);
  CFile out(outPath, CFile::modeCreate | CFile::modeWrite);
  char buf[4];
  auto expect = [](const char* what, const std::function<void()>& request, long osError, int cause) {
    SCOPED_TRACE(what);
    CFileException e = FileFailureOf(request);
    EXPECT_EQ(e.m_lOsError, osError);
    EXPECT_EQ(e.m_cause, cause);
  };
  expect("write to a file opened for reading", [&] { in.Write("x", 1); }, 5, CFileException::accessDenied);
  expect("read of a file opened for writing", [&] { out.Read(buf, 1); }, 5, CFileException::accessDenied);
  in.Close();
  out.Close();
  expect("read of a closed file", [&] { in.Read(buf, 1); }, 6, CFileException::fileNotFound);
  expect("write to a closed file", [&] { out.Write("x", 1); }, 6, CFileException::fileNotFound);
  expect("seek of a closed file", [&] { in.Seek(0, CFile::begin); }, 6, CFileException::fileNotFound);
}
