// What the fault sweeps share: how the n-th file operation fails, once or
// from there on, and the rule that a fault that fired comes out as an error.
#pragma once

#include <cerrno>
#include <ostream>

#include "framework/exception.h"
#include "framework/posix/faults.h"

// How a sweep fails the n-th operation of one kind: with an error of its
// own, or (reads and writes) by transferring a few bytes of what was asked.
struct SweepKind {
  const char* what;
  faults::Op op;
  int err;  // 0: a short transfer
  int cause;
};

inline void PrintTo(const SweepKind& k, std::ostream* os) { *os << k.what; }

inline const SweepKind kSweepKinds[] = {
    {"OpenShared", faults::Op::Open, EWOULDBLOCK, CFileException::sharingViolation},
    {"OpenDenied", faults::Op::Open, EACCES, CFileException::accessDenied},
    {"Seek", faults::Op::Seek, EINVAL, CFileException::badSeek},
    {"Read", faults::Op::Read, EIO, CFileException::hardIO},
    {"ShortRead", faults::Op::Read, 0, CFileException::endOfFile},
    {"Write", faults::Op::Write, ENOSPC, CFileException::diskFull},
    {"ShortWrite", faults::Op::Write, 0, CFileException::diskFull},
    {"Close", faults::Op::Close, EIO, CFileException::hardIO},
    {"AnyOperation", faults::Op::Any, EIO, CFileException::hardIO},
};

// The sweeps' rule: a fault that fired must come out as an error. Only a
// short read may pass unseen, where the copy loop reads on (a read returns
// what there is and the loop asks again); every other failure, the close of
// a file that was only read included, is an error of the file layer.
inline bool MayPassUnseen(const SweepKind& k) { return k.op == faults::Op::Read && k.err == 0; }

// Once: the n-th operation fails. Onward: the n-th and every later one, a
// disk that stops working, under which the clean-up after the first failure
// (the closes and flushes as the exception leaves, a walk's way out) runs.
enum class SweepMode { Once, Onward };
inline const SweepMode kSweepModes[] = {SweepMode::Once, SweepMode::Onward};
inline const char* NameOf(SweepMode m) { return m == SweepMode::Once ? "once" : "onward"; }
inline void InjectFor(SweepMode m, faults::Op op, int n, int err, unsigned shortCount = 0) {
  if (m == SweepMode::Once) faults::Inject(op, n, err, shortCount);
  else faults::InjectFrom(op, n, err, shortCount);
}
