// Small hierarchies for the swinging modifiers' tests: objects, children,
// modifiers linked to their owners, stored records read through the
// modifier chain reader, and a rewinding recorder.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "base/bigfile/big_stream.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "mdf/mdf_writer.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_swing.h"
#include "modifiers/mdf/mdf_types.h"
#include "support/live_blocks.h"

namespace swing {

using V = MATH_tdst_Vector;
using mdftool::Bytes;

inline MATH_tdst_Matrix At(float x, float y, float z) {
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.T = V{x, y, z};
  m.lType |= MATH_Ci_Translation;
  return m;
}

// Blocks alive in the default allocator.
inline u32 LiveBlocks() { return test::LiveEngineBlocks(); }

inline void ExpectVec(const V& v, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

class SwingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    Stream(false);
    frameTime_ = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 1.0f / 30.0f;
    recorder_ = VCR_gpst_Recorder;
    VCR_gpst_Recorder = nullptr;
  }
  void TearDown() override {
    for (auto& [o, g] : groups_) {
      o->pst_Behaviour->pst_Group = nullptr;
      GRP_FreeGroupTable(g);
    }
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    ENG_gf_FrameTime = frameTime_;
    Stream(false);
    LOA_gb_BigEndianData = 0;
    VCR_gpst_Recorder = recorder_;
  }
  // Records read as from a binarized stream (fields absent from streams
  // left out) or from plain data.
  static void Stream(bool on) {
    LOA_gb_DynamicLoading = on ? 1 : 0;
    LOA_gi_SpeedMode = on ? LOA_kSpeedModeOn : 0;
  }
  OBJ_tdst_GameObject* Object(float x = 0, float y = 0, float z = 0, u32 extra = 0) {
    OBJ_tdst_GameObject* o =
        OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | extra);
    OBJ_EnsureBehaviourParts(o);
    *OBJ_pst_GetAbsoluteMatrix(o) = At(x, y, z);
    objects_.push_back(o);
    return o;
  }
  // A child whose local (and initial) matrix places it at (x, y, z) from its
  // father.
  OBJ_tdst_GameObject* Child(OBJ_tdst_GameObject* father, float x, float y, float z, u32 extra = 0) {
    OBJ_tdst_GameObject* o =
        Object(0, 0, 0, OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_HasInitialPos | extra);
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    h->pst_Father = father;
    h->pst_InitialFather = father;
    h->st_LocalMatrix = At(x, y, z);
    *OBJ_pst_GetInitialMatrix(o) = At(x, y, z);
    OBJ_ComputeGlobalFromLocal(o);
    return o;
  }
  // The owner's group holds the objects in order.
  void Group(OBJ_tdst_GameObject* owner, const std::vector<OBJ_tdst_GameObject*>& members) {
    GRP_tdst_Group* g = GRP_Create();
    for (OBJ_tdst_GameObject* o : members) GRP_AddObject(g, o);
    owner->pst_Behaviour->pst_Group = g;
    groups_.emplace_back(owner, g);
  }
  // A new modifier of the type (or one read from stored data) at the head
  // of the object's list.
  MDF_tdst_Modifier* Add(OBJ_tdst_GameObject* o, u32 type, void* source = nullptr) {
    MDF_tdst_Modifier* m = MDF_CreateModifier(o, type, source);
    Link(o, m);
    return m;
  }
  static void Link(OBJ_tdst_GameObject* o, MDF_tdst_Modifier* m) {
    m->pst_Next = o->pst_Behaviour->pst_Modifiers;
    if (m->pst_Next) m->pst_Next->pst_Prev = m;
    o->pst_Behaviour->pst_Modifiers = m;
  }
  // Reads one stored record of the type into a new modifier of the object;
  // the bytes the type's Load used, -1 when it refused the record.
  static i64 Read(OBJ_tdst_GameObject* o, u32 type, const Bytes& data, MDF_tdst_Modifier** out = nullptr) {
    MDF_tdst_Modifier* m = MDF_CreateModifier(o, type, nullptr);
    Bytes copy = data;
    copy.push_back(0);
    LOA_tdst_Cursor c{copy.data(), copy.data() + data.size(), false};
    const u32 used = MDF_gast_Types[type].pfn_Load(m, &c);
    if (c.b_Bad) {
      MDF_Modifier_Delete(m);
      if (out) *out = nullptr;
      return -1;
    }
    Link(o, m);
    if (out) *out = m;
    return used;
  }
  static void Reinit(MDF_tdst_Modifier* m) { m->pst_Type->pfn_Reinit(m); }
  static void Apply(MDF_tdst_Modifier* m) { m->pst_Type->pfn_Apply(m, nullptr); }
  template <class T>
  static T* Data(MDF_tdst_Modifier* m) {
    return static_cast<T*>(m->p_Data.get());
  }
  static MATH_tdst_Matrix* M(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o); }
  static V& Pos(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o)->T; }

  // While alive, the time recorder rewinds.
  struct Rewinding {
    VCR_tdst_Recorder recorder{};
    VCR_tdst_Recorder* saved;
    explicit Rewinding(float speed = 1.0f) {
      recorder.l_State = VCR_C_Rewinding;
      recorder.f_RewindSpeed = speed;
      saved = VCR_gpst_Recorder;
      VCR_gpst_Recorder = &recorder;
    }
    ~Rewinding() { VCR_gpst_Recorder = saved; }
  };

  std::vector<OBJ_tdst_GameObject*> objects_;
  std::vector<std::pair<OBJ_tdst_GameObject*, GRP_tdst_Group*>> groups_;
  float frameTime_ = 0;
  VCR_tdst_Recorder* recorder_ = nullptr;
};

}  // namespace swing
