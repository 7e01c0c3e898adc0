/*
 * Builds order messages for actors, sends them, and moves a crowd away from a point.
 * ActorModels_BuildOrder fills a message that ActorModels_GiveOrder can later send; moves, and
 * searches that find nobody, go through BuildMoveOrder. ActorModels_MakeRoom gathers the actors
 * holding a target's slots near a position, gets each a destination from NewPosition, and sends it
 * through ActorModels_SendStepAside. Grid cell values decide which destinations are taken.
 */
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/matrix_layout_vars.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/model_vectors.h"
#include "models/managers/navigation/navigation.h"
#include "models/hero/tarvek/tarvek.h"

using matrixlayout::Resolve;
using matrixlayout::Vars;

namespace {

using V = MATH_tdst_Vector;
constexpr u32 kActiveInWorld = 0x40000u;
constexpr u32 kNodeModel = 0x08002881u;
constexpr i32 kAreaNode = 2;
constexpr i32 kMaxCrowd = 10;
constexpr float kQuarter = 0.785398f, kCos45 = 0.707107f;

using modvec::Add;
using modvec::IsNull;
using modvec::Neg;
using modvec::Position;
using modvec::Sub;

// The vector set to the length; a null vector stays null (no direction).
V WithLength(V v, float length) {
  // For example, (3, 4, 0) set to length 10 has n = 5 and f = 2, giving (6, 8, 0). An infinite or
  // not-a-number length also yields the null vector, so it cannot spread into positions.
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (n == 0.0f || !std::isfinite(n)) return V{0, 0, 0};
  const float f = length / n;
  return V{v.x * f, v.y * f, v.z * f};
}

bool ActiveInWorld(OBJ_tdst_GameObject* o) { return o && (o->ul_StatusFlags & kActiveInWorld); }

// An order of a kind to a destination (kind 1) or about an object.
void Order(AI_tdst_Message* out, i32 kind) {
  *out = MOD_NewMessage();
  out->f_Float1 = AI_EvalFunc_TIMEGet_C();
  out->i_Type = kind;
  out->i_Id = ACTORMODELS_C_OrderId;
}

void MoveOrder(AI_tdst_Message* out, OBJ_tdst_GameObject* to, const V& destination) {
  Order(out, 1);
  out->pst_Sender = to;
  out->st_Vector1 = destination;
  // The second vector is the same for every move order; it does not show the way to the
  // destination.
  out->st_Vector2 = V{1.0f, 0.0f, 0.0f};
}

// A kind-1 order to the node: a point of an area node's radius, else the
// network post that follows the node.
void BuildMoveOrder(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* node,
                    AI_tdst_Message* out) {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Model* s_nodeModel = nullptr;
  if (s_stamp.MustResolve()) s_nodeModel = MOD_ResolveModel(kNodeModel);
  *out = MOD_NewMessage();
  // This only reports: a null node skips the area case and is still passed to the post search
  // below.
  if (!node) MOD_Report("AI Error: Navigation Node is NULL. What is the root node?");
  const V from = Position(actor);
  i32 kind = 0;
  // The kind is asked only of objects that carry the node model. Anything else keeps kind 0 and
  // takes the post path.
  if (node && s_nodeModel && AI_EvalFunc_AIHasModel_C(node, s_nodeModel)) NetworkNode_GetKind(node, &kind);
  if (node && kind == kAreaNode) {
    V point;
    ActorModels_FindPointInNodeRadius(node, &from, &point);
    // No point found: the node itself, never the world's origin.
    if (IsNull(point)) {
      MOD_Report("AI Error: Cannot find a good Position in the radius for the actor");
      point = Position(node);
    }
    MoveOrder(out, node, point);
    return;
  }
  OBJ_tdst_GameObject* post = nullptr;
  Tarvek_GetNetworkPost(layout, actor, node, &from, &post);
  // Returning here leaves the blank message made at the top, so the caller gets no move order.
  if (!post) {
    MOD_Report("AI Error: Cannot find a good node to use");
    return;
  }
  if (post == node) MOD_Report("AI Error: Cannot be the same object. we are already there. Looping...");
  MoveOrder(out, post, Position(post));
}

// A cell that an actor must not be sent to.
bool Blocked(OBJ_tdst_GameObject* layout, const V& at) {
  // Bit 0x20 blocks by itself, while 0x08 and 0x10 block only together: 0x08 is free, 0x18 and
  // 0x20 are not.
  const i32 cell = AI_EvalFunc_GRIDGetCellValue_C(layout, &at);
  return (cell & 0x20) || (cell & 0x18) == 0x18;
}

// Turns a step in the actor's own axes into a world step that can be added to a spot.
V Axis(OBJ_tdst_GameObject* actor, V local) {
  V out;
  AI_EvalFunc_MATHLocalToGlobal_C(actor, &local, &out);
  return out;
}

// Where a crowding actor at `a` goes: the spot Q on the circle of radius R
// around P, pushed away from the target's side, or a side step from it when
// Q's grid cell is taken.
V NewPosition(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* actor, const V& p, const V& d, float r, bool grid) {
  const V a = Position(actor);
  // With p at the origin, the actor at (1, 0), d = (0, 4) and r = 4, v is (4, 0), v + d is (4, 4),
  // and w is about (2.83, 2.83). An actor standing exactly on p has a null v, so d alone sets its
  // way out.
  const V v = WithLength(V{a.x - p.x, a.y - p.y, 0.0f}, r);
  const V w = WithLength(Add(v, d), r);
  const V q = Add(p, w);
  if (!grid) return V{q.x, q.y, p.z};
  const V m = Sub(q, a);
  V local;
  AI_EvalFunc_MATHGlobalToLocal_C(actor, &m, &local);
  V sight;
  AI_EvalFunc_OBJGetSight_C(actor, &sight);
  // This is the z part of sight cross m: its sign tells which side of the sight the move lies on,
  // while dot tells ahead from behind.
  const float c = sight.x * m.y - sight.y * m.x;
  const float dot = sight.x * m.x + sight.y * m.y + sight.z * m.z;
  V step;
  const bool beside = dot >= -kCos45 && dot <= kCos45;
  // With sight (1, 0, 0), a move of (2, 0.5, 0) gives c = 0.5 and dot = 2 and lands here; (0, 2,
  // 0) gives c = 2 and dot = 0 and takes the next branch.
  if (c >= -kQuarter && c <= kQuarter && dot > kCos45) {
    if (!Blocked(layout, q)) step = V{0, 0, 0};
    else step = Axis(actor, V{local.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f});
  } else if (c >= kQuarter && beside) {
    if (!Blocked(layout, q)) step = V{0, 0, 0};
    else step = local.y < 0.0f ? Axis(actor, V{0.0f, -1.0f, 0.0f}) : Axis(actor, V{1.0f, 0.0f, 0.0f});
  } else if (c <= -kQuarter && beside) {
    if (!Blocked(layout, q)) step = V{0, 0, 0};
    else step = local.x < 0.0f ? Axis(actor, V{0.0f, -1.0f, 0.0f}) : Axis(actor, V{-1.0f, 0.0f, 0.0f});
  } else {
    // Takes all remaining moves, such as (-2, 0, 0) straight behind, and side-steps even when q
    // itself is free.
    step = Axis(actor, V{local.x > 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f});
  }
  V spot = q;
  // A null step means q was found free, so it is used without a second look at the grid.
  if (!IsNull(step)) {
    if (Blocked(layout, Add(q, step))) {
      // The opposite step is taken without another test, so the actor still gets a destination.
      step = Neg(step);
      MOD_Report("AI Debug: No place Available to move the actor to");
    }
    spot = Add(q, step);
  }
  V centre;
  AI_EvalFunc_GRIDGetCellCenter_C(layout, &spot, &centre);
  // The cell centre supplies x and y only; the height stays that of the point being cleared.
  centre.z = p.z;
  return centre;
}

}  // namespace

