/*
 * Holds one fault plan for the process: Inject and InjectFrom arm it, and Check counts each
 * operation, then decides from the plan whether that one fails. Fired, Failures and FirstFailed
 * read what Check recorded. There is no locking around the shared plan.
 */
#include "framework/posix/faults.h"

namespace faults {
namespace {
struct Plan {
  bool armed = false;
  bool onward = false;  // every operation from the nth on
  Op op = Op::Any;
  int nth = 0;
  int err = 0;
  unsigned shortCount = 0;
  int seen = 0;
  int failures = 0;
  Op first = Op::Any;
  int counts[static_cast<int>(Op::Any) + 1] = {};
};
Plan& P() {
  static Plan plan;
  return plan;
}

void Arm(Op op, int nth, int err, unsigned shortCount, bool onward) {
  Plan& p = P();
  p.armed = true;
  p.onward = onward;
  p.op = op;
  p.nth = nth;
  p.err = err;
  p.shortCount = shortCount;
  // Arming restarts the search for the nth operation but leaves counts alone, so Count still runs
  // from the last Clear.
  p.seen = 0;
  p.failures = 0;
  p.first = Op::Any;
}
}  // namespace

void Inject(Op op, int nth, int err, unsigned shortCount) { Arm(op, nth, err, shortCount, false); }
void InjectFrom(Op op, int nth, int err, unsigned shortCount) { Arm(op, nth, err, shortCount, true); }

void Clear() { P() = Plan(); }

int Count(Op op) {
  const Plan& p = P();
  if (op != Op::Any) return p.counts[static_cast<int>(op)];
  int total = 0;
  for (int i = 0; i < static_cast<int>(Op::Any); ++i) total += p.counts[i];
  return total;
}

bool Fired() { return P().failures > 0; }
int Failures() { return P().failures; }
Op FirstFailed() { return P().first; }

Hit Check(Op op) {
  Plan& p = P();
  ++p.counts[static_cast<int>(op)];
  Hit hit;
  if (!p.armed || (p.op != Op::Any && p.op != op)) return hit;
  // A one-shot plan is spent after its first failure; an onward plan goes on, as seen stays at or
  // above nth.
  if (p.failures > 0 && !p.onward) return hit;
  // With nth 3, two matching operations pass with seen at 1 and 2, and the third fails.
  if (++p.seen < p.nth) return hit;
  if (++p.failures == 1) p.first = op;
  hit.fail = true;
  hit.err = p.err;
  hit.shortTransfer = p.err == 0;
  hit.shortCount = p.shortCount;
  return hit;
}

}  // namespace faults
