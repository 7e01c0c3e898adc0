// The lizard's frame: its variables, references, start, the per-frame
// update, messages, hurts, the element it climbs, the bite's weapon test and
// its answers to the hero's interactions.
#include "models/enemies/sand_komodo/sand_komodo.h"

#include <array>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_komodo/sand_komodo_internal.h"

namespace {

using K = MOD_VarKind;

// Offsets mirror SandKomodo_tdst_Vars. The jumps from 32 to 40 and from 56 to 64 leave out its two
// unused words, and the three hit slots are listed one by one.
const MOD_tdst_VarLayout kLayout[] = {
    {0, K::Vector, K::Vector, {}, "v_RespawnPoint"},
    {12, K::Float, K::Float, {}, "f_JumpStartTime"},
    {16, K::Object, K::Object, {}, "o_ColumnManager"},
    {20, K::Int, K::Int, {}, "i_Facing"},
    {24, K::Int, K::Int, {}, "i_State"},
    {28, K::Float, K::Float, {}, "f_StateTime"},
    {32, K::Object, K::Object, {}, "o_Node"},
    {40, K::Float, K::Float, {}, "f_IdleStart"},
    {44, K::Float, K::Float, {}, "f_IdleTargetHeight"},
    {48, K::Float, K::Float, {}, "f_IdleDuration"},
    {52, K::Float, K::Float, {}, "f_ClimbMin"},
    {56, K::Int, K::Int, {}, "i_HitCount"},
    {64, K::Object, K::Object, {}, "a_HitObjects[0]"},
    {68, K::Object, K::Object, {}, "a_HitObjects[1]"},
    {72, K::Object, K::Object, {}, "a_HitObjects[2]"},
    {76, K::Object, K::Object, {}, "o_Spawner"},
    {80, K::Int, K::Int, {}, "i_Flags"},
    {84, K::Float, K::Float, {}, "f_ClimbMax"},
    {88, K::Int, K::Int, {}, "i_ActionSpecialIdle"},
    {92, K::Vector, K::Vector, {}, "v_Position"},
    {104, K::Float, K::Float, {}, "f_PendingDamage"},
    {108, K::Int, K::Int, {}, "b_OnLadder"},
    {112, K::Object, K::Object, {}, "o_BiteBone"},
    {116, K::Int, K::Int, {}, "p_Network"},
    {120, K::Float, K::Float, {}, "f_Health"},
    {124, K::Vector, K::Vector, {}, "v_Sight"},
    {136, K::Int, K::Int, {}, "i_ActionHit"},
    {140, K::Float, K::Float, {}, "f_BiteDamage"},
    {144, K::Int, K::Int, {}, "i_ActionClimb"},
    {148, K::Int, K::Int, {}, "i_ActionTurn"},
    {152, K::Int, K::Int, {}, "i_ActionIdle"},
};

constexpr i32 kEnemy = 1;
// Offset of the 4-byte behaviour value within the hero's variables, as read by HeroBehaviour.
constexpr u32 kHeroBehaviour = 1208;
// Bit 0x8 in the zone activation masks stands for this zone (1 << 3).
constexpr i32 kWeaponZone = 3;
// More than the three victims a bite can record, because the query may also return the lizard
// itself or objects already bitten.
constexpr i32 kCandidates = 6;
// Detection volume type and flags of the climbable elements.
constexpr i32 kVolumeType = 1, kClimbableMask = 112, kColumn = 32, kLadder = 16;

constexpr char kNoNode[] = "SandKomodo : Current node is NULL";
constexpr char kNotOnElement[] = "SandKomodo : Spawn point is not on a column or ladder.";
constexpr char kNoElement[] = "SandKomodo : No ladder or column detected.";
constexpr char kTooMany[] =
    "SandBird->fn_CheckForWeaponCollision : Too many objects hit during this attack. Ignoring excedent ones";
constexpr char kNoInteraction[] = "Interaction not supported";

using komodo::Lizard;
using komodo::V;

struct ActionSet {
  i32 onLadder, idle, specialIdle, climb, turn, hit;
};
// Field order matters here: the first set is for columns, the second for ladders. A ladder lizard,
// for example, idles with action 15 and plays 21 when hit.
constexpr ActionSet kColumnSet{0, 0, 1, 2, 4, 8}, kLadderSet{1, 15, 16, 17, 18, 21};

// The nearest climbable element within the radius around the position: its
// entry in detection list 0, or -1.
i32 FindElement(OBJ_tdst_GameObject* o, const V& at, float radius) {
  // The query fills detection list 0, which the returned entry indexes, so the entry must be used
  // before another query on that list.
  AI_EvalFunc_COLDetectSphere_C(o, 0, &at, radius);
  return AI_EvalFunc_COLDetectFindNearest_C(0, &at, kVolumeType, kClimbableMask);
}
// The mask 112 keeps bits 16, 32 and 64. An entry with bit 64, or with several of them, equals
// neither kLadder nor kColumn.
i32 ElementKind(i32 entry) { return AI_EvalFunc_COLDetectGetFlags_C(0, entry) & kClimbableMask; }

}  // namespace