void ActorModels_GiveOrder(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* actor, const AI_tdst_Message* order) {
  MOD_ProcFrame frame(layout);
  if (!actor) {
    MOD_Report("AI Error: Invalid Actor to give the order to");
    return;
  }
  // A wrong id is reported but the message still goes out. The order is read unchecked, so it must
  // not be null.
  if (order->i_Id != ACTORMODELS_C_OrderId) MOD_Report("Not a valid message");
  // Sending works on a local copy, which keeps the caller's const order untouched.
  AI_tdst_Message copy = *order;
  AI_EvalFunc_MSGSend_C(actor, &copy);
}

void ActorModels_BuildOrder(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* node,
                            i32 range, i32 kind, i32 searchMode, AI_tdst_Message* out) {
  MOD_ProcFrame frame(layout);
  *out = MOD_NewMessage();
  actor = Resolve(actor);
  // The message was blanked first, so an inactive actor, like an invalid kind, leaves the caller
  // with a blank one.
  if (!ActiveInWorld(actor)) return;
  switch (kind) {
    case 1:
      BuildMoveOrder(layout, actor, node, out);
      return;
    case 2:
      Order(out, 2);
      return;
    case 3: {
      OBJ_tdst_GameObject* found = nullptr;
      ActorList_FindNearestActor(layout, &found, actor, searchMode, static_cast<float>(range));
      // With nobody in range the request turns into a move to the node, so kind 3 can come back as
      // a type 1 order.
      if (!found) {
        BuildMoveOrder(layout, actor, node, out);
        return;
      }
      Order(out, 3);
      out->pst_Object = found;
      return;
    }
    case 7:
      Order(out, 7);
      return;
    default:
      MOD_Report("AI Error: Invalid Order");
      return;
  }
}

