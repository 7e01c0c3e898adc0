// The lizard's behaviours: idling, climbing toward the hero, jumping between
// nodes, biting, falling, lying on the ground and getting up, being
// retrieved, vanishing and destruction.
#include <cmath>
#include <cstdlib>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_komodo/sand_komodo_internal.h"

using namespace komodo;

namespace {

// Both the registry and the actor list file the lizard under this kind, so joining in Fall and
// leaving in LeaveEnemies have to pass the same value.
constexpr i32 kEnemy = 1;
// Bite compares the angle between the two sights with these: it bites ahead up to 45 degrees, to a
// side up to 135, and turns beyond that.
constexpr float kHalfPi = 1.570796f, kQuarterPi = 0.785398f, kThreeQuarterPi = 2.356194f;
constexpr float kBiteReach = 3.5f;
// Room of the shortest-path list: more than the nodes of any column area.
constexpr u32 kPathRoom = 32;

float Now() { return AI_EvalFunc_TIMEGet_C(); }

// A locked action (item flag 1) still playing.
bool Locked(OBJ_tdst_GameObject* o) {
  return AI_EvalFunc_ACTTestItemFlags_C(o, 1) && !AI_EvalFunc_ACTIsActionFinished_C(o);
}

bool Reachable(const Lizard& l) {
  i32 out = 0;
  SandKomodo_fn_IsHeroReachable(l.o, &out);
  return out != 0;
}

// The node after its own on the shortest network path to the node, or 0.
OBJ_tdst_GameObject* NextNodeToward(const Lizard& l, OBJ_tdst_GameObject* goal) {
  // The first word tells the path call how many entries fit, which is why the array is one longer
  // than the room and the nodes start at index 1.
  u32 path[1 + kPathRoom] = {kPathRoom};
  const i32 n = AI_EvalFunc_TABNetworkFindPath_C(l.o, l.Network(), reinterpret_cast<u8*>(path), l.Node(), goal);
  // The list runs from the goal back to its own node.
  if (n < 2 || static_cast<u32>(n) > kPathRoom || MOD_Object(path[n]) != l.Node()) return nullptr;
  // With n = 3, path[1] is the goal, path[2] the step between and path[3] its own node, so path[2]
  // is returned. A list of one node leaves no step to take and was refused above.
  return MOD_Object(path[n - 1]);
}

void SendGone(const Lizard& l) {
  OBJ_tdst_GameObject* spawner = l.v->o_Spawner.Get();
  if (!spawner) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = l.o;
  m.i_Id = 2;
  m.i_Type = 525;
  AI_EvalFunc_MSGSend_C(spawner, &m);
}

// Undoes the two additions Fall makes at landing; OnGround calls it before the respawn and Vanish
// before the lizard is put away.
void LeaveEnemies(const Lizard& l) {
  Actor_Manager_RemoveActor(MOD_Object(References().registry), kEnemy, l.o);
  ActorList_RemoveActor(MOD_Object(References().actorList), kEnemy, l.o);
}

// Hidden and out of play.
void PutAway(const Lizard& l) {
  AI_EvalFunc_OBJHide_C(l.o, 1);
  AI_EvalFunc_COLSetZDEActivation_C(l.o, 0, -1);
  AI_EvalFunc_COLSetCobFlags_C(l.o, 0, -1);
  AI_EvalFunc_DYNSetFlags_C(l.o, 0, 0x4);
  // DestroyLater counts its 16 time units from this stamp, so the hidden object outlives its
  // disappearance by that long.
  l.v->f_StateTime = Now();
}

}  // namespace

int SandKomodo_Nothing() { return MOD_C_Done; }