const MOD_tdst_Model SANDKOMODO_gst_Model = {"SandKomodo", kLayout,
                                             static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

namespace komodo {

// The references are shared by all lizards and the manager, and are looked up again only when the
// stamp asks for it.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(0xCC000431u);
    s_refs.registry = MOD_ResolveObject(0x080003B6u);
    s_refs.actorList = MOD_ResolveObject(0x08002717u);
  }
  return s_refs;
}

OBJ_tdst_GameObject* Hero() { return MOD_Object(References().hero); }

// Without a hero the result stays 0, which UpdateSolidity treats like any behaviour other than 9.
i32 HeroBehaviour() {
  i32 b = 0;
  if (OBJ_tdst_GameObject* hero = Hero()) MOD_ReadOtherVar(plat::PtrToWord(hero), kHeroBehaviour, &b, 4);
  return b;
}

// For the table routines, which get no object argument and work on the interpreter's current one.
// Callers must test the result before using its variables.
Lizard Current() {
  return Lizard{AI_gpst_CurrentGameObject, SandKomodo_Vars(AI_gpst_CurrentInstance)};
}

AI_tdst_Function* FunctionOf(u32 key) { return MOD_ResolveFunction(key); }

// The hero's position moved along his own banking vector, so the point follows his body when he
// leans. World up stands in until that vector is read.
V HeroPoint() {
  OBJ_tdst_GameObject* hero = Hero();
  V up{0.0f, 0.0f, 1.0f};
  if (hero) AI_EvalFunc_OBJGetBanking_C(hero, &up);
  return Add(Position(hero), up);
}

// Compares against the position stored by the last Update. With the hero's point at 5 and the
// lizard at 8 the sign is -1, the same convention as i_Facing.
i32 HeroSide(const Lizard& l) {
  return static_cast<i32>(AI_EvalFunc_MATHSign_C(HeroPoint().z - l.v->v_Position.z));
}

// The search starts from the hero, not from the lizard, so it can return the lizard's own node;
// callers have to compare.
OBJ_tdst_GameObject* NodeNearHero(const Lizard& l) {
  OBJ_tdst_GameObject* hero = Hero();
  WOR_tdst_Network* network = l.Network();
  if (!hero || !network) return nullptr;
  return AI_EvalFunc_TABNetworkFindNearest_C(hero, network, 0xFFFFFFFFu, 1, 3);
}

// o_Node keeps its reference; only the flags, links and table entry are released.
void FreeNode(const Lizard& l) {
  ColumnNodeManager_SetNodeOccupant(l.Manager(), l.Network(), l.Node(), 0, nullptr);
}

