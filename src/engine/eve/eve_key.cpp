// Interpolation keys: events that place an object or a bone along a path of
// points and rotations while they are the current event of a track.
#include <algorithm>
#include <cstring>

#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"

namespace {

// Stored integers times these units give components in about -1 to 1: a byte of 127 gives 1.0, an
// s16 of 16384 gives 0.5, and a 23-bit magnitude of 0x400000 gives 0.5. EVE_GetKeyQuaternion picks
// the unit by the key's type bits.
constexpr float kQuat8Unit = 0.007874016f;
constexpr float kQuat16Unit = 1.0f / 32768.0f;
constexpr float kQuat24Unit = 1.1920930e-07f;

// The masked bits are the number of points, at 12 bytes each. Points come first in a key, so this
// is also the offset of what follows them: two points put the next part at byte 24.
u32 PointBytes(u16 type) { return 12u * (type & EVE_C_Key_PointMask); }

// Bytes of a key's fields (its size less the 4-byte header).
u32 KeyFieldBytes(const EVE_tdst_Event* e) {
  u32 size;
  // An odd data word is a packed key: the low 16 bits hold 2 x size + 1 and the high 16 the type.
  // A low half of 25 means size 12, so 8 bytes of fields. An even word points to a block that
  // starts with its size.
  if (e->p_Data & 1) {
    size = (e->p_Data & 0xFFFF) >> 1;
  } else {
    u16 s;
    std::memcpy(&s, plat::WordToPtr<u8>(e->p_Data), 2);
    size = s;
  }
  // A size below the header's 4 bytes would wrap to a huge unsigned number and let KeyPart accept
  // anything.
  return size < 4 ? 0 : size - 4;
}

// Bytes of the quaternion a key of this type stores.
u32 QuaternionBytes(u16 type) {
  // The tests run in the same order as in EVE_GetKeyQuaternion, so that the size checked is the
  // size read even if more than one format bit is set. With no format bit the key stores four
  // floats.
  if (type & EVE_C_Key_Quat8) return 4;
  if (type & EVE_C_Key_Quat16) return 8;
  if (type & EVE_C_Key_Quat24) return 12;
  return 16;
}

// The fields of a key (after its 4-byte header), and its type.
u8* KeyFields(EVE_tdst_Event* e, u16* type) {
  *type = EVE_C_Key_Invalid;
  if (!e || !e->p_Data) return nullptr;
  if (e->p_Data & 1) {
    // A packed word holds no address, so its data is found through the track being played or
    // loaded. EVE_gpst_CurrentTrack must therefore be the track that owns this event; ParseList's
    // event reader sets it for the same reason.
    EVE_tdst_Track* track = EVE_gpst_CurrentTrack;
    if (!track || !track->p_Data || !track->dst_Event) return nullptr;
    const u32 s = (e->p_Data & 0xFFFF) >> 1;
    if (s < 4) return nullptr;
    const intptr_t index = e - track->dst_Event.get();
    if (index < 0 || index >= track->uw_NbEvents) return nullptr;
    *type = static_cast<u16>(e->p_Data >> 16);
    // Packed keys have no header in the block and share one slot size, so the event's index gives
    // the place: size 12 and index 3 give byte 24.
    return track->p_Data.get() + static_cast<u32>(index) * (s - 4);
  }
  u8* block = plat::WordToPtr<u8>(e->p_Data);
  u16 t;
  std::memcpy(&t, block + 2, 2);
  *type = t;
  return block + 4;
}

// The part [offset, offset + size) of a key's fields, or null where the
// key's bytes end before it: a type may name a part its key does not hold.
u8* KeyPart(EVE_tdst_Event* e, u8* fields, u32 offset, u32 size) {
  // This check is what keeps the getters inside the key, since the type bits come from data and
  // may promise more than the size allows.
  if (!fields || KeyFieldBytes(e) < offset + size) return nullptr;
  return fields + offset;
}

// Event lengths are counted in frames of 1/60: 30 frames give 0.5. The result is compared with the
// track state's time.
inline float Duration(const EVE_tdst_Event* e) { return static_cast<float>(e->uw_NumFrames) / 60.0f; }

// Negating y and z mirrors a rotation across the plane x = 0. It goes with the negated x of
// mirrored positions in EVE_PlayKey.
void Mirror(MATH_tdst_Quaternion* q) {
  q->y = -q->y;
  q->z = -q->z;
}

// The rotation of a key at its start, as a quaternion; false where the key
// does not hold its matrix.
bool KeyStartQuaternion(MATH_tdst_Quaternion* q, EVE_tdst_Event* e, u16 type) {
  if (type & EVE_C_Key_Matrix) {
    const MATH_tdst_Matrix* m = EVE_GetKeyMatrix(e);
    if (!m) return false;
    MATH_MatrixToQuaternion(q, m);
  } else {
    EVE_GetKeyQuaternion(q, e);
  }
  if (e->uw_Flags & EVE_C_EventFlag_Symetric) Mirror(q);
  return true;
}

// The rotation at a key's own end; false where the key does not hold it.
bool KeyEndQuaternion(MATH_tdst_Quaternion* q, EVE_tdst_Event* e, u16 type) {
  const u8* end = static_cast<const u8*>(EVE_GetKeyEnd(e));
  if (!end) return false;
  if (type & EVE_C_Key_Matrix) {
    MATH_tdst_Matrix m;
    std::memcpy(&m, end, sizeof m);
    MATH_MatrixToQuaternion(q, &m);
  } else {
    // The end is copied as four floats, whatever compressed format the start quaternion uses.
    std::memcpy(q, end, sizeof *q);
  }
  return true;
}

// The hierarchy matrix of an object (its global matrix without a father).
void HierarchyMatrix(OBJ_tdst_GameObject* o, MATH_tdst_Matrix* out) {
  *out = *OBJ_pst_GetAbsoluteMatrix(o);
  OBJ_ComputeHierarchyMatrix(o, out, true);
}

OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_Father.get() : nullptr;
}

