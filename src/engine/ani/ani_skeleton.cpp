// The skeleton refresh: layer poses mixed onto the bones, bone matrices in
// the object's space and their global matrices; the bones' display pass;
// turning the head and neck towards a point.
#include <cmath>
#include <initializer_list>

#include "ai/interp/ai.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "engine/ani/ani.h"
#include "engine/ani/ani_internal.h"
#include "engine/ani/shape.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/light/light.h"
#include "gfx/light/light_vertex.h"
#include "modifiers/mdf/mdf.h"

using namespace ani;

// Refreshes the bones of an animated object, draws them and turns its head and neck. A refresh
// mixes the layer poses onto the bones, then computes each bone's matrix into the object's matrix
// array. The display walks the bones by the same count and draws their visuals, giving skinned
// ones the object's own matrix. The look-at turns the absolute matrices of the bones on channels 0
// and 1 of the current shape, then derives their local matrices from them. The frame time, track
// skip mask and light cache owner are globals changed for a moment and put back, so an early
// return must not jump over the restore.
u8 ANI_gb_SkinModifierFlag = 0;

namespace {

MATH_tdst_Matrix g_LayerPose[ANI_C_PoseBufferSize];

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kQuarterPi = 0.7853982f;

// Bones walked by the refresh and the display: with layer 0, no more than
// the object has bone matrices.
u32 WalkCount(OBJ_tdst_GameObject* o, ANI_tdst_Anim* a) {
  u32 n = BoneSlots(a->pst_Skeleton);
  if (ANI_pst_GetLayer(a, 0)) {
    const u32 m = BoneMatrixCount(o) & 0xFF;
    if (n > m) n = m;
  }
  return n;
}

MATH_tdst_Matrix* BoneMatrix(OBJ_tdst_GameObject* o, u32 i) {
  // An array of matrix references can't be read as matrices, so such an object gets null here, as
  // does an index past the count.
  if (i >= BoneMatrixCount(o) || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs)) return nullptr;
  return static_cast<MATH_tdst_Matrix*>(o->pst_Body->pst_ExtraMatrices->p_Array.get()) + i;
}

bool HasModifiers(OBJ_tdst_GameObject* o) { return o->pst_Behaviour && o->pst_Behaviour->pst_Modifiers; }

}  // namespace

void ANI_UpdateSkeleton(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a) return;
  a->uc_Flags |= ANI_C_Flag_Refreshed;
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
  if (!(a->uc_Flags & ANI_C_Flag_Synchronised) && l0) {
    // Without the synchronised flag, the blend is put at the time of its first track and played
    // with a frame time of 0, which sets the pose without moving the animation on. The real frame
    // time is restored straight after, as other code reads the same global.
    ANI_SetBlendTime(&l0->st_Blend, TrackTime(l0->st_Blend.dst_Entries.get(), 0));
    a->uc_LayerFlags &= static_cast<u8>(~ANI_C_BlendOut);
    a->uc_Flags |= ANI_C_Flag_Synchronised;
    const float saved = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 0.0f;
    ANI_PlayLayer(object, a, l0);
    ENG_gf_FrameTime = saved;
  }
  if (ANI_HasSecondLayerMatrix(a)) ANI_BlendLayers(object);
  // Bit 0 holds back the chain save and the reflex for one refresh, since the events are cleared
  // just below. Both come after the blending, so they work on the mixed pose.
  if (!(a->ul_SkeletonEvents & 1)) {
    if (a->pst_Skeleton) MDF_IKChain_SaveMatrices(object, a->pst_Skeleton.get());
    AI_RunReflex(object, 3);
  }
  a->ul_SkeletonEvents = 0;
  GRP_tdst_Group* skeleton = a->pst_Skeleton.get();
  if (!skeleton) {
    if (GDI_gpst_CurrentDisplayData) GDI_gpst_CurrentDisplayData->pst_CurrentObject = nullptr;
    return;
  }
  const u32 n = WalkCount(object, a);
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* bone = BoneAt(skeleton, i);
    MATH_tdst_Matrix* m = BoneMatrix(object, i);
    if (!bone || !m) continue;
    if (HasModifiers(bone)) {
      MDF_ApplyFlaggedModifiers(bone, 0x9000000);
      MDF_UnapplyDisplayModifiers(bone);
    }
    OBJ_ComputeBoneMatrix(bone, object, m, true);
  }
}