// Hands the body from climbing to physics: zones are switched, collision flags cleared and gravity
// turned on before the track changes to the fall behaviour. A caller should do nothing more to the
// lizard afterwards.
void Fall(const Lizard& l, u16 transition) {
  AI_EvalFunc_ACTSetActionWithTransition_C(l.o, 31, transition, 16, 6);
  AI_EvalFunc_COLSetZDEActivation_C(l.o, 0x1, 0x4);
  AI_EvalFunc_COLSetCobFlags_C(l.o, 0, -1);
  AI_EvalFunc_DYNSetFlags_C(l.o, 0x4, 0);
  const V gravity{0.0f, 0.0f, -25.0f};
  AI_EvalFunc_DYNSetGravity_C(l.o, &gravity);
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDKOMODO_C_KeyFall));
}

// Consumes the hurt noted by HandleHurt. True means the lizard has begun to fall and the calling
// behaviour must stop. With health 10, damage 4 leaves 6 and plays the hit reaction, while damage
// 10 reaches 0 and starts the fall.
bool TakeHurt(const Lizard& l) {
  SandKomodo_tdst_Vars* v = l.v;
  if (!(v->i_Flags & SANDKOMODO_C_HurtPending)) return false;
  // Any hurt ends the bite by switching its zone off.
  AI_EvalFunc_COLSetZDEActivation_C(l.o, 0, 0x8);
  v->f_Health -= v->f_PendingDamage;
  // Cleared before the outcome is decided, so the same damage is not subtracted twice.
  v->i_Flags &= ~SANDKOMODO_C_HurtPending;
  if (v->f_Health <= 0.0f) {
    if (l.Network()) FreeNode(l);
    // The transition depends on the facing at death, so it must be picked before i_Facing is reset
    // below.
    const u16 transition = v->i_Facing == 1 ? 13 : 12;
    // Saved now, before gravity carries the lizard away from the element.
    v->v_RespawnPoint = v->v_Position;
    v->i_Facing = 1;
    Fall(l, transition);
    return true;
  }
  AI_EvalFunc_ACTSetAction_C(l.o, Restart(v->i_ActionHit));
  return false;
}

}  // namespace komodo

using namespace komodo;

// ---------------------------------------------------------------------------
// Start, frame and messages.

int SandKomodo_Init() {
  // Prepares an idle lizard that has no node or element yet; these arrive with order 550.
  const Lizard l = Current();
  if (!l) return MOD_C_Done;
  AI_EvalFunc_AISetPriority_C(l.o, 127);
  AI_EvalFunc_MSGActivate_C(l.o);
  // This tag passes the 0x43 test in CheckForWeaponCollision, so a lizard qualifies as a bite
  // victim itself.
  AI_EvalFunc_COLZDESetTag_C(l.o, 2, 2);
  AI_EvalFunc_COLSetZDEActivation_C(l.o, 0, 0x8);
  AI_EvalFunc_COLSetZDEFlags_C(l.o, 0xa, 0);
  AI_EvalFunc_COLSetCobFlags_C(l.o, 0, -1);
  AI_EvalFunc_OBJSetUserFlags_C(l.o, 0x2, 0);
  l.v->o_BiteBone.Set(AI_EvalFunc_ANIGetBoneByChannel_C(l.o, 1));
  l.v->i_State = 0;
  l.v->f_IdleStart = AI_EvalFunc_TIMEGet_C();
  l.v->f_IdleDuration = 1.0f;
  // With the flag set, the first UpdateSolidity outside behaviour 9 sees a change and applies the
  // non-solid settings.
  l.v->i_Flags |= SANDKOMODO_C_Solid;
  AI_EvalFunc_ACTSetAction_C(l.o, 0);
  return MOD_C_Done;
}

int SandKomodo_Update() {
  const Lizard l = Current();
  if (!l) return MOD_C_Done;
  // Position and sight are refreshed before the messages are read, because a spawn order searches
  // for its element around v_Position.
  l.v->v_Position = Position(l.o);
  l.v->v_Sight = modvec::SightOf(l.o, V{0.0f, 1.0f, 0.0f});
  return static_cast<int>(AI_EvalFunc_AIExecute_C(FunctionOf(SANDKOMODO_C_KeyReadMessages)));
}