// This can differ from FatherOf: EVE_PlayKey may hang a bone under the track's object, while the
// initial father still tells which chain the bone belongs to.
OBJ_tdst_GameObject* InitialFatherOf(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_InitialFather.get() : nullptr;
}

// local = m x inverse(reference), orthonormalised.
void SetLocal(OBJ_tdst_GameObject* o, const MATH_tdst_Matrix* m, const MATH_tdst_Matrix* reference) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  if (!h) return;
  MATH_tdst_Matrix inv;
  MATH_InvertMatrix(&inv, reference);
  MATH_MulMatrixMatrix(&h->st_LocalMatrix, m, &inv);
  // The inversion and product can leave scale or rounding drift in the axes; this brings them back
  // to unit length and right angles.
  MATH_Orthonormalize(&h->st_LocalMatrix);
}

// The initial matrix, or the global matrix of an object without one.
const MATH_tdst_Matrix* InitialOrGlobal(OBJ_tdst_GameObject* o) {
  const MATH_tdst_Matrix* m = OBJ_pst_GetInitialMatrix(o);
  return m ? m : OBJ_pst_GetAbsoluteMatrix(o);
}

// Bends the bone's two ancestors so that the bone reaches its key.
void TwoBoneBend(OBJ_tdst_GameObject* bone) {
  if (!FatherOf(bone)) return;
  OBJ_tdst_GameObject* F = InitialFatherOf(bone);
  if (!F || !FatherOf(F)) return;
  // The chain G, F, bone follows initial fathers because an attached bone's current father is the
  // track's object, not F. If a link is missing, nothing is bent.
  OBJ_tdst_GameObject* G = InitialFatherOf(F);
  if (!G) return;
  const MATH_tdst_Matrix* fInitial = InitialOrGlobal(F);
  const MATH_tdst_Matrix* bInitial = InitialOrGlobal(bone);
  MATH_tdst_Matrix gm, fm, bm;
  HierarchyMatrix(G, &gm);
  HierarchyMatrix(F, &fm);
  HierarchyMatrix(bone, &bm);
  // Segment lengths come from the initial matrices rather than the current pose, so a bend in one
  // frame does not change the lengths used in the next.
  const float l1 = MATH_NormVector(&fInitial->T);
  const float l2 = MATH_NormVector(&bInitial->T);
  MDF_SolveTwoBoneIK(&gm, &fm, &bm, l1, l2);
  if (OBJ_tdst_GameObject* gf = FatherOf(G)) {
    MATH_tdst_Matrix ref;
    HierarchyMatrix(gf, &ref);
    SetLocal(G, &gm, &ref);
  }
  // F is expressed relative to the solved matrix of G, not the one G had before the solve;
  // otherwise the bend at G would be counted wrongly in F.
  SetLocal(F, &fm, &gm);
  // The bone is written relative to its current father, which may be the track's object instead of
  // F.
  if (OBJ_tdst_GameObject* bf = FatherOf(bone)) {
    MATH_tdst_Matrix ref;
    HierarchyMatrix(bf, &ref);
    SetLocal(bone, &bm, &ref);
  }
}

