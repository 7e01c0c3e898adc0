// Every swinging type read, reset, stepped for many frames, copied and
// destroyed gives back every block it took.
#include "swing_fixture.h"

namespace mdf_swing_life_test {

using namespace swing;

class SwingLife : public SwingTest {};

// The leak check compares LiveBlocks before and after three full rounds per type, so one block
// lost in each round would show as before + 3.
TEST_F(SwingLife, EveryTypeGivesBackWhatItTook) {
  OBJ_tdst_GameObject* root = Object();
  OBJ_tdst_GameObject* middle = Child(root, 0, 0, -1);
  OBJ_tdst_GameObject* owner = Child(middle, 1, 0, 0, OBJ_C_IdentityFlag_Visu);
  OBJ_SetExtraMatrixCount(owner, 2, false);
  Group(owner, {middle, owner});
  mdftool::Spring bone;
  // Sized so the bone carries a nested array; the gizmo and instance records below each hold two
  // copies of it.
  bone.planes.resize(3);
  mdftool::GizmoSprings gizmos;
  gizmos.entries = {{0, {}, bone}, {1, {}, bone}};
  mdftool::SpringInstances instances;
  instances.entries = {{{}, {}, bone}, {{}, {}, bone}};
  mdftool::ParticleChain chain;
  chain.nbNodes = 2;
  mdftool::FollowerChain follow;
  follow.nbObjects = 2;
  const std::pair<u32, Bytes> records[] = {
      {MDF_C_Type_Chain, mdftool::ParticleChainData(chain)},
      {MDF_C_Type_LagOrientation, mdftool::LagOrientationData(0, 1, 1, 1, 0)},
      {MDF_C_Type_FollowerChain, mdftool::FollowerChainData(follow)},
      {MDF_C_Type_DanglingChild, mdftool::DangleData({})},
      {MDF_C_Type_SpringBone, mdftool::SpringData(bone)},
      {MDF_C_Type_WindSource, mdftool::WindSourceData({})},
      {MDF_C_Type_GizmoSprings, mdftool::GizmoSpringsData(gizmos)},
      {MDF_C_Type_SpringInstances, mdftool::SpringInstancesData(instances)},
  };
  void (*savedDraw)(OBJ_tdst_GameObject*) = MDF_gpfn_InstanceDraw;
  MDF_gpfn_InstanceDraw = [](OBJ_tdst_GameObject*) {};
  for (const auto& [type, data] : records) {
    // Taken after the objects and records are built, so their own blocks don't enter the
    // comparison.
    const u32 before = LiveBlocks();
    for (int round = 0; round < 3; ++round) {
      MDF_tdst_Modifier* m = nullptr;
      ASSERT_GT(Read(owner, type, data, &m), 0) << type;
      // The same record read twice: the second read replaces the first's arrays.
      Bytes copy = data;
      // The spare byte lies beyond the cursor's end, which stays at data.size().
      copy.push_back(0);
      LOA_tdst_Cursor c{copy.data(), copy.data() + data.size(), false};
      m->pst_Type->pfn_Load(m, &c);
      for (int frame = 0; frame < 20; ++frame) {
        // Resets at frames 0, 7 and 14, so state is rebuilt both before the first step and midway.
        if (frame % 7 == 0) Reinit(m);
        Apply(m);
      }
      MDF_tdst_Modifier* dup = MDF_CreateModifier(owner, type, m->p_Data.get());
      Apply(dup);
      MDF_Modifier_Delete(dup);
      // Clears the owner's list before m is deleted, so the next round doesn't start from a freed
      // modifier.
      owner->pst_Behaviour->pst_Modifiers = nullptr;
      MDF_Modifier_Delete(m);
    }
    EXPECT_EQ(LiveBlocks(), before) << "type " << type;
  }
  MDF_gpfn_InstanceDraw = savedDraw;
}

}  // namespace mdf_swing_life_test
