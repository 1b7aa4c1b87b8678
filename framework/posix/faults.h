// Fault injection for the POSIX file side, used by tests: the n-th file
// operation (of one kind, or of any kind) fails with a chosen errno, or, for
// reads and writes, transfers fewer bytes than asked; or, as a disk that
// stops working, that operation and every later one. Remove counts each
// removal of a file, link or folder.
#pragma once

namespace faults {

enum class Op { Open, Seek, Read, Write, Close, Remove, Any };

// Fails the `nth` (1-based, counted from now) operation of kind `op` with
// `err`; err 0 makes a read or write transfer `shortCount` bytes instead.
void Inject(Op op, int nth, int err, unsigned shortCount = 0);
// The same for the `nth` and every later operation of kind `op`, so that
// what runs after the first failure (a close, a flush at destruction, a
// walk's way out) meets a failing disk too.
void InjectFrom(Op op, int nth, int err, unsigned shortCount = 0);
void Clear();
// Operations of kind `op` since the last Clear().
int Count(Op op);
// Whether the injected fault has fired, and how many operations it failed.
bool Fired();
int Failures();
// The kind of the first operation that failed (Any while none has).
Op FirstFailed();

// Called by the file side before each operation: true when this one fails.
struct Hit {
  bool fail = false;
  int err = 0;
  bool shortTransfer = false;
  unsigned shortCount = 0;
};
Hit Check(Op op);

}  // namespace faults