// An object drawn again elsewhere in the frame (the redraw effect) has its
// skeleton refreshed where it now stands, in the pose of the moment.
void ANI_PrepareDisplay(OBJ_tdst_GameObject* object) {
  if (!object || !OBJ_pst_GetAnim(object)) return;
  ANI_UpdateSkeleton(object);
}

// Mixes each running layer with a weight of 1 minus its blend factor: a factor of 0.25 gives 0.75.
// The secondary layer comes last, on its own channels, and the same mixed counter is handed from
// call to call.
void ANI_BlendLayers(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a || !a->pst_Skeleton) return;
  GRP_tdst_Group* skeleton = a->pst_Skeleton.get();
  ANI_tdst_Layer* sec = a->pst_SecondaryLayer.get();
  const bool secondary = (a->uc_LayerFlags & ANI_C_Secondary) && sec;
  u32* const savedSkip = EVE_gpul_TrackSkipMask;
  EVE_gpul_TrackSkipMask = nullptr;
  // With its weight at 1, or bit 0x80 of its transition flags set, the secondary layer's channels
  // are skipped while the main layers play.
  if (secondary && ((sec->uc_TransitionFlags & 0x80) || sec->st_Secondary.f_Weight >= 1.0f))
    EVE_gpul_TrackSkipMask = sec->st_Secondary.ul_ChannelMask;
  i32 mixed = 0;
  for (u32 i = 0; i < 4; ++i) {
    if (!(a->uc_LayerFlags & (1u << i))) continue;
    ANI_tdst_Layer* l = ANI_pst_GetLayer(a, i);
    if (!l || (l->uc_TransitionFlags & 0x80)) continue;
    if (i >= 1) {
      ANI_tdst_PlayContext ctx{object, a, l, ENG_gf_FrameTime, 1};
      ANI_BlendPlay(&l->st_Blend, &ctx);
    }
    ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1);
    const bool blendOutRunning = (a->uc_LayerFlags & ANI_C_BlendOut) && l1 && !(l1->uc_TransitionFlags & 0x80);
    const float w = secondary ? sec->st_Secondary.f_Weight : 0.0f;
    const u32* mask = (secondary && !blendOutRunning && w > 0.0f && w < 1.0f) ? sec->st_Secondary.ul_ChannelMask
                                                                              : nullptr;
    ANI_BlendBonePoseMasked(object, skeleton, g_LayerPose, 1.0f - ANI_GetBlendFactor(l), &mixed, mask);
  }
  // Lifted before the secondary layer plays, or its own channels would be skipped as well.
  EVE_gpul_TrackSkipMask = nullptr;
  if (secondary && !VCR_IsRewinding()) {
    ANI_PlaySecondary(sec, object, a);
    const float w = sec->st_Secondary.f_Weight;
    if (w > 0.0f && w < 1.0f)
      ANI_BlendBonePoseMasked(object, skeleton, g_LayerPose, w, &mixed, sec->st_Secondary.ul_ChannelMask);
  }
  EVE_gpul_TrackSkipMask = savedSkip;
}

