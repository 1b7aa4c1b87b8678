#include "framework/switches.h"

#include <cstring>

#include "framework/cp932.h"

Switch SplitSwitch(const char* argument) {
  Switch s;
  const char* p = argument ? argument : "";
  if (*p != '/' && *p != '-') return s;
  s.isSwitch = true;
  ++p;
  const char* eq = std::strchr(p, '=');  // "=" is never a trail byte
  std::string name(p, eq ? static_cast<std::size_t>(eq - p) : std::strlen(p));
  // By characters: a trail byte in a..z is not a letter.
  for (std::size_t i = 0; i < name.size(); i += cp932::CharLength(name.c_str() + i))
    if (cp932::CharLength(name.c_str() + i) == 1 && name[i] >= 'a' && name[i] <= 'z') name[i] = name[i] - 'a' + 'A';
  s.name = name;
  if (eq) {
    s.hasValue = true;
    s.value = eq + 1;
  }
  return s;
}