int SandKomodo_ReadMessages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  if (!self) return MOD_C_Done;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& taken) {
    // The handlers work on a copy of the message, not on the entry being walked.
    const AI_tdst_Message m = taken;
    i32 out = 0;
    switch (m.i_Id) {
      case 7:  // control orders: the lizard answers none
        break;
      case 1:
        // A hurt is only noted here; health changes later, in TakeHurt.
        SandKomodo_fn_HandleHurt(self, &out, &m);
        break;
      case 2:
        SandKomodo_fn_HandleOrder(self, &out, &m);
        break;
      default:
        break;
    }
  });
  return MOD_C_Done;
}

// Orders 213 and 214 only switch the bite zone. Order 550 runs the whole spawn sequence below the
// switch, and unknown types are ignored.
void SandKomodo_fn_HandleOrder(OBJ_tdst_GameObject* lizard, i32* out, const AI_tdst_Message* message) {
  *out = 0;
  Proc p(lizard);
  const Lizard& l = p.l;
  if (!l || !message) return;
  switch (message->i_Type) {
    case 213:
      AI_EvalFunc_COLSetZDEActivation_C(l.o, 0x8, 0);
      return;
    case 214:
      AI_EvalFunc_COLSetZDEActivation_C(l.o, 0, 0x8);
      return;
    case 550:
      break;
    default:
      return;
  }
  l.v->o_Spawner.Set(message->pst_Sender.get());
  l.v->o_Node.Set(message->pst_Object.get());
  // A missing node is reported, but the spawn goes on.
  if (!l.Node()) AI_ModelErrorReport(kNoNode);
  // Passing the lizard fills the manager's table, which stops PlaceNodes from moving this node.
  if (l.Network()) ColumnNodeManager_SetNodeOccupant(l.Manager(), l.Network(), l.Node(), 1, l.o);
  l.v->i_State = 0;
  // Detection comes before snapping and idling: it picks the action set, and both the turn test in
  // the snap and the idle action started below read from it.
  SandKomodo_fn_DetectClimbable(l.o);
  i32 snapped = 0;
  SandKomodo_fn_SnapToClimbable(l.o, &snapped);
  // Without an element the lizard still starts to idle; the report is the only sign.
  if (!snapped) AI_ModelErrorReport(kNotOnElement);
  AI_EvalFunc_ACTSetAction_C(l.o, l.v->i_ActionIdle);
  AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDKOMODO_C_KeyIdle));
}

// There is room for one pending hurt. If 5 and then 3 arrive before it is taken, only the 3
// counts.
void SandKomodo_fn_HandleHurt(OBJ_tdst_GameObject* lizard, i32* out, const AI_tdst_Message* message) {
  *out = 0;
  Proc p(lizard);
  if (!p.l || !message) return;
  p.l.v->i_Flags |= SANDKOMODO_C_HurtPending;
  p.l.v->f_PendingDamage = message->f_Float1;
}

// Drops TakeHurt's result; a caller that must know whether the lizard fell needs TakeHurt itself.
void SandKomodo_fn_ApplyHurt(OBJ_tdst_GameObject* lizard) {
  Proc p(lizard);
  if (p.l) TakeHurt(p.l);
}

// ---------------------------------------------------------------------------
// The hero and the element.

void SandKomodo_fn_IsHeroReachable(OBJ_tdst_GameObject* lizard, i32* out) {
  *out = 0;
  Proc p(lizard);
  const Lizard& l = p.l;
  OBJ_tdst_GameObject* hero = Hero();
  if (!l || !hero) return;
  const V h = Position(hero);
  if (l.Network()) {
    OBJ_tdst_GameObject* near = NodeNearHero(l);
    // A node other than its own counts as reachable with no height check, since the lizard would
    // jump there rather than climb.
    if (near && near != l.Node() && FlatDistance2(Position(near), h) < 1.0f) {
      *out = 1;
      return;
    }
  }
  // On its own element the hero's height decides. A ladder from 0 to 20 has the band 4 to 16, so z
  // must lie strictly between 0 and 20; a column of that size has 3 to 17 and accepts -1 to 21.
  if (FlatDistance2(Position(l.Node()), h) < 1.0f) {
    const float z = h.z + 1.0f;
    *out = (l.v->f_ClimbMin - 4.0f < z && z < l.v->f_ClimbMax + 4.0f) ? 1 : 0;
  }
}