void ActorModels_MakeRoom(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* target, const MATH_tdst_Vector* position,
                          float radius, OBJ_tdst_GameObject* leaveAlone) {
  MOD_ProcFrame frame(layout);
  u8* base = matrixlayout::OwnerVars(frame);
  target = Resolve(target);
  // A radius that is not a number would send actors to positions that are not.
  if (!base || !target || !std::isfinite(radius)) return;
  const bool grid = AI_EvalFunc_GRIDGetGridCount_C() > 0;
  const V p = *position;
  const V t = Position(target);
  i32 index = -1;
  MatrixLayout_GetTargetIndex(layout, target, &index);
  // Slots are stored per target index, so an object that is not a layout target has no holders to
  // move.
  if (index < 0) return;
  Vars v(base);
  OBJ_tdst_GameObject* crowd[kMaxCrowd];
  i32 n = 0;
  OBJ_tdst_GameObject* ignored = Resolve(v.Excluded());
  OBJ_tdst_GameObject* alone = Resolve(leaveAlone);
  for (i32 s = 0; s < v.SlotCount(index); ++s) {
    OBJ_tdst_GameObject* a = Resolve(v.Holder(s, index));
    if (!a || a == ignored || !ActiveInWorld(a) || a == alone) continue;
    const V at = Position(a);
    const float dx = at.x - p.x, dy = at.y - p.y, dz = at.z - p.z;
    // Compares squared lengths in three dimensions. With radius 3, an offset of (2, 2, 1) gives 9,
    // which is not below 9, so that actor stays.
    if (!(dx * dx + dy * dy + dz * dz < radius * radius)) continue;
    // Guards the fixed arrays: holders past the tenth are reported and left where they stand.
    if (n == kMaxCrowd) {
      MOD_Report("AI Error: Bust of the array of actor. Too many are bunch together");
      continue;
    }
    crowd[n++] = a;
  }
  // Runs from the target to the cleared point, flattened so that the push stays horizontal.
  const V d{p.x - t.x, p.y - t.y, 0.0f};
  V to[kMaxCrowd];
  // All destinations are computed before the first message is sent, so they rest on the same
  // positions.
  for (i32 i = 0; i < n; ++i) to[i] = NewPosition(layout, crowd[i], p, d, radius, grid);
  for (i32 i = 0; i < n; ++i) {
    // Points from the new spot back to the cleared point; it is null if the two coincide.
    const V direction = WithLength(Sub(p, to[i]), 1.0f);
    ActorModels_SendStepAside(layout, crowd[i], &to[i], &direction);
  }
}

// Both vectors are copied into the message, so they need to be valid only during the call, but
// neither may be null.
void ActorModels_SendStepAside(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* actor,
                               const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction) {
  MOD_ProcFrame frame(layout);
  AI_tdst_Message m = MOD_NewMessage();
  m.st_Vector1 = *position;
  m.st_Vector2 = *direction;
  m.i_Type = ACTORMODELS_C_StepAsideType;
  m.i_Id = ACTORMODELS_C_StepAsideId;
  AI_EvalFunc_MSGSend_C(Resolve(actor), &m);
}