// The matrix where a movement-zone object's zone set stands, or null.
MATH_tdst_Matrix* ZoneSetMatrix(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDM)) return nullptr;
  OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour;
  COL_tdst_CollisionParts* col = beh ? beh->pst_Collision.get() : nullptr;
  COL_tdst_ZoneSet* zones = col ? col->pst_Zones.get() : nullptr;
  return zones ? zones->pst_RefMatrix.get() : nullptr;
}

void CopyOutQuaternion(const MATH_tdst_Quaternion* q) {
  // The output is optional: a null pointer means that no caller wants the quaternion.
  if (EVE_gpf_OutQuaternion) std::memcpy(EVE_gpf_OutQuaternion, q, sizeof *q);
}

}  // namespace

// Gives EVE_C_Key_Invalid for a null event, an event without data, or a packed key that does not
// belong to the current track. Callers test for it before they look at any type bit.
u16 EVE_GetKeyType(EVE_tdst_Event* event) {
  u16 type;
  KeyFields(event, &type);
  return type;
}

// The result points into the key's own bytes. After EVE_ResolveTrack a symmetric event shares the
// data of its source key, so the points come back unmirrored and the caller must flip them.
MATH_tdst_Vector* EVE_GetKeyPosition(EVE_tdst_Event* event) {
  u16 type;
  u8* f = KeyFields(event, &type);
  if (!f || type == EVE_C_Key_Invalid || !(type & EVE_C_Key_PointMask)) return nullptr;
  return reinterpret_cast<MATH_tdst_Vector*>(KeyPart(event, f, 0, PointBytes(type)));
}

// The matrix follows the points and takes 68 bytes: 16 floats and the 32-bit type word.
MATH_tdst_Matrix* EVE_GetKeyMatrix(EVE_tdst_Event* event) {
  u16 type;
  u8* f = KeyFields(event, &type);
  if (!f || type == EVE_C_Key_Invalid || !(type & EVE_C_Key_Matrix)) return nullptr;
  return reinterpret_cast<MATH_tdst_Matrix*>(KeyPart(event, f, PointBytes(type), sizeof(MATH_tdst_Matrix)));
}

// Returns the raw stored form, which may be bytes, s16, 24-bit or float components;
// EVE_GetKeyQuaternion decodes it. The caller's type, not the event's, decides offset and size, so
// pass the result of EVE_GetKeyType.
void* EVE_GetKeyQuaternionData(EVE_tdst_Event* event, u16 type) {
  u16 own;
  u8* f = KeyFields(event, &own);
  if (!f || type == EVE_C_Key_Invalid || !(type & EVE_C_Key_Quaternion)) return nullptr;
  return KeyPart(event, f, PointBytes(type), QuaternionBytes(type));
}

void* EVE_GetKeyEnd(EVE_tdst_Event* event) {
  u16 type;
  u8* f = KeyFields(event, &type);
  if (!f || type == EVE_C_Key_Invalid || !(type & EVE_C_Key_OwnEnd)) return nullptr;
  // The end is read as a matrix, a quaternion or a point, like the key's
  // start.
  const u32 size = (type & EVE_C_Key_Matrix)       ? sizeof(MATH_tdst_Matrix)
                   : (type & EVE_C_Key_Quaternion) ? sizeof(MATH_tdst_Quaternion)
                                                   : sizeof(MATH_tdst_Vector);
  // An end point comes right after the key's own points: at byte 12 with one point, at byte 24
  // with two.
  if (type & EVE_C_Key_PointMask) return KeyPart(event, f, PointBytes(type), size);
  if (type & EVE_C_Key_Matrix) return KeyPart(event, f, 68, sizeof(MATH_tdst_Matrix));
  if (type & EVE_C_Key_Quaternion) return KeyPart(event, f, 16, sizeof(MATH_tdst_Quaternion));
  return f;
}