// Acts only when the hero enters or leaves behaviour 9, using the Solid flag as memory of the last
// setting, so calling it each frame is cheap. Zone bit 0x1 runs opposite to solidity.
void SandKomodo_fn_UpdateSolidity(OBJ_tdst_GameObject* lizard) {
  Proc p(lizard);
  const Lizard& l = p.l;
  if (!l) return;
  const bool heroBehaviour9 = HeroBehaviour() == 9;
  const bool solid = (l.v->i_Flags & SANDKOMODO_C_Solid) != 0;
  if (heroBehaviour9 && !solid) {
    l.v->i_Flags |= SANDKOMODO_C_Solid;
    AI_EvalFunc_COLSetZDEActivation_C(l.o, 0, 0x1);
    AI_EvalFunc_COLSetCobFlags_C(l.o, -1, 0);
  } else if (!heroBehaviour9 && solid) {
    l.v->i_Flags &= ~SANDKOMODO_C_Solid;
    AI_EvalFunc_COLSetZDEActivation_C(l.o, 0x1, 0);
    AI_EvalFunc_COLSetCobFlags_C(l.o, 0, -1);
  }
}

void SandKomodo_fn_DetectClimbable(OBJ_tdst_GameObject* lizard) {
  Proc p(lizard);
  const Lizard& l = p.l;
  if (!l) return;
  const i32 e = FindElement(l.o, l.v->v_Position, 0.7f);
  // With nothing in range the earlier action set stays in force and no error is reported; the
  // report below is for an element that is neither column nor ladder.
  if (e < 0) return;
  const i32 kind = ElementKind(e);
  const ActionSet* set = kind == kColumn ? &kColumnSet : kind == kLadder ? &kLadderSet : nullptr;
  if (!set) {
    AI_ModelErrorReport(kNoElement);
    return;
  }
  l.v->b_OnLadder = set->onLadder;
  l.v->i_ActionIdle = set->idle;
  l.v->i_ActionSpecialIdle = set->specialIdle;
  l.v->i_ActionClimb = set->climb;
  l.v->i_ActionTurn = set->turn;
  l.v->i_ActionHit = set->hit;
}

