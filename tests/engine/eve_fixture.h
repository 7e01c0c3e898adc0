// Shared set-up of the event-track tests: lists written by the event-track
// writer into a bigfile, loaded through the real reader, and attached to
// game objects.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "eve/eve_writer.h"

namespace evetest {

inline MATH_tdst_Vector V(float x, float y, float z) { return MATH_tdst_Vector{x, y, z}; }

class EveTest : public bigtest::BigTest {
 protected:
  void TearDown() override {
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    objects_.clear();
    ResetContext();
    bigtest::BigTest::TearDown();
  }

  static void ResetContext() {
    EVE_gpst_CurrentOwner = nullptr;
    EVE_gpst_CurrentGO = nullptr;
    EVE_gpst_CurrentData = nullptr;
    EVE_gpst_CurrentListTracks = nullptr;
    EVE_gpst_CurrentTrack = nullptr;
    EVE_gpst_CurrentState = nullptr;
    EVE_gpst_RootMatrix = nullptr;
    EVE_gpf_OutQuaternion = nullptr;
    EVE_gpst_OutPosition = nullptr;
    EVE_gpul_TrackSkipMask = nullptr;
    EVE_gb_WorldUpdate = 0;
    EVE_gb_AnimDriven = 0;
    EVE_gb_CaptureRootMatrix = 1;
    EVE_gb_WriteBoneLocal = 1;
  }

  // Writes every list into one bigfile (keys 0x4000 + i) and loads them.
  std::vector<EVE_tdst_ListTracks*> LoadAll(const std::vector<evetool::List>& lists) {
    std::vector<evetool::Bytes> files;
    for (const auto& l : lists) files.push_back(evetool::BuildListTracks(l));
    return LoadBytes(files);
  }
  EVE_tdst_ListTracks* Load(const evetool::List& list) { return LoadAll({list})[0]; }

  std::vector<EVE_tdst_ListTracks*> LoadBytes(const std::vector<evetool::Bytes>& files) {
    bigtool::BigFileBuilder b;
    for (size_t i = 0; i < files.size(); ++i) b.AddFile(0x4000u + static_cast<u32>(i), files[i]);
    Open(b);
    std::vector<EVE_tdst_ListTracks*> out;
    for (size_t i = 0; i < files.size(); ++i) out.push_back(
          static_cast<EVE_tdst_ListTracks*>(EVE_LoadListTracks(BIG_KeyToPos(0x4000u + static_cast<u32>(i)))));
    return out;
  }

  // An object whose events data plays the list (attached with a reference).
  OBJ_tdst_GameObject* Owner(EVE_tdst_ListTracks* list, u32 identity = 0) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Events | identity);
    objects_.push_back(o);
    EVE_CreateObjectEvents(o);
    EVE_tdst_ObjectEvents* data = o->pst_Behaviour->pst_Events;
    EVE_ReleaseListTracks(data->pst_ListTracks);
    data->pst_ListTracks = list;
    EVE_AttachListTracks(o, 1);
    return o;
  }

  static EVE_tdst_ObjectEvents* Data(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Events; }
  static EVE_tdst_TrackState* State(OBJ_tdst_GameObject* o, u32 i = 0) { return Data(o)->pst_States.get() + i; }

  // One frame of the object's events, as the per-world update plays it.
  static i32 Play(OBJ_tdst_GameObject* o, float frameTime, float* leftover = nullptr) {
    ENG_gf_FrameTime = frameTime;
    EVE_gpst_CurrentOwner = o;
    EVE_gpst_CurrentData = Data(o);
    EVE_gpst_CurrentListTracks = Data(o)->pst_ListTracks;
    EVE_gpst_RootMatrix = OBJ_pst_GetAnimRootMatrix(o);
    return EVE_PlayObjectEvents(Data(o), leftover);
  }

  std::vector<OBJ_tdst_GameObject*> objects_;
};

}  // namespace evetest