u32* EVE_GetKeySpeedCurve(EVE_tdst_Event* event) {
  u16 type;
  u8* f = KeyFields(event, &type);
  if (!f || type == EVE_C_Key_Invalid || !(type & EVE_C_Key_SpeedCurve)) return nullptr;
  u32 offset = PointBytes(type);
  if (type & EVE_C_Key_Matrix) offset += 68;
  // A quaternion's slot counts as 16 bytes here even when it is stored in 8; the loader pads with
  // zeros to match. No length is checked at this point, so EVE_EvalSpeedCurve does that before it
  // reads.
  if (type & EVE_C_Key_Quaternion) offset += 16;
  return reinterpret_cast<u32*>(f + offset);
}

namespace {

// The four components read by one format, built in registers and stored
// whole: four single stores read back as one wide load stall the processor.
template <class Read>
MATH_tdst_Quaternion ReadQuaternion(Read read) {
  return MATH_tdst_Quaternion{read(0), read(1), read(2), read(3)};
}

}  // namespace

void EVE_GetKeyQuaternion(MATH_tdst_Quaternion* out, EVE_tdst_Event* event) {
  u16 type;
  KeyFields(event, &type);
  const u8* p = static_cast<const u8*>(EVE_GetKeyQuaternionData(event, type));
  // Without a stored quaternion, or with too few bytes for it, the result is the identity
  // rotation, so callers always get a usable value.
  if (!p) {
    *out = MATH_tdst_Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
  } else if (type & EVE_C_Key_Quat8) {
    *out = ReadQuaternion([p](int i) { return static_cast<float>(static_cast<i8>(p[i])) * kQuat8Unit; });
  } else if (type & EVE_C_Key_Quat16) {
    *out = ReadQuaternion([p](int i) {
      i16 v;
      // Copied rather than read through a cast pointer, because key data need not lie on an
      // aligned address.
      std::memcpy(&v, p + 2 * i, 2);
      return static_cast<float>(v) * kQuat16Unit;
    });
  } else if (type & EVE_C_Key_Quat24) {
    *out = ReadQuaternion([p](int i) {
      const u8* b = p + 3 * i;
      // Three bytes, high byte first, with the sign in the top bit and not in two's complement: C0
      // 00 00 has magnitude 0x400000, which is 0.5, and the sign bit makes it -0.5.
      const u32 magnitude = (static_cast<u32>(b[0] & 0x7F) << 16) | (static_cast<u32>(b[1]) << 8) | b[2];
      const float v = static_cast<float>(magnitude) * kQuat24Unit;
      return (b[0] & 0x80) ? -v : v;
    });
  } else {
    *out = ReadQuaternion([p](int i) {
      float f;
      std::memcpy(&f, p + 4 * i, 4);
      return f;
    });
  }
}

void EVE_SetKeyQuaternion(EVE_tdst_Event* event, const MATH_tdst_Quaternion* q) {
  u16 type;
  KeyFields(event, &type);
  // Four floats: a key with fewer bytes there has no room for them.
  if (type == EVE_C_Key_Invalid || KeyFieldBytes(event) < PointBytes(type) + sizeof *q) return;
  // Keys made by EVE_PreallocKeyEvents reserve 16 bytes for the quaternion and pass the check
  // above. A key that holds four s16 in 8 bytes is left unchanged, since the floats would run into
  // the next key.
  if (void* p = EVE_GetKeyQuaternionData(event, type)) std::memcpy(p, q, sizeof *q);
}