// A pending hurt, a locked action and a reachable hero each end the pass before any idling.
// Otherwise i_State 1 rests and 2 climbs toward f_IdleTargetHeight, and once f_IdleDuration has
// passed since f_IdleStart a random choice sets the next rest, turn or climb.
int SandKomodo_bhv_Idle() {
  References();
  const Lizard l = Current();
  if (!l) return MOD_C_Done;
  SandKomodo_tdst_Vars* v = l.v;
  // On true the lizard is already falling, so going on would replace the fall's action with an
  // idle one.
  if (TakeHurt(l)) return MOD_Return();
  // Runs ahead of the lock test so that solidity is still updated while a locked action plays.
  SandKomodo_fn_UpdateSolidity(l.o);
  if (Locked(l.o)) return MOD_C_Done;
  if (Reachable(l)) {
    v->i_State = 2;
    return MOD_SwitchCurrentTrack(FunctionOf(SANDKOMODO_C_KeyClimbToHero));
  }
  if (AI_EvalFunc_TIMEElapsed_C(v->f_IdleStart, v->f_IdleDuration)) {
    // 1 plays the special idle and 2 turns around; 3 and above share the last branch, the climb to
    // a random height.
    const i32 choice = AI_EvalFunc_MATHRandInt_C(1, 4);
    v->f_IdleStart = Now();
    if (choice == 1) {
      AI_EvalFunc_ACTSetAction_C(l.o, v->i_ActionSpecialIdle);
      v->f_IdleTargetHeight = v->v_Position.z;
      v->i_State = 1;
      // The wait equals the length of the action just started, so the next choice does not cut it
      // short.
      v->f_IdleDuration = AI_EvalFunc_ACTGetItemDuration_C(l.o, v->i_ActionSpecialIdle, 0);
    } else if (choice == 2) {
      v->i_Facing = -v->i_Facing;
      AI_EvalFunc_ACTSetActionWithTransition_C(l.o, Restart(v->i_ActionIdle), static_cast<u16>(v->i_ActionTurn), 80,
                                               6);
      v->f_IdleTargetHeight = v->v_Position.z;
      v->i_State = 1;
      v->f_IdleDuration = AI_EvalFunc_MATHRandFloat_C(1.0f, 2.0f);
    } else {
      v->f_IdleTargetHeight = AI_EvalFunc_MATHRandFloat_C(v->f_ClimbMin, v->f_ClimbMax);
      v->i_State = 2;
      v->f_IdleDuration = AI_EvalFunc_MATHRandFloat_C(2.0f, 5.0f);
    }
  }
  if (v->i_State == 2) {
    const float d = v->f_IdleTargetHeight - v->v_Position.z;
    // The comparison is exact, with no tolerance. At height 4.0 with a target of 6.5, d is 2.5 and
    // side is 1: a lizard facing 1 climbs, one facing -1 turns first and climbs on a later pass.
    if (std::fabs(d) > 0.0f) {
      const i32 side = static_cast<i32>(AI_EvalFunc_MATHSign_C(d));
      if (side == v->i_Facing) {
        AI_EvalFunc_ACTSetAction_C(l.o, v->i_ActionClimb);
      } else {
        v->i_Facing = side;
        AI_EvalFunc_ACTSetAction_C(l.o, Restart(v->i_ActionTurn));
      }
    } else if (d == 0.0f) {
      AI_EvalFunc_ACTSetAction_C(l.o, v->i_ActionIdle);
      v->i_State = 1;
    }
  }
  return MOD_C_Done;
}

