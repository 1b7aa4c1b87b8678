// The operating system's side of CFile: one implementation per platform
// (win32/file_sys.cpp, posix/file_sys.cpp), chosen by the build. Each call
// returns false with the Windows error code in *err on failure (the POSIX
// side maps errno to the code that Windows gives for the same case).
#pragma once

#include <cstdint>

#include "framework/cstring.h"

namespace fsys {

using Handle = std::intptr_t;
constexpr Handle kInvalidHandle = -1;

// Append: an existing file written on from its end (a log), else a new one;
// only a plain file of one name, never through a link.
enum class Access { Read, CreateWrite, Append };

// *size: the file's size when the side learns it while opening, else -1.
bool Open(const char* path, Access access, Handle* h, std::int64_t* size, long* err);
bool Read(Handle h, void* buffer, unsigned count, unsigned* got, long* err);
bool Write(Handle h, const void* buffer, unsigned count, unsigned* written, long* err);
bool Seek(Handle h, std::int64_t offset, unsigned from, std::int64_t* pos, long* err);
bool Size(Handle h, std::int64_t* size, long* err);
bool Close(Handle h, long* err);

// The full path that a file opened under `path` is reported by.
CString FullPath(const char* path);

}  // namespace fsys