// Turns elapsed time into curve time by adding up speed x duration over the segments before t.
// With speeds 2 then 0.5 and the change at 0.5, t = 0.75 gives 0.5 x 2 + 0.25 x 0.5 = 1.125. A key
// without a valid curve returns t itself.
float EVE_EvalSpeedCurve(EVE_tdst_Event* event, float t) {
  u32* curve = EVE_GetKeySpeedCurve(event);
  if (!curve) return t;
  // A curve, or a count, beyond the key's own bytes is not a curve.
  u16 type;
  const u8* fields = KeyFields(event, &type);
  const u32 bytes = KeyFieldBytes(event);
  const u32 at = static_cast<u32>(reinterpret_cast<const u8*>(curve) - fields);
  // The offset is compared before the subtraction so that the unsigned difference cannot wrap.
  if (at > bytes || bytes - at < 4) return t;
  // The curve sits where the key's bytes put it, not always on a 4-byte
  // boundary: its words are copied out.
  const u8* words = reinterpret_cast<const u8*>(curve);
  u32 n;
  std::memcpy(&n, words, 4);
  // A curve of n segments takes 8n bytes, count included: the count, s_0, then a pair for each
  // later segment. Dividing the room by 8 avoids an overflow of 8 x n, and n = 0 has no speed to
  // read.
  if (n == 0 || n > (bytes - at) / 8) return t;
  // Pairs (t_k, s_k) start at the count itself, t_0 being 0.
  auto F = [&](u32 i) {
    float x;
    std::memcpy(&x, words + 4 * i, 4);
    return x;
  };
  auto T = [&](u32 k) { return k == 0 ? 0.0f : F(2 * k); };
  auto S = [&](u32 k) { return F(2 * k + 1); };
  float sum = 0.0f;
  u32 j = 0;
  // Stops at the last segment that has started by t. Past the final start time the last speed goes
  // on, so the result can exceed the key's duration; callers clamp there. The times are expected
  // in rising order.
  while (j + 1 < n && T(j + 1) <= t) {
    sum += (T(j + 1) - T(j)) * S(j);
    ++j;
  }
  return sum + (t - T(j)) * S(j);
}

void EVE_SetKeyRotation(MATH_tdst_Matrix* out, EVE_tdst_Event* event, i32 bEnd) {
  const u16 type = EVE_GetKeyType(event);
  if (type == EVE_C_Key_Invalid || !(type & (EVE_C_Key_Matrix | EVE_C_Key_Quaternion))) return;
  const bool mirror = event->uw_Flags & EVE_C_EventFlag_Symetric;
  MATH_tdst_Quaternion q;
  if (type & EVE_C_Key_Matrix) {
    const void* m = bEnd ? EVE_GetKeyEnd(event) : EVE_GetKeyMatrix(event);
    if (!m) return;
    std::memcpy(out, m, sizeof *out);
    // An unmirrored matrix is used exactly as stored, with its translation and type word. No
    // quaternion is computed on this path, so the optional output quaternion keeps its previous
    // value.
    if (!mirror) return;
    MATH_MatrixToQuaternion(&q, out);
    Mirror(&q);
    MATH_QuaternionToMatrix(out, &q);
  } else {
    if (bEnd) {
      const void* e = EVE_GetKeyEnd(event);
      if (!e) return;
      std::memcpy(&q, e, sizeof q);
    } else {
      EVE_GetKeyQuaternion(&q, event);
    }
    if (mirror) Mirror(&q);
    // The caller's matrix may carry old type bits; the matrix branch replaces them with the key's
    // own, so they are cleared here.
    out->lType = 0;
    MATH_QuaternionToMatrix(out, &q);
  }
  CopyOutQuaternion(&q);
}

void EVE_InterpolateKeyRotation(OBJ_tdst_GameObject*, MATH_tdst_Matrix* out, EVE_tdst_Event* event,
                                EVE_tdst_Event* next, float t) {
  const u16 type = EVE_GetKeyType(event);
  if (type == EVE_C_Key_Invalid || !(type & (EVE_C_Key_Matrix | EVE_C_Key_Quaternion))) return;
  const u16 nextType = next ? EVE_GetKeyType(next) : EVE_C_Key_Invalid;
  // A next key with a rotation is needed even if this key stores its own end; otherwise the start
  // rotation is held.
  const bool nextRot = nextType != EVE_C_Key_Invalid && (nextType & (EVE_C_Key_Matrix | EVE_C_Key_Quaternion));
  const float d = Duration(event);
  const bool ownEnd = type & EVE_C_Key_OwnEnd;
  // Zero frames must be caught here, since the duration is the divisor in the slerp below.
  if (event->uw_NumFrames == 0 || !nextRot || (event->uw_Flags & EVE_C_EventFlag_Hold)) {
    EVE_SetKeyRotation(out, event, 0);
    return;
  }
  if (d <= t) {
    if (ownEnd)
      EVE_SetKeyRotation(out, event, 1);
    else
      EVE_SetKeyRotation(out, next, 0);
    return;
  }
  MATH_tdst_Quaternion q0, q1, q;
  if (!KeyStartQuaternion(&q0, event, type)) return;
  if (ownEnd) {
    // The own end is mirrored by the next event's flag, like the next key.
    if (!KeyEndQuaternion(&q1, event, type)) return;
    if (next->uw_Flags & EVE_C_EventFlag_Symetric) Mirror(&q1);
  } else if (!KeyStartQuaternion(&q1, next, nextType)) {
    return;
  }
  // The fraction lies below 1 because later times returned above: 30 frames and t = 0.125 give
  // 0.125 / 0.5 = 0.25.
  MATH_QuaternionSlerp(&q, &q0, &q1, t / d, 1);
  MATH_QuaternionToMatrix(out, &q);
  CopyOutQuaternion(&q);
}

