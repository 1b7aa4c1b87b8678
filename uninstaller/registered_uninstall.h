// The uninstall the system's list of programs starts through the product's
// entry (/ENTRY="name"): the folder the entry names, checked before anything
// goes, then the other targets, then the entry. Asks first and tells how it
// ended, unless quiet.
#pragma once

#include <vector>

#include "framework/cstring.h"
#include "uninstaller/command_line.h"

namespace registered {

enum class Icon { Information, Stop };

// What the run needs from the machine besides the run time and the
// registry: the user, and the folders never to remove.
class Host {
 public:
  virtual ~Host() = default;
  // Yes/No; true for Yes.
  virtual bool Ask(const CString& question) = 0;
  virtual void Tell(const CString& message, Icon icon) = 0;
  // The Windows folder, the Program Files folders, the profiles: absolute.
  virtual std::vector<CString> SystemFolders() = 0;
  // For the log: each message's text, told or (quiet) not, under its tag
  // ("question", "message", "error"), and each step ("removed", "entry").
  virtual void Note(const char* /*tag*/, const CString& /*text*/) {}
  // Just before the first target goes, the folder checked and agreed to.
  virtual void BeforeRemoval(const CString& /*folder*/) {}
};

enum class Outcome {
  Done,      // everything gone, the entry too
  Declined,  // the user said No: nothing removed
  Refused,   // the entry is not ours or not usable: nothing removed
  Failed,    // stopped part way: what is left is named, the entry stays
};

// `*denied` (when given) tells whether a Failed run was refused access.
Outcome Uninstall(const cmdline::Options& options, Host& host, bool* denied = nullptr);


// The texts, for the tests.
CString Question();
CString DoneMessage();

}  // namespace registered
