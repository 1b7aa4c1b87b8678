// Whether the process runs with an administrator's rights: an access
// refused without them is the want of elevation (exit code 6).
#pragma once

bool IsAdministrator();