// Plays one key of the current track on the object or bone it drives. The track, state and object
// come from the EVE_g globals, which must be set first. It picks the matrix to write and the next
// key, remaps time, settles the bone's father, then writes position and rotation, and last bends
// the bone's chain.
void EVE_PlayKey(EVE_tdst_Event* event) {
  EVE_tdst_Track* track = EVE_gpst_CurrentTrack;
  EVE_tdst_TrackState* state = EVE_gpst_CurrentState;
  if (!track || !state) return;
  const u16 type = EVE_GetKeyType(event);
  if (type == EVE_C_Key_Invalid) return;

  // The object the key moves.
  OBJ_tdst_GameObject* target = EVE_gpst_CurrentGO;
  if (!target) return;
  OBJ_tdst_GameObject* object = target;
  // Track number -1 drives the object itself; 0 and up is a bone index, checked against the bone
  // count below.
  const bool bone = track->w_TrackNumber != -1;
  if (bone) {
    if (track->w_TrackNumber < 0 || !OBJ_pst_GetAnim(target)) return;
    const u32 index = static_cast<u32>(track->w_TrackNumber);
    if (index >= ANI_GetBoneCount(target)) return;
    object = ANI_GetBone(target, index);
    if (!object) return;
    if (!EVE_gb_WorldUpdate && (object->ul_StatusFlags & 0x80000000u)) return;
  }

  // The matrix to write.
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
  // A local matrix only makes sense under a father, so an object without one gets its global
  // matrix written even when local output is asked for.
  const bool writeLocal = EVE_gb_WriteBoneLocal && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && h &&
                          h->pst_Father;
  MATH_tdst_Matrix* m = writeLocal ? &h->st_LocalMatrix : OBJ_pst_GetAbsoluteMatrix(object);

  // The next key.
  const u16 current = state->uw_CurrentEvent;
  EVE_tdst_Event* next;
  // The last event goes on to event 0 in a looping track and otherwise to itself. Using itself
  // rather than null matters: a last key with its own end still interpolates towards it, while one
  // without stays at its start.
  if (current + 1u < track->uw_NbEvents)
    next = EVE_GetEvent(track, state, current + 1u);
  else
    next = (track->uw_Flags & EVE_C_Track_Loop) ? EVE_GetEvent(track, state, 0) : event;
  const u16 nextKind = EVE_w_EventType(next);
  if (nextKind != EVE_C_EventType_Plain && nextKind != EVE_C_EventType_InterpolationKey) return;
  u16 nextType = EVE_C_Key_Invalid;
  if (nextKind == EVE_C_EventType_InterpolationKey) {
    nextType = EVE_GetKeyType(next);
    if (nextType == EVE_C_Key_Invalid) return;
  } else {
    // A plain event has no key to move towards, so the current key holds its start values. Any
    // other kind of next event has already stopped the key from playing.
    next = nullptr;
  }

  float t = state->f_Time;
  if (type & EVE_C_Key_SpeedCurve) t = EVE_EvalSpeedCurve(event, t);

  // Bone attach.
  if (bone && writeLocal) {
    // An attaching key hangs the bone under the track's object; a key without that bit gives it
    // back to its initial father.
    OBJ_tdst_GameObject* wanted = (type & EVE_C_Key_BoneAttach) ? EVE_gpst_CurrentGO : h->pst_InitialFather.get();
    if (wanted && h->pst_Father.get() != wanted) {
      h->pst_Father = wanted;
      // The local matrix is relative to the father, so it must be rebuilt from the global one
      // after the change, or the bone would jump.
      OBJ_ComputeLocalFromGlobal(object);
    }
  }
  const bool boneUnderTrack = bone && writeLocal && h->pst_Father.get() == EVE_gpst_CurrentGO;

  // M = root matrix followed by the inverse of the track object's matrix.
  MATH_tdst_Matrix M;
  // For a bone under the track's object, M takes key values through the root matrix and then into
  // that object's space. Without a root matrix the values are used as they are.
  const bool useM = boneUnderTrack && EVE_gpst_RootMatrix;
  if (useM) {
    OBJ_tdst_Hierarchy* th = OBJ_pst_GetHierarchy(EVE_gpst_CurrentGO);
    const MATH_tdst_Matrix* tm =
        (th && th->pst_Father) ? &th->st_LocalMatrix : OBJ_pst_GetAbsoluteMatrix(EVE_gpst_CurrentGO);
    MATH_tdst_Matrix inv;
    MATH_InvertMatrix(&inv, tm);
    MATH_MulMatrixMatrix(&M, EVE_gpst_RootMatrix, &inv);
  }

  // Root-relative: a track of this list up to the current one acts on the
  // same object and starts with a key flagged 0x4.
  bool rootRelative = false;
  if (!bone && EVE_gpst_RootMatrix && EVE_gpst_CurrentListTracks) {
    EVE_tdst_ListTracks* list = EVE_gpst_CurrentListTracks;
    for (u32 i = 0; i < list->uw_NbTracks; ++i) {
      EVE_tdst_Track* other = list->dst_Track.get() + i;
      // A track that names no object of its own acts on the list's owner.
      OBJ_tdst_GameObject* go = other->pst_GO ? other->pst_GO.get() : EVE_gpst_CurrentOwner;
      if (go == target && other->w_TrackNumber == -1 && other->uw_NbEvents && other->dst_Event) {
        EVE_tdst_Event* first = other->dst_Event.get();
        if (EVE_w_EventType(first) == EVE_C_EventType_InterpolationKey &&
            (first->uw_Flags & EVE_C_EventFlag_RootMatrix)) {
          rootRelative = true;
          break;
        }
      }
      // Placed after the test, so the current track's first key counts too, but tracks after it do
      // not.
      if (other == track) break;
    }
  }

  // Position.
  if (type & EVE_C_Key_PointMask) {
    const MATH_tdst_Vector* pts = EVE_GetKeyPosition(event);
    if (!pts) return;  // the key does not hold its points
    MATH_tdst_Vector p0 = pts[0];
    if (event->uw_Flags & EVE_C_EventFlag_Symetric) p0.x = -p0.x;
    MATH_tdst_Vector pos = p0;
    const bool nextPoints = next && (nextType & EVE_C_Key_PointMask);
    const float d = Duration(event);
    // The end is the key's own or the first point of the next key. As with rotations, a next key
    // without points means the position stays at p0.
    const auto* end = !nextPoints                    ? nullptr
                      : (type & EVE_C_Key_OwnEnd) ? static_cast<const MATH_tdst_Vector*>(EVE_GetKeyEnd(event))
                                                  : EVE_GetKeyPosition(next);
    if (end && event->uw_NumFrames != 0 && !(event->uw_Flags & EVE_C_EventFlag_Hold)) {
      MATH_tdst_Vector e = *end;
      if (next->uw_Flags & EVE_C_EventFlag_Symetric) e.x = -e.x;
      if (t >= d) {
        pos = e;
      } else {
        const float u = t / d, v = 1.0f - u;
        // The number of points sets the curve: one gives a straight line, two a quadratic Bezier
        // and three a cubic one, with the end as last control point. Halfway, the quadratic
        // weights are 0.25, 0.5 and 0.25.
        const u32 n = type & EVE_C_Key_PointMask;
        if (n == 1) {
          pos.x = v * p0.x + u * e.x;
          pos.y = v * p0.y + u * e.y;
          pos.z = v * p0.z + u * e.z;
        } else if (n == 2) {
          const MATH_tdst_Vector& p1 = pts[1];
          const float a = v * v, b = 2.0f * v * u, c = u * u;
          pos.x = a * p0.x + b * p1.x + c * e.x;
          pos.y = a * p0.y + b * p1.y + c * e.y;
          pos.z = a * p0.z + b * p1.z + c * e.z;
        } else {
          const MATH_tdst_Vector& p1 = pts[1];
          const MATH_tdst_Vector& p2 = pts[2];
          const float a = v * v * v, b = 3.0f * v * v * u, c = 3.0f * v * u * u, dd = u * u * u;
          pos.x = a * p0.x + b * p1.x + c * p2.x + dd * e.x;
          pos.y = a * p0.y + b * p1.y + c * p2.y + dd * e.y;
          pos.z = a * p0.z + b * p1.z + c * p2.z + dd * e.z;
        }
      }
    }
    if (bone) {
      if (useM) MATH_TransformVertex(&pos, &M, &pos);
    } else {
      // Handed out before the root matrix is applied, so the reader gets the position in the key's
      // own space.
      if (EVE_gpst_OutPosition) *EVE_gpst_OutPosition = pos;
      if (rootRelative) MATH_TransformVertex(&pos, EVE_gpst_RootMatrix, &pos);
    }
    m->T = pos;
    m->lType |= MATH_Ci_Translation;
    // A held key carries a movement-zone object's zones with it.
    if (!bone && (event->uw_Flags & EVE_C_EventFlag_Hold)) {
      if (MATH_tdst_Matrix* zm = ZoneSetMatrix(object)) {
        // The zone matrix takes a global position, but pos is relative to the father when the
        // local matrix was written. Converting it only now leaves the value stored in m untouched.
        if (writeLocal) MATH_TransformVertex(&pos, OBJ_pst_GetAbsoluteMatrix(h->pst_Father.get()), &pos);
        zm->T = pos;
      }
    }
  }

  // Rotation.
  if (type & (EVE_C_Key_Matrix | EVE_C_Key_Quaternion)) {
    MATH_tdst_Matrix r;
    // The interpolation leaves its output alone when the key does not hold its rotation bytes; r
    // must then already be a valid matrix, because it is copied to the object below.
    MATH_SetIdentityMatrix(&r);
    EVE_InterpolateKeyRotation(object, &r, event, next, t);
    if (useM) {
      MATH_tdst_Matrix rr;
      MATH_Mul33(&rr, &r, &M, 0);
      r = rr;
    } else if (!bone && rootRelative) {
      MATH_tdst_Matrix rr;
      MATH_Mul33(&rr, &r, EVE_gpst_RootMatrix, 0);
      r = rr;
    }
    // Copies the 3x3 part alone, so that the position written above survives.
    MATH_Copy33Matrix(m, &r);
    m->lType |= MATH_Ci_Rotation;
  }

  // Runs last because it reads the bone's finished position and rotation as the goal for the two
  // ancestors.
  if (bone && (type & EVE_C_Key_BoneAttach) && (type & EVE_C_Key_PointMask)) TwoBoneBend(object);
}