// The tests run by priority: hurt, lock, a jump to another node, giving up on an unreachable hero,
// turning to his side, biting, and climbing when nothing else applied.
int SandKomodo_bhv_ClimbToHero() {
  References();
  const Lizard l = Current();
  if (!l) return MOD_C_Done;
  SandKomodo_tdst_Vars* v = l.v;
  if (TakeHurt(l)) return MOD_Return();
  SandKomodo_fn_UpdateSolidity(l.o);
  if (Locked(l.o)) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = Hero();
  const V h = Position(hero);
  // Both distances are squared and ignore height, so 1.0 means one unit in the horizontal plane. A
  // jump needs the hero farther than that from its own node and closer than that to a free one.
  if (l.Network() && FlatDistance2(Position(l.Node()), h) > 1.0f) {
    OBJ_tdst_GameObject* near = NodeNearHero(l);
    if (near && FlatDistance2(Position(near), h) < 1.0f) {
      OBJ_tdst_GameObject* next = NextNodeToward(l, near);
      if (next && next != l.Node()) {
        // Must come before o_Node is set: Node() reads that variable at each call, so afterwards
        // this line would release the new node and leave the old one occupied.
        ColumnNodeManager_SetNodeOccupant(l.Manager(), l.Network(), l.Node(), 0, nullptr);
        v->o_Node.Set(next);
        v->f_JumpStartTime = Now();
        // Taking the node at take-off keeps NodeNearHero from offering it to another lizard during
        // the flight.
        ColumnNodeManager_SetNodeOccupant(l.Manager(), l.Network(), next, 1, l.o);
        AI_EvalFunc_COLSetCobFlags_C(l.o, 0, -1);
        AI_EvalFunc_ACTSetAction_C(l.o, 14);
        AI_EvalFunc_DYNSetFlags_C(l.o, 0x4, 0);
        const V gravity{0.0f, 0.0f, -25.0f};
        AI_EvalFunc_DYNSetGravity_C(l.o, &gravity);
        const V target = Position(next);
        AI_EvalFunc_DYNSetBallisticSpeed_C(l.o, &target, 1.0f);
        v->i_State = 5;
        return MOD_SwitchCurrentTrack(FunctionOf(SANDKOMODO_C_KeyJump));
      }
    }
  }
  if (!Reachable(l)) {
    // Starting the timer here makes Idle rest 7 to 10 time units before its first random choice,
    // though it returns to climbing as soon as the hero is reachable.
    v->f_IdleStart = Now();
    v->f_IdleDuration = AI_EvalFunc_MATHRandFloat_C(7.0f, 10.0f);
    v->i_State = 1;
    AI_EvalFunc_ACTSetAction_C(l.o, v->i_ActionIdle);
    AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDKOMODO_C_KeyIdle));
    return MOD_C_Done;
  }
  // Facing is settled before the distance is tested because Bite leaves at once when the hero is
  // on the other side.
  const i32 side = HeroSide(l);
  if (side != v->i_Facing) {
    v->i_Facing = side;
    AI_EvalFunc_ACTSetAction_C(l.o, Restart(v->i_ActionTurn));
    return MOD_C_Done;
  }
  if (Length(Sub(v->v_Position, HeroPoint())) < kBiteReach) {
    v->i_State = 3;
    AI_EvalFunc_ACTSetAction_C(l.o, v->i_ActionIdle);
    return MOD_SwitchCurrentTrack(FunctionOf(SANDKOMODO_C_KeyBite));
  }
  AI_EvalFunc_ACTSetAction_C(l.o, v->i_ActionClimb);
  return MOD_C_Done;
}

// Picks a bite or a turn from the angle between the lizard's sight and the hero's, not from where
// he stands; position only decides whether the bite goes on.
int SandKomodo_bhv_Bite() {
  References();
  const Lizard l = Current();
  if (!l) return MOD_C_Done;
  SandKomodo_tdst_Vars* v = l.v;
  if (TakeHurt(l)) return MOD_Return();
  i32 hits = 0;
  // Comes before the lock test because the weapon has to be checked while the locked bite is still
  // playing.
  SandKomodo_fn_CheckForWeaponCollision(l.o, &hits);
  SandKomodo_fn_UpdateSolidity(l.o);
  if (Locked(l.o)) return MOD_C_Done;
  if (HeroSide(l) != v->i_Facing || Length(Sub(v->v_Position, HeroPoint())) > kBiteReach) {
    v->i_State = 2;
    AI_EvalFunc_ACTSetAction_C(l.o, v->i_ActionIdle);
    return MOD_SwitchCurrentTrack(FunctionOf(SANDKOMODO_C_KeyClimbToHero));
  }
  V own{v->v_Sight.x, v->v_Sight.y, 0.0f}, his{0.0f, 1.0f, 0.0f};
  if (OBJ_tdst_GameObject* hero = Hero()) AI_EvalFunc_OBJGetSight_C(hero, &his);
  his.z = 0.0f;
  AI_EvalFunc_MATHVecNormalizeXY_C(&own);
  AI_EvalFunc_MATHVecNormalizeXY_C(&his);
  // The axis flips with the facing, so the sign of the angle, and with it the choice of side, is
  // mirrored for a lizard heading down.
  const V axis{0.0f, 0.0f, static_cast<float>(v->i_Facing < 0 ? -1 : 1)};
  const float a = AI_EvalFunc_MATHVecAngleSigned_C(&own, &his, &axis);
  if (AI_EvalFunc_ACTTestItemFlags_C(l.o, 2)) {
    if (std::fabs(a) < kHalfPi)
      AI_EvalFunc_ACTSetAction_C(l.o, 0);
    else if (a <= -kHalfPi)
      AI_EvalFunc_ACTSetAction_C(l.o, 9);
    else if (a >= kHalfPi)
      AI_EvalFunc_ACTSetAction_C(l.o, 10);
  } else if (v->b_OnLadder) {
    if (std::fabs(a) > kHalfPi)
      AI_EvalFunc_ACTSetAction_C(l.o, 19);
    else
      SandKomodo_fn_SetBiteAction(l.o, 20);
  } else if (std::fabs(a) <= kQuarterPi) {
    // The sectors meet without gaps: 0.5 gives action 5, -1.2 gives 6, 1.2 gives 7, -3.0 gives the
    // turn 9 and 3.0 the turn 10.
    SandKomodo_fn_SetBiteAction(l.o, 5);
  } else if (a >= -kThreeQuarterPi && a < -kQuarterPi) {
    SandKomodo_fn_SetBiteAction(l.o, 6);
  } else if (a > kQuarterPi && a <= kThreeQuarterPi) {
    SandKomodo_fn_SetBiteAction(l.o, 7);
  } else if (a < -kThreeQuarterPi) {
    AI_EvalFunc_ACTSetAction_C(l.o, 9);
  } else if (a > kThreeQuarterPi) {
    AI_EvalFunc_ACTSetAction_C(l.o, 10);
  }
  return MOD_C_Done;
}

