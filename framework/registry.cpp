#include "framework/registry.h"

namespace registry {

namespace {
// Value names are ASCII; the registry compares them without case.
bool SameName(const char* a, const char* b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (; *a && *b; ++a, ++b)
    if (lower(static_cast<unsigned char>(*a)) != lower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}
}  // namespace

const Value* Find(const std::vector<Value>& values, const char* name) {
  for (const Value& v : values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

}  // namespace registry
