#include "models/level/gp13_puzzle/gp13_refs.h"

#include "models/level/timed_queue/timed_queue.h"

namespace gp13 {

const Refs& TheRefs() {
  static Refs r;
  static MOD_tdst_ProcStamp stamp;
  if (stamp.MustResolve()) {
    r.intro = MOD_ResolveFunction(0x700001ebu);
    r.solved = MOD_ResolveFunction(0x700001fdu);
    r.beams = MOD_ResolveFunction(0x700001feu);
    r.moveTrack = MOD_ResolveFunction(0x7000020cu);
    r.guideAnim = MOD_ResolveFunction(0x70000439u);
    r.skip = MOD_ResolveFunction(0x70000509u);
    r.hints = MOD_ResolveFunction(0x70005013u);
    r.hero = MOD_ResolveObject(0xcc000431u);
    r.vcr = MOD_ResolveObject(0x0a000411u);
    r.camera = MOD_ResolveObject(0xcc000403u);
    r.queue = MOD_ResolveObject(TIMEDQUEUE_C_ManagerKey);
    r.beamGraphic = MOD_ResolveObject(0x32002e5du);
    const u32 hosts[8] = {0x87005394u, 0x87005396u, 0x87005398u, 0x870098edu,
                          0x8700538eu, 0x87005390u, 0x870098ebu, 0x870053a2u};
    for (i32 i = 0; i < 8; ++i) r.hosts[i] = MOD_ResolveObject(hosts[i]);
  }
  return r;
}

}  // namespace gp13