void OBJ_DisplaySkeletonBones(OBJ_tdst_GameObject* object) {
  GDI_tdst_DisplayData* d = GDI_gpst_CurrentDisplayData;
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (d) d->pst_CurrentObject = object;
  if (!a || !a->pst_Skeleton) {
    if (d) d->pst_CurrentObject = nullptr;
    return;
  }
  ANI_gb_SkinModifierFlag = MDF_FindModifier(object, 6, true, 0) ? 1 : 0;
  if (a->uc_SkinFlags & 1) {
    OBJ_tdst_GameObject* record = nullptr;
    LIGHT_UpdateObjectCache(object, &record);
    void* current = nullptr;
    if (a->h_Handle) LOA_GetHandleAddress(a->h_Handle.get(), &current);
    if (record && record != current) {
      if (a->h_Handle) LOA_ReleaseHandle(a->h_Handle.get());
      a->h_Handle = LOA_HandleFromAddress(record);
    }
    if (d) a->ul_SkinFrame = d->ul_FrameCounter;
  }
  GRP_tdst_Group* skeleton = a->pst_Skeleton.get();
  const u32 n = WalkCount(object, a);
  const MATH_tdst_Vector* eye = d ? &d->st_Camera.st_Matrix.T : nullptr;
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* bone = BoneAt(skeleton, i);
    if (!bone) continue;
    if (eye) {
      MATH_tdst_Vector diff;
      MATH_SubVector(&diff, OBJ_pst_GetPosition(bone), eye);
      bone->uc_Fade = OBJ_ComputeScreenSize(bone, &d->st_Camera, MATH_SqrNormVector(&diff));
    }
    const bool drawable = (bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) &&
                          !(bone->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
    const bool skinned = BoneMatrixCount(bone) > 1;
    // A visual with more than one matrix is placed through those matrices, so the bone itself
    // takes the object's matrix, even when it isn't drawn.
    if (skinned) {
      *OBJ_pst_GetAbsoluteMatrix(bone) = *OBJ_pst_GetAbsoluteMatrix(object);
      // A skinned visual is lit as the object whose lighting was refreshed
      // above (the display data's lighting object while it is drawn).
      if (drawable) {
        OBJ_tdst_GameObject* const saved = LIGHT_gpst_CacheOwner;
        if (a->uc_SkinFlags & 1) LIGHT_gpst_CacheOwner = object;
        GRO_RenderObjectVisual(bone);
        LIGHT_gpst_CacheOwner = saved;
      }
    } else if (drawable && (object->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList)) {
      GRO_RenderObjectVisual(bone);
    }
  }
  ANI_gb_SkinModifierFlag = 0;
  if (d) d->pst_CurrentObject = nullptr;
}

// ---------------------------------------------------------------------------
// Look-at.

namespace {

float Wrap(float x) {
  while (x > kPi) x -= 2.0f * kPi;
  while (x < -kPi) x += 2.0f * kPi;
  return x;
}

float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// A bone's sight: minus its Y axis.
MATH_tdst_Vector Sight(const MATH_tdst_Matrix* m) { return MATH_tdst_Vector{-m->J.x, -m->J.y, -m->J.z}; }

float PitchOf(const MATH_tdst_Vector* v) {
  const float h = std::sqrt(v->x * v->x + v->y * v->y);
  return std::atan2(v->z, h);
}

}  // namespace

// Signed turn from a to b in the XY plane, positive counter-clockwise: (1, 0) to (0, 1) gives
// pi/2. A vector with no horizontal part has no heading, so the answer is then 0.
float OBJ_HorizontalAngle(OBJ_tdst_GameObject*, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  MATH_tdst_Vector ha{a->x, a->y, 0}, hb{b->x, b->y, 0};
  if (MATH_SqrNormVector(&ha) == 0.0f || MATH_SqrNormVector(&hb) == 0.0f) return 0.0f;
  MATH_NormalizeEqualVector(&ha);
  MATH_NormalizeEqualVector(&hb);
  const float cross = ha.x * hb.y - ha.y * hb.x;
  const float dot = ha.x * hb.x + ha.y * hb.y;
  return Wrap(std::atan2(cross, dot));
}

float OBJ_PitchDifference(OBJ_tdst_GameObject*, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  float d = Wrap(PitchOf(b) - PitchOf(a));
  // Folds differences past a right angle: from -80 to 80 degrees is 160, which becomes 20.
  if (d > kHalfPi) d = kPi - d;
  if (d < -kHalfPi) d = -kPi - d;
  return d;
}

