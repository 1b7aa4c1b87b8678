/*
 * Expands the shared string list into a constant table and finds texts in it by id.
 */
#include "framework/exception.h"
#include "framework/res/framework_strings.h"

namespace {
struct StringEntry {
  unsigned id;
  const char* text;
};
#define ORV_STRING_ENTRY(id, text) {id, text},
const StringEntry kStrings[] = {ORV_FRAMEWORK_STRINGS(ORV_STRING_ENTRY)};
#undef ORV_STRING_ENTRY
}  // namespace

CString LoadFrameworkString(unsigned id) {
  // A linear search: the first entry with the id wins.
  for (const StringEntry& e : kStrings)
    if (e.id == id) return CString(e.text);
  // An unknown id gives an empty string.
  return CString();
}
