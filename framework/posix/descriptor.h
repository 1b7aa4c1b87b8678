// A descriptor that other code opened (with flags the file side does not
// use, as O_EXCL | O_NOFOLLOW relative to a folder descriptor), as a handle
// for CFile's constructor from a handle.
#pragma once

#include "framework/file_sys.h"

namespace fsys {

// The handle owns `fd` from here: fsys::Close closes it. Reads and writes
// go on from where the descriptor stands.
Handle AdoptDescriptor(int fd);

}  // namespace fsys