void SandKomodo_fn_SnapToClimbable(OBJ_tdst_GameObject* lizard, i32* out) {
  *out = 0;
  Proc p(lizard);
  const Lizard& l = p.l;
  if (!l) return;
  SandKomodo_tdst_Vars* v = l.v;
  // The radius is wider than the 0.7 of DetectClimbable, so a snap can succeed where that search
  // found nothing.
  const i32 e = FindElement(l.o, v->v_Position, 1.0f);
  if (e < 0) return;
  const V up{0.0f, 0.0f, 1.0f};
  // Needed before the ends are read: it makes end 0 the bottom and the axis point upward, on which
  // both the climbing band and the banking rely.
  AI_EvalFunc_COLDetectOrientSegment_C(0, e, &up);
  V bottom{0.0f, 0.0f, 0.0f}, top{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &bottom);
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, &top);
  const bool ladder = ElementKind(e) == kLadder;
  // Keeps the body clear of both ends. A column from 0 to 20 gives a band from 3 to 17, a ladder
  // of that height 4 to 16.
  const float margin = ladder ? 4.0f : 3.0f;
  v->f_ClimbMin = bottom.z + margin;
  v->f_ClimbMax = top.z - margin;
  const V span = Sub(top, bottom);
  V axis{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_MATHVecNormalize_C(&span, &axis);
  V nearest = v->v_Position, direction{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_COLDetectGetNearestPointTo_C(0, e, &v->v_Position, &nearest);
  AI_EvalFunc_COLDetectGetDirection_C(0, e, &direction);
  // A facing of -1 flips the axis, so the lizard hangs head down.
  const V banking = Scale(axis, static_cast<float>(v->i_Facing));
  // During a transition or the turn action the pose is left to the animation; the band and speed
  // are still updated, and the snap still reports success.
  if (!AI_EvalFunc_ACTIsInTransition_C(l.o) && AI_EvalFunc_ACTGetAction_C(l.o) != v->i_ActionTurn) {
    if (ladder) {
      // On a ladder the lizard sits 0.55 units back from the element and faces along its
      // direction. On a column it sits at the nearest point itself and keeps its own sight, so it
      // may be on any side.
      const V at = Sub(nearest, Scale(direction, 0.55f));
      AI_EvalFunc_OBJSetPosition_C(l.o, &at);
      AI_EvalFunc_OBJSetSightAndBanking_C(l.o, &direction, &banking);
    } else {
      AI_EvalFunc_OBJSetSightAndBanking_C(l.o, &v->v_Sight, &banking);
      AI_EvalFunc_OBJSetPosition_C(l.o, &nearest);
    }
  }
  // Only the movement along the element stays.
  V speed{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNGetSpeed_C(l.o, &speed);
  // Projects the speed onto the axis: on an upright element (1, 0, 3) gives 3 and becomes (0, 0,
  // 3), so sideways drift cannot carry the lizard off.
  const float along = speed.x * axis.x + speed.y * axis.y + speed.z * axis.z;
  const V kept = Scale(axis, along);
  AI_EvalFunc_DYNSetSpeed_C(l.o, &kept);
  *out = 1;
}

// ---------------------------------------------------------------------------
// The bite.

void SandKomodo_fn_ClearHits(OBJ_tdst_GameObject* lizard) {
  Proc p(lizard);
  if (!p.l) return;
  // The slots are wiped along with the count because the search for known victims reads all three,
  // whatever the count says.
  for (i32 i = 0; i < SANDKOMODO_C_HitObjects; ++i) p.l.v->a_HitObjects[i].ul_Word = 0;
  p.l.v->i_HitCount = 0;
}

// Forgetting the previous victims first lets the new bite hurt the same objects again.
void SandKomodo_fn_SetBiteAction(OBJ_tdst_GameObject* lizard, i32 action) {
  SandKomodo_fn_ClearHits(lizard);
  Proc p(lizard);
  if (p.l) AI_EvalFunc_ACTSetAction_C(lizard, action);
}

// Meant to be called repeatedly while a bite plays: the victim list carries over between calls, so
// an object that stays in the zone is hurt once.
void SandKomodo_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* lizard, i32* out) {
  *out = 0;
  Proc p(lizard);
  const Lizard& l = p.l;
  if (!l) return;
  SandKomodo_tdst_Vars* v = l.v;
  *out = v->i_HitCount;
  // With the bite zone off, the count so far is still returned.
  if (!(AI_EvalFunc_COLGetZDEActivation_C(lizard) & 0x8)) return;
  // The zone goes where the bite bone is, in the lizard's own axes.
  const V offset = Sub(Position(v->o_BiteBone.Get()), v->v_Position);
  V local{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_MATHGlobalToLocal_C(lizard, &offset, &local);
  AI_EvalFunc_COLZDESetCenter_C(lizard, kWeaponZone, &local);
  // The candidates: the header word gives the query its room.
  std::array<u32, 1 + kCandidates> list{};
  list[0] = kCandidates;
  // Results start at list[1], after the header word.
  const i32 found = AI_EvalFunc_COLQueryObjects_C(lizard, reinterpret_cast<u8*>(list.data()), kWeaponZone, 2, 1, 0, 1);
  if (found <= 0) return;
  AI_tdst_Message hit = MOD_NewMessage();
  hit.pst_Sender = lizard;
  // Id 1 is the hurt message that ReadMessages handles, with the damage in f_Float1, so a bitten
  // lizard takes it like any other hurt.
  hit.i_Id = 1;
  hit.i_Type = v->i_Facing == 1 ? SANDKOMODO_C_BiteUp : SANDKOMODO_C_BiteDown;
  hit.f_Float1 = v->f_BiteDamage;
  hit.st_Vector2 = v->v_Sight;
  // Bounded by the room in the list as well, in case the query reports more objects than it could
  // store.
  for (i32 i = 0; i < kCandidates && i < found; ++i) {
    OBJ_tdst_GameObject* o = MOD_Object(list[1 + i]);
    if (!o || o == lizard) continue;
    // Only objects whose zone 2 tag has bit 0x1, 0x2 or 0x40 can be bitten.
    if (!(AI_EvalFunc_COLZDEGetTag_C(o, 2) & 0x43)) continue;
    bool known = false;
    for (i32 k = 0; k < SANDKOMODO_C_HitObjects; ++k)
      if (v->a_HitObjects[k].ul_Word == plat::PtrToWord(o)) known = true;
    if (known) continue;
    const i32 count = v->i_HitCount;
    // A fourth victim is reported and left unhurt. The test for a negative count protects the
    // index below.
    if (count >= SANDKOMODO_C_HitObjects || count < 0) {
      AI_ModelErrorReport(kTooMany);
      continue;
    }
    // Recorded before the message is sent, so the object is already known by the time it reacts.
    v->a_HitObjects[count].Set(o);
    v->i_HitCount = count + 1;
    AI_EvalFunc_MSGSend_C(o, &hit);
  }
  *out = v->i_HitCount;
}

// ---------------------------------------------------------------------------
// The hero's interactions.

void SandKomodo_fn_Interaction(OBJ_tdst_GameObject* lizard, i32* out, i32 type) {
  *out = 0;
  Proc p(lizard);
  const Lizard& l = p.l;
  if (!l) return;
  // Types 3 and 6 are accepted without any change, and 4 and 5 set and withdraw the retrieve
  // request. Types 1, 2, 7 and 8 are refused quietly, while any other type is reported.
  switch (type) {
    case 3:
    case 6:
      *out = 1;
      return;
    case 4:
      l.v->i_Flags |= SANDKOMODO_C_RetrieveRequested;
      *out = 1;
      return;
    case 5:
      l.v->i_Flags &= ~SANDKOMODO_C_RetrieveRequested;
      *out = 1;
      return;
    case 1:
    case 2:
    case 7:
    case 8:
      return;
    default:
      AI_ModelErrorReport(kNoInteraction);
      return;
  }
}

void SandKomodo_fn_GetInteractionState(OBJ_tdst_GameObject* lizard, i32* out) {
  *out = 0;
  Proc p(lizard);
  const Lizard& l = p.l;
  if (!l) return;
  // States outside 7 to 9 leave the answer at 0, so a climbing or biting lizard offers no
  // interaction state.
  switch (l.v->i_State) {
    case 7:
      *out = (l.v->i_Flags & SANDKOMODO_C_GettingUp) ? 128 : 2;
      return;
    case 8:
      *out = 4;
      return;
    case 9:
      *out = 64;
      return;
    default:
      return;
  }
}

// The actor dispatch names the lizard's answers by its place among the
// enemy models.
void ThirdEnemy_GetActionState(OBJ_tdst_GameObject* enemy, i32* out) { SandKomodo_fn_GetInteractionState(enemy, out); }
// Forwards unchanged, so the kind numbers are those that SandKomodo_fn_Interaction switches on.
void ThirdEnemy_HeroInteraction(OBJ_tdst_GameObject* enemy, i32* out, i32 kind) {
  SandKomodo_fn_Interaction(enemy, out, kind);
}
