// The desktop shortcut writer: one shortcut file through the platform's
// shell-link object. Shows nothing, never throws, keeps no state.
#pragma once

// Writes the shortcut `linkPath` (code page 932, with its ".lnk") to
// `targetPath`; `args`, `description` and `workDir` may be null (left unset).
// An existing file of that name is replaced. True exactly when it was saved.
bool CreateShellLink(const char* linkPath, const char* targetPath, const char* args, const char* description,
                     const char* workDir);
