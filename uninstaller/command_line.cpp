#include "uninstaller/command_line.h"

#include <string>

#include "framework/uninstall_entry.h"

namespace cmdline {

namespace {

bool SameAscii(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

bool SetEntry(Options* o, const std::string& value) {
  if (value.empty() || !o->entry.IsEmpty()) return false;
  o->entry = value;
  o->registered = true;
  return true;
}

bool SetQuiet(Options* o, const std::string&) {
  if (o->quiet) return false;
  o->quiet = true;
  return true;
}

// A decimal handle value, nothing else.
bool SetWaitFor(Options* o, const std::string& value) {
  if (value.empty() || value.size() > 10 || o->waitFor) return false;
  unsigned long long n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n == 0 || n > 0xFFFFFFFFull) return false;
  o->waitFor = static_cast<unsigned long>(n);
  return true;
}

struct Switch {
  const char* name;
  bool takesValue;
  bool (*apply)(Options*, const std::string& value);
};

const Switch kSwitches[] = {
    {entry::kEntrySwitch, true, SetEntry},
    {entry::kQuietSwitch, false, SetQuiet},
    {kWaitSwitch, true, SetWaitFor},
};

bool Apply(const std::string& arg, Options* o) {
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return false;
  const std::string body = arg.substr(1);
  const std::string::size_type eq = body.find('=');
  const std::string name = body.substr(0, eq);
  for (const Switch& s : kSwitches) {
    if (!SameAscii(name, s.name)) continue;
    if (s.takesValue != (eq != std::string::npos)) return false;
    return s.apply(o, eq == std::string::npos ? std::string() : body.substr(eq + 1));
  }
  return false;
}

}  // namespace

Result Parse(const std::vector<CString>& args) {
  Result r;
  for (const CString& a : args) {
    if (!Apply(a.str(), &r.options)) {
      r.bad = a;
      r.options = Options();
      return r;
    }
  }
  // /S and the wait belong to a registered run: alone they would make the
  // window's run silent, which it never is.
  if (!r.options.registered && (r.options.quiet || r.options.waitFor)) {
    r.bad = args.front();
    r.options = Options();
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace cmdline