// Flight ends in one of two ways: a snap returns to climbing, a collision report starts the fall.
// No hurt is taken here; it waits for a routine that calls TakeHurt.
int SandKomodo_bhv_Jump() {
  References();
  const Lizard l = Current();
  if (!l) return MOD_C_Done;
  SandKomodo_tdst_Vars* v = l.v;
  // The delay lets the lizard get clear of the surface it left, which it could otherwise snap
  // straight back to.
  if (AI_EvalFunc_TIMEElapsed_C(v->f_JumpStartTime, 0.25f)) {
    i32 snapped = 0;
    SandKomodo_fn_SnapToClimbable(l.o, &snapped);
    if (snapped) {
      AI_EvalFunc_COLSetCobFlags_C(l.o, -1, 0);
      AI_EvalFunc_DYNSetFlags_C(l.o, 0, 0x4);
      const bool heroAbove = Position(Hero()).z > Position(l.o).z;
      // Banking and i_Facing have to agree, since the climb and the bite read the heading from
      // i_Facing alone.
      const V banking{0.0f, 0.0f, heroAbove ? 1.0f : -1.0f};
      v->i_Facing = heroAbove ? 1 : -1;
      AI_EvalFunc_OBJSetSightAndBanking_C(l.o, &v->v_Sight, &banking);
      AI_EvalFunc_ACTSetAction_C(l.o, 0);
      v->i_State = 2;
      // The routine does not return here, so the collision test below still applies in the same
      // pass.
      AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDKOMODO_C_KeyClimbToHero));
    }
  }
  // A report of either kind: the test wants every bit of its mask.
  if (AI_EvalFunc_COLHasReport_C(l.o, 0x80) || AI_EvalFunc_COLHasReport_C(l.o, 0x40)) {
    // o_Node has named the destination since take-off, so this gives up the reservation of a node
    // that was not reached.
    FreeNode(l);
    v->i_State = 6;
    Fall(l, 13);
  }
  return MOD_C_Done;
}

int SandKomodo_bhv_Fall() {
  References();
  const Lizard l = Current();
  if (!l) return MOD_C_Done;
  if (!AI_EvalFunc_COLHasReport_C(l.o, 0x40)) return MOD_C_Done;
  AI_EvalFunc_ACTSetAction_C(l.o, 32);
  // OnGround measures the time on the ground from this stamp.
  l.v->f_StateTime = Now();
  Actor_Manager_AddActor(MOD_Object(References().registry), kEnemy, l.o);
  i32 added = 0;
  ActorList_AddActor(MOD_Object(References().actorList), l.o, kEnemy, &added);
  l.v->i_State = 7;
  return MOD_SwitchCurrentTrack(FunctionOf(SANDKOMODO_C_KeyOnGround));
}

