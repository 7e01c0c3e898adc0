// The soldier's procedures for the actor list's ordered attacks and for a
// block asked by the hero's interactions.
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"

using namespace SandManVar;
using sandman::Soldier;

namespace {

// Answers the actor list's ordered attacks and the hero's block requests. An order or a block
// first picks an action word, and Apply then turns that word into a behaviour, a flag byte, an
// action and a sight on the target. Three ordered-attack flags tie the procedures together:
// starting an order raises one, the done test reads the other two, and the reset clears them all.
constexpr i32 kRestart = static_cast<i32>(0x80000000u);

struct Proc {
  MOD_ProcFrame frame;
  Soldier s;
  // The frame member must stay declared before s, because members are initialised in declaration
  // order and s finds its variables through the frame.
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
};

// Applies the word's behaviour and flag byte, then starts its action.
void Apply(const Soldier& s, i32 word, i32 flags, i32 action) {
  i32 applied = word;
  SandMan_fn_SetBehaviorForAction(s.o, &applied, word);
  s.SetInt(i_ActionFlags, flags);
  SandMan_fn_SetAction(s.o, action);
  SandMan_fn_SetSight(s.o, s.Obj(o_Target), 1.0f, 0);
}

}  // namespace

void SandMan_fn_IsOrderedAttackDone(OBJ_tdst_GameObject* actor, i32* out) {
  Proc p(actor);
  *out = 0;
  // An order that is over but has hit still answers 0; only over without a hit gives 1.
  if (p.s.v) *out = p.s.Int(b_OrderedAttackOver) && !p.s.Int(b_OrderedAttackHit) ? 1 : 0;
}

void SandMan_fn_ResetOrderedAttack(OBJ_tdst_GameObject* actor) {
  Proc p(actor);
  if (!p.s.v) return;
  p.s.SetInt(b_OrderedAttackOver, 0);
  p.s.SetInt(b_OrderedAttackHit, 0);
  p.s.SetInt(b_OrderedAttack, 0);
}

void SandMan_fn_ClearRetreatCount(OBJ_tdst_GameObject* actor) {
  Proc p(actor);
  if (p.s.v) p.s.SetInt(i_RetreatCount, 0);
}

void SandMan_fn_StartOrderedAttack(OBJ_tdst_GameObject* actor, i32 mask) {
  MOD_LogCall("SandMan_fn_StartOrderedAttack %u %d", plat::PtrToWord(actor), mask);
  Proc p(actor);
  const Soldier& s = p.s;
  if (!s.v) return;
  i32 word = -1;
  SandMan_fn_ChooseAttackAction(actor, &word, s.Int(i_Action), 0, mask);
  if (word == -1) {
    sandman::Report("AI Anim Error: Actor cannot be of any help for this defense");
    return;
  }
  // The word is split in two: 0x0200002C gives flags 0x02000000 and action 0x2C, which is 44.
  Apply(s, word, static_cast<i32>(static_cast<u32>(word) & 0xFF000000u), word & 0xFFFF);
  s.SetInt(b_OrderedAttack, 1);
}

void SandMan_fn_Block(OBJ_tdst_GameObject* actor) {
  MOD_LogCall("SandMan_fn_Block %u", plat::PtrToWord(actor));
  Proc p(actor);
  const Soldier& s = p.s;
  if (!s.v) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  s.SetInt(b_Blocked, 1);
  // The time is backdated by the delay: at time 10 with a delay of 2 it stores 8.
  s.SetFloat(f_BlockReadyTime, now - s.Float(f_BlockDelay));
  s.SetInt(i_EngageCount, s.Int(i_EngageCount) + 1);
  s.SetInt(i_RetreatCount, 0);
  s.SetFloat(f_BlockStartTime, now);
  SandMan_fn_RewindBlockTimer(actor);
  i32 word = -1;
  SandMan_fn_GetBlockAction(actor, &word);
  if (word == -1) sandman::Report("AI Error: Unable To Block");
  if (!s.Obj(o_Target)) sandman::Report("AI Error: No Target Available To Block. Why?");
  if (word == -1) return;
  i32 directional = word;
  SandMan_fn_GetBlockDirAction(actor, &directional, s.Int(i_HurtDirection));
  // The behaviour follows the plain block word, while the action comes from the directional one,
  // with the top bit added: 0x2C becomes 0x8000002C.
  Apply(s, word, 0x4000000, (directional & 0xFFFF) | kRestart);
}