// Gives each event slot of a track a zeroed key of one fixed layout, so that recording can fill
// keys in place. Ring tracks start with an event count of 0, so their capacity comes from the
// state's ring size; without a state the event count is used.
void EVE_PreallocKeyEvents(EVE_tdst_Track* track, EVE_tdst_TrackState* state, u16 eventType, u16 keyType) {
  const u32 capacity = state ? state->uw_RingSize : track->uw_NbEvents;
  if (!capacity || !track->dst_Event) return;
  // One point and a quaternion take 4 + 12 + 16 = 32 bytes, and 60 with an own end. Each part is a
  // multiple of 4, so slot addresses stay even and their words are not mistaken for packed keys.
  u32 size = 4 + PointBytes(keyType);
  if (keyType & EVE_C_Key_Quaternion) size += 16;
  if (keyType & EVE_C_Key_Matrix) size += 68;
  if (keyType & EVE_C_Key_OwnEnd) {
    if (keyType & EVE_C_Key_PointMask) size += 12;
    if (keyType & EVE_C_Key_Matrix) size += 68;
    if (keyType & EVE_C_Key_Quaternion) size += 16;
  }
  // Words of events that pointed into the old block are stale from here on; the loop below gives
  // each slot a new one.
  MEM_Free(track->p_Data.get());
  auto* block = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), capacity * size));
  std::memset(block, 0, capacity * size);
  track->p_Data = block;
  for (u32 i = 0; i < capacity; ++i) {
    u8* slot = block + i * size;
    // Size first, then type: the header that KeyFields and KeyFieldBytes read for unpacked keys.
    const u16 header[2] = {static_cast<u16>(size), keyType};
    std::memcpy(slot, header, 4);
    EVE_tdst_Event* e = track->dst_Event.get() + i;
    // Replaces the whole flag word, so flags such as hold or symmetric must be set after this
    // call.
    e->uw_Flags = eventType;
    e->p_Data = plat::PtrToWord(slot);
  }
}