// Lying ends by retrieval, which leads to Vanish, or by getting up with action 33, after which the
// lizard is reset at its respawn point and idles again.
int SandKomodo_bhv_OnGround() {
  References();
  const Lizard l = Current();
  if (!l) return MOD_C_Done;
  SandKomodo_tdst_Vars* v = l.v;
  // Tested first, so a retrieval also wins over a get-up already in progress.
  if (v->i_Flags & SANDKOMODO_C_Retrieved) {
    v->i_State = 8;
    AI_EvalFunc_ACTSetAction_C(l.o, 34);
    return MOD_SwitchCurrentTrack(FunctionOf(SANDKOMODO_C_KeyVanish));
  }
  if (AI_EvalFunc_ACTGetAction_C(l.o) == 33) {
    if (AI_EvalFunc_ANIGetLayerFrame_C(l.o, 0) > 10.0f) v->i_Flags |= SANDKOMODO_C_GettingUp;
    if (AI_EvalFunc_ACTIsActionFinished_C(l.o)) {
      LeaveEnemies(l);
      AI_EvalFunc_OBJSetPosition_C(l.o, &v->v_RespawnPoint);
      v->i_State = 0;
      v->f_IdleStart = Now();
      v->f_IdleDuration = 1.0f;
      v->f_Health = SANDKOMODO_C_RespawnHealth;
      // Solid is dropped here and decided anew by UpdateSolidity below, once the lizard has been
      // moved and snapped.
      v->i_Flags &= ~(SANDKOMODO_C_Solid | SANDKOMODO_C_GettingUp);
      AI_EvalFunc_COLSetZDEActivation_C(l.o, 0x4, 0);
      const V none{0.0f, 0.0f, 0.0f};
      AI_EvalFunc_DYNSetGravity_C(l.o, &none);
      AI_EvalFunc_DYNSetFlags_C(l.o, 0, 0x4);
      AI_EvalFunc_ACTSetAction_C(l.o, v->i_ActionIdle);
      // The variable copy must follow the object, because the idle climb measures its height from
      // v_Position.
      v->v_Position = v->v_RespawnPoint;
      i32 snapped = 0;
      SandKomodo_fn_SnapToClimbable(l.o, &snapped);
      SandKomodo_fn_UpdateSolidity(l.o);
      AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDKOMODO_C_KeyIdle));
    }
    return MOD_C_Done;
  }
  // A retrieve request holds the lizard down but does not stop the clock: requested at 4 and
  // withdrawn at 9, it gets up on the next pass.
  if (AI_EvalFunc_TIMEElapsed_C(v->f_StateTime, 5.0f) && !(v->i_Flags & SANDKOMODO_C_RetrieveRequested))
    AI_EvalFunc_ACTSetAction_C(l.o, 33);
  return MOD_C_Done;
}

// Waits for the retrieved action to end, then tells the spawner, leaves the enemy lists and hides
// the lizard.
int SandKomodo_bhv_Vanish() {
  References();
  const Lizard l = Current();
  if (!l || !AI_EvalFunc_ACTIsActionFinished_C(l.o)) return MOD_C_Done;
  SendGone(l);
  LeaveEnemies(l);
  PutAway(l);
  l.v->i_State = 9;
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDKOMODO_C_KeyDestroyLater));
  return MOD_C_Done;
}

// Shares f_StateTime with the other routines, so each new stamp, such as the one at landing,
// starts the 4444 time units again.
int SandKomodo_bhv_Expire() {
  const Lizard l = Current();
  if (!l || !AI_EvalFunc_TIMEElapsed_C(l.v->f_StateTime, 4444.0f)) return MOD_C_Done;
  SendGone(l);
  PutAway(l);
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDKOMODO_C_KeyDestroyLater));
  return MOD_C_Done;
}

int SandKomodo_bhv_DestroyLater() {
  const Lizard l = Current();
  if (!l || !AI_EvalFunc_TIMEElapsed_C(l.v->f_StateTime, 16.0f)) return MOD_C_Done;
  // Nothing may use the lizard after this call; a result that MOD_PassOn accepts has to reach the
  // caller in place of the usual answer.
  const u32 r = AI_EvalFunc_OBJDestroy_C(l.o);
  if (MOD_PassOn(r)) return static_cast<int>(r);
  return MOD_C_Done;
}