// Steps head and neck from their present yaw and pitch towards the target, or back to the animated
// pose when there is none to follow. Angles are measured from the object's sight vector. It needs
// bones on channels 0 and 1 and one at index 0; otherwise nothing changes.
void ANI_LookAt(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* target, float speed, u32 type, i32 bClamp,
                i32 bFree, i32 bSameYaw, i32 bZeroYaw) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a || !a->pst_Skeleton || !a->pst_CurrentAction || !a->pst_ActionKit) return;
  OBJ_tdst_GameObject* head = ANI_GetBoneByChannel(object, 0);
  OBJ_tdst_GameObject* neck = ANI_GetBoneByChannel(object, 1);
  OBJ_tdst_GameObject* root = BoneAt(a->pst_Skeleton, 0);
  if (!head || !neck || !root) return;

  // Active only while the current item (and the outgoing one) allow it.
  ACT_tdst_Action* act = a->pst_CurrentAction.get();
  bool active = a->uc_CurrentItem < act->uc_NbItems && (act->ast_Items[a->uc_CurrentItem].uc_CustomFlags & 0x4);
  ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1);
  if (active && (a->uc_LayerFlags & ANI_C_BlendOut) && l1) {
    ACT_tdst_ActionKit* kit = a->pst_ActionKit.get();
    ACT_tdst_Action* out = l1->uw_Action < kit->uw_NbActions ? kit->apst_Actions[l1->uw_Action].get() : nullptr;
    active = out && l1->uc_Item < out->uc_NbItems && (out->ast_Items[l1->uc_Item].uc_CustomFlags & 0x4);
  }
  if (active) {
    a->uc_LookAtCounter = 0;
  } else {
    // Once the items stop allowing it, five more calls ease the bones back at speed 0.4; the sixth
    // raises the counter to 6 and returns, leaving the bones alone.
    if (a->uc_LookAtCounter < 6) a->uc_LookAtCounter++;
    if (a->uc_LookAtCounter > 5) return;
    speed = 0.4f;
  }

  float hYaw = kHalfPi, nYaw = kQuarterPi;
  if (type == 0) {
    hYaw = 2.0943952f;
    nYaw = 1.0471976f;
  }
  // e shifts both the wanted pitch and its limits, which run from e - 45 to e + 25 degrees. Type 1
  // has e at 30 degrees, so its range is -15 to 55.
  float e = 0.0f;
  if (type == 1) e = 0.5235988f;
  if (type == 2) e = 0.6108653f;
  if (type == 3) e = 0.37088245f;
  float pLo = e - kQuarterPi, pHi = e + 0.43633232f;
  if (bFree) {
    hYaw = nYaw = kPi;
    pLo = -kPi;
    pHi = kPi;
  }

  MATH_tdst_Vector V;
  OBJ_GetSightVector(object, &V);
  auto yaw = [&](const MATH_tdst_Vector* x) { return OBJ_HorizontalAngle(object, &V, x); };
  auto pitch = [&](const MATH_tdst_Vector* x) { return OBJ_PitchDifference(object, &V, x); };

  // Computed into locals so that the absolute matrices, which hold the present look, stay
  // untouched. D below is the yaw from the root's absolute sight to its hierarchy one.
  MATH_tdst_Matrix hAnim, nAnim, rAnim;
  OBJ_ComputeHierarchyMatrix(head, &hAnim, true);
  OBJ_ComputeHierarchyMatrix(neck, &nAnim, true);
  OBJ_ComputeHierarchyMatrix(root, &rAnim, true);
  const MATH_tdst_Vector hSight = Sight(OBJ_pst_GetAbsoluteMatrix(head));
  const MATH_tdst_Vector nSight = Sight(OBJ_pst_GetAbsoluteMatrix(neck));
  const MATH_tdst_Vector rSight = Sight(OBJ_pst_GetAbsoluteMatrix(root));
  const MATH_tdst_Vector hAnimSight = Sight(&hAnim);
  const MATH_tdst_Vector nAnimSight = Sight(&nAnim);
  const MATH_tdst_Vector rAnimSight = Sight(&rAnim);
  const float D = OBJ_HorizontalAngle(object, &rSight, &rAnimSight);
  const float Hy = yaw(&hSight), Hp = pitch(&hSight);
  const float Ny = yaw(&nSight), Np = pitch(&nSight);
  const float Na = pitch(&nAnimSight);

  bool fallback = !active || (target->x == 0.0f && target->y == 0.0f && target->z == 0.0f);
  float Wy = 0.0f, Wp = 0.0f;
  if (!fallback) {
    MATH_tdst_Vector d;
    MATH_SubVector(&d, target, OBJ_pst_GetPosition(head));
    MATH_NormalizeEqualVector(&d);
    Wy = yaw(&d);
    Wp = pitch(&d) + e;
    // Leaves 10 degrees of slack: type 0 allows 120, so a target at 125 is still followed and held
    // at 120, while one at 131 sends the head back to the animation.
    if (bClamp && (Wy > hYaw + 0.17453294f || Wy < -hYaw - 0.17453294f)) fallback = true;
  }
  if (fallback) {
    Wy = yaw(&hAnimSight);
    Wp = pitch(&hAnimSight);
  }
  float WN;
  // Neck yaw: the animation's on fallback, the head's with bSameYaw, its own present one with
  // bZeroYaw, otherwise a third of the head's, so 60 degrees give 20.
  if (fallback)
    WN = yaw(&nAnimSight);
  else if (bSameYaw)
    WN = Wy;
  else if (bZeroYaw)
    WN = Ny;
  else
    WN = Wy / 3.0f;

  float K = D;
  // The root's turn is added only when it leads towards the wanted yaw: going from 0.5 to 1.0, a D
  // of 0.1 is kept and -0.1 is dropped. At speed 1 the step already covers the whole way.
  if (speed == 1.0f || (D != 0.0f && ((D < 0.0f && Hy < Wy) || (D > 0.0f && Wy < Hy)))) K = 0.0f;

  float hYawStep = 0.0f, hPitchStep = 0.0f, nYawStep = 0.0f;
  // Without bClamp, a head held at one yaw limit with its target past the opposite one stays put
  // instead of swinging across the front. With the head at 90 degrees, that limit and a target at
  // -100, neither head nor neck gets a step.
  const bool stuck = !bClamp && ((std::fabs(Hy - hYaw) < 0.001f && Wy < -hYaw) ||
                                 (std::fabs(Hy + hYaw) < 0.001f && Wy > hYaw));
  if (!stuck) {
    const float lo = Hy < Hy + D ? Hy : Hy + D;
    const float hi = Hy < Hy + D ? Hy + D : Hy;
    // The turn alone would reach or pass the wanted yaw, so the head lands on it exactly: from 0
    // with D at 0.2, a wanted yaw of 0.1 gives a step of 0.1.
    if (D != 0.0f && Wy >= lo && Wy <= hi) {
      hYawStep = Wy - Hy;
    } else {
      hYawStep = (Wy - Hy) * speed + K;
      hYawStep = Clamp(Hy + hYawStep, -hYaw, hYaw) - Hy;
    }
    hPitchStep = (Wp - Hp) * speed;
    hPitchStep = Clamp(Hp + hPitchStep, pLo, pHi) - Hp;
    nYawStep = (WN - Ny) * speed + K;
    nYawStep = Clamp(Ny + nYawStep, -nYaw, nYaw) - Ny;
  }

  OBJ_tdst_Hierarchy* hh = OBJ_pst_GetHierarchy(head);
  OBJ_tdst_Hierarchy* nh = OBJ_pst_GetHierarchy(neck);
  // Put back at the end over the recomputed local matrices, so the bones turn but keep their
  // offset from their father.
  const MATH_tdst_Vector hLocalT = hh ? hh->st_LocalMatrix.T : MATH_tdst_Vector{0, 0, 0};
  const MATH_tdst_Vector nLocalT = nh ? nh->st_LocalMatrix.T : MATH_tdst_Vector{0, 0, 0};

  MATH_tdst_Matrix* hm = OBJ_pst_GetAbsoluteMatrix(head);
  if (std::fabs(hYawStep) >= 1e-05f) MATH_RotateGlobalZ(hm, hYawStep);
  if (std::fabs(hPitchStep) >= 1e-05f) MATH_RotateLocalX(hm, hPitchStep);
  MATH_tdst_Vector s = Sight(hm);
  MATH_MakeSightMatrixKeep(hm, &s, &hAnim.K);
  MATH_tdst_Matrix* nm = OBJ_pst_GetAbsoluteMatrix(neck);
  if (std::fabs(nYawStep) >= 1e-05f) MATH_RotateGlobalZ(nm, nYawStep);
  // The neck takes the animated pitch at once, without speed or limit; only its yaw follows the
  // target.
  if (std::fabs(Na - Np) >= 1e-05f) MATH_RotateLocalX(nm, Na - Np);
  s = Sight(nm);
  MATH_MakeSightMatrixKeep(nm, &s, &nAnim.K);

  // The neck goes first: when it is the head's father, its matrix is recomputed from its local
  // one, which must already hold the new rotation.
  for (OBJ_tdst_GameObject* bone : {neck, head}) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(bone);
    if (!h || !h->pst_Father) continue;
    OBJ_tdst_GameObject* f = h->pst_Father.get();
    if (OBJ_pst_GetHierarchy(f) && OBJ_pst_GetHierarchy(f)->pst_Father)
      OBJ_ComputeHierarchyMatrix(f, OBJ_pst_GetAbsoluteMatrix(f), true);
    OBJ_ComputeLocalFromGlobal(bone);
    h->st_LocalMatrix.T = bone == head ? hLocalT : nLocalT;
  }
}
