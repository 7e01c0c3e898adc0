// A world for the models that work on a skeleton's bones: a rig of three
// bones (channel i is bone i) loaded from its files into the small model
// world; its owner runs its own instance of the model under test (or none),
// and the fixture's plain object is taken out of the pass.
#pragma once
#include <utility>
#include <vector>

#include "ani/ani_writer.h"
#include "base/memory/allocator.h"
#include "engine/ani/shape.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "modifiers/mdf/mdf_data.h"
#include "models/runtime/small_model_world.h"

namespace rigtest {

class RigModel : public smalltest::SmallModelWorld {
 protected:
  static constexpr u32 kRigInstance = modtest::kHeroInstance + 1;

  void TearDown() override {
    for (auto& [bone, m] : modifiers_) {
      bone->pst_Behaviour->pst_Modifiers = nullptr;
      MEM_Free(m->p_Data.get());
      MEM_Free(m);
    }
    modifiers_.clear();
    if (rig_) {
      WOR_DetachObject(World(), rig_);
      OBJ_GameObject_Remove(rig_, 0);
      rig_ = nullptr;
    }
    WOR_FlushDeferredDeletions(1);
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    SmallModelWorld::TearDown();
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    for (auto& [key, bytes] : anitool::RigFiles(keys_))
      if (key != keys_.owner) b.AddFile(key, bytes);
    if (!rigRunsModel_) {
      b.AddFile(keys_.owner, anitool::RigOwner(keys_));
      return;
    }
    b.AddFile(keys_.owner, anitool::RigOwner(keys_, {}, kRigInstance));
    b.AddFile(kRigInstance, aitool::InstanceFile(modtest::kHeroModel, 0));
  }
  // After LoadModel: the rig's owner in the world, running its instance
  // (the fixture's plain object then leaves the pass), or a bare skeleton.
  void LoadRig() {
    if (rigRunsModel_) hero_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    WOR_gpst_CurrentWorld = World();
    WOR_gpst_ContainerWorld = World();
    P32<void> slot;
    LOA_AddRequest(keys_.owner, &slot, OBJ_LoadGaoFile, LOA_kMustExist);
    LOA_Resolve();
    rig_ = static_cast<OBJ_tdst_GameObject*>(slot.get());
    ASSERT_NE(rig_, nullptr);
    WOR_PrepareObject(World(), rig_, true, true);
    rig_->ul_StatusFlags |= modtest::kActiveInWorld;
    if (rigRunsModel_) ASSERT_NE(RigInstance(), nullptr);
  }
  AI_tdst_Instance* RigInstance() { return rig_->pst_Behaviour->pst_AIInstance.get(); }
  OBJ_tdst_GameObject* Bone(i32 channel) { return ANI_GetBoneByChannel(rig_, static_cast<u8>(channel)); }

  // A modifier of the type on the bone (with behaviour parts, and identity
  // flag 0x2000 when asked); the data is zeroed.
  template <class T>
  T* GiveModifier(OBJ_tdst_GameObject* bone, u32 type, bool extended) {
    if (extended || !bone->pst_Behaviour)
      OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags | OBJ_C_IdentityFlag_ExtendedObject,
                              bone->ul_IdentityFlags);
    static MDF_tdst_Type s_types[40];
    s_types[type].ul_Id = type;
    auto* m = static_cast<MDF_tdst_Modifier*>(MEM_AllocZeroed(sizeof(MDF_tdst_Modifier)));
    auto* d = static_cast<T*>(MEM_AllocZeroed(sizeof(T)));
    m->pst_Type = &s_types[type];
    m->p_Data = d;
    m->pst_Owner = bone;
    bone->pst_Behaviour->pst_Modifiers = m;
    modifiers_.push_back({bone, m});
    return d;
  }

  anitool::RigKeys keys_ = anitool::DemoRigKeys();
  bool rigRunsModel_ = true;  // set before LoadModel
  OBJ_tdst_GameObject* rig_ = nullptr;
  std::vector<std::pair<OBJ_tdst_GameObject*, MDF_tdst_Modifier*>> modifiers_;
};

}  // namespace rigtest
