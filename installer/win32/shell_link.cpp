// Placeholder until the shortcut writer lands.
#include "installer/shell_link.h"

bool CreateShellLink(const char*, const char*, const char*, const char*, const char*) { return false; }
