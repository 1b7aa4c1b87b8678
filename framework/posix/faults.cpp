#include "framework/posix/faults.h"

namespace faults {
namespace {
struct Plan {
  bool armed = false;
  bool fired = false;
  Op op = Op::Any;
  int nth = 0;
  int err = 0;
  unsigned shortCount = 0;
  int seen = 0;
  int counts[static_cast<int>(Op::Any) + 1] = {};
};
Plan& P() {
  static Plan plan;
  return plan;
}
}  // namespace

void Inject(Op op, int nth, int err, unsigned shortCount) {
  Plan& p = P();
  p.armed = true;
  p.fired = false;
  p.op = op;
  p.nth = nth;
  p.err = err;
  p.shortCount = shortCount;
  p.seen = 0;
}

void Clear() { P() = Plan(); }

int Count(Op op) {
  const Plan& p = P();
  if (op != Op::Any) return p.counts[static_cast<int>(op)];
  int total = 0;
  for (int i = 0; i < static_cast<int>(Op::Any); ++i) total += p.counts[i];
  return total;
}

bool Fired() { return P().fired; }

Hit Check(Op op) {
  Plan& p = P();
  ++p.counts[static_cast<int>(op)];
  Hit hit;
  if (!p.armed || p.fired || (p.op != Op::Any && p.op != op)) return hit;
  if (++p.seen != p.nth) return hit;
  p.fired = true;
  hit.fail = true;
  hit.err = p.err;
  hit.shortTransfer = p.err == 0;
  hit.shortCount = p.shortCount;
  return hit;
}

}  // namespace faults
