// The hero world of the message, event, game-flow and code tests: the gear
// world plus the particle generators, marker, recorder and face object the
// message procedures name by key, the models of the usable object and of the
// two kinds of objects that push the hero off, the movement and sequence
// functions among the model's functions, and helpers that post messages and
// run the hero's track routines as the AI pass would.
#pragma once
#include <string>
#include <tuple>
#include <vector>

#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_factory.h"
#include "ai/library/ai_msg.h"
#include "collision/dyn/dyn.h"
#include "models/hero/tarvek_gear_world.h"
#include "models/mechanisms/io_power_source/io_power_source.h"

namespace msgtest {

using V = MATH_tdst_Vector;

constexpr u32 kMovementFunction = 0xbb000013u;
constexpr u32 kSequenceFunction = 0x33000819u;
constexpr u32 kSideLayers = 0x2e005b3au, kClimbSteps = 0x2e004f22u, kSurfaceHit = 0x2e004efdu,
              kSockets = 0x8700536eu, kSoftGround = 0x2e010ecfu;
constexpr u32 kMarker = 0xbb0000ddu, kRecorder = 0x0a000411u, kFace = 0x330005ecu;
constexpr u32 kUsableModel = 0x320000dcu, kBeamModel = 0x08001415u, kSliderModel = 0x0a000691u;
constexpr u32 kUsableInstance = 0x6E300001u, kBeamInstance = 0x6E300002u, kSliderInstance = 0x6E300003u;
constexpr u32 kHealingFlag = 0x40000u;
constexpr V kUp{0.0f, 0.0f, 1.0f};

class MessageWorld : public geartest::GearWorld {
 protected:
  std::vector<u32> ExtraFunctions() const override {
    return {geartest::kDeathFunction, kMovementFunction, kSequenceFunction};
  }
  std::vector<u32> ExtraKeys() override {
    std::vector<u32> keys = GearWorld::ExtraKeys();
    for (u32 k : {kSideLayers, kClimbSteps, kSurfaceHit, kSockets, kSoftGround, kMarker, kRecorder, kFace})
      keys.push_back(k);
    return keys;
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    GearWorld::AddFiles(b);
    std::string error;
    // Usable objects are power sources of the power-source model.
    aitool::Vars small, source;
    EXPECT_TRUE(aitool::LayoutVars({{"state", 0, 33, {}, {}}}, &small, &error)) << error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(IOPOWER_gst_Model), &source, &error)) << error;
    u32 vars = 0x6E300010u;
    for (auto [model, instance, file] : {std::tuple{kUsableModel, kUsableInstance, &source},
                                         std::tuple{kBeamModel, kBeamInstance, &small},
                                         std::tuple{kSliderModel, kSliderInstance, &small}}) {
      b.AddFile(vars, aitool::VarsFile(*file));
      b.AddFile(model, aitool::ModelFile({{vars, ".ova"}}));
      b.AddFile(instance, aitool::InstanceFile(model, 0));
      ++vars;
    }
  }

  void SetUp() override {
    GearWorld::SetUp();
    for (u32 key : {kSideLayers, kClimbSteps, kSurfaceHit, kSockets, kSoftGround}) {
      OBJ_tdst_GameObject* o = Emitter();
      emitters_.push_back({key, o});
      Bind(key, o);
    }
    marker_ = Loose();
    Bind(kMarker, marker_);
    recorder_ = Loose();
    Bind(kRecorder, recorder_);
    face_ = Loose();
    Bind(kFace, face_);
    DYN_tdst_Dynamics* d = hero_->pst_Body->pst_Dyna.get();
    DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasForces, d->ul_DynFlags);
    AI_FactoryReset(1);
  }
  void TearDown() override {
    AI_FactoryReset(1);
    GearWorld::TearDown();
  }

  OBJ_tdst_GameObject* Gen(u32 key) const {
    for (auto [k, o] : emitters_)
      if (k == key) return o;
    return nullptr;
  }
  // Elements a generator emitted, and the position of the last one.
  static i32 Emitted(OBJ_tdst_GameObject* o) { return Sources(o)->l_NbSources - 1; }
  static V LastElement(OBJ_tdst_GameObject* o) {
    return Sources(o)->dst_Source[Sources(o)->l_NbSources - 1].st_Matrix.T;
  }
  DYN_tdst_Forces* Forces() { return hero_->pst_Body->pst_Dyna->pst_Forces.get(); }
  OBJ_tdst_GameObject* Healing() const { return Keyed(geartest::kHealingEffect); }
  static bool HealingFlag(OBJ_tdst_GameObject* healing) {
    return (Generator(healing)->ul_Flags & kHealingFlag) != 0;
  }

  // A message into the object's box (the hero's by default).
  static AI_tdst_Message Msg(i32 id, i32 type, i32 value = 0) {
    AI_tdst_Message m{};
    m.i_Id = id;
    m.i_Type = type;
    m.i_Value = value;
    return m;
  }
  void Post(AI_tdst_Message m, OBJ_tdst_GameObject* to = nullptr, OBJ_tdst_GameObject* sender = nullptr) {
    m.pst_Sender = sender ? sender : marker_;
    AI_EvalFunc_MSGSend_C(to ? to : hero_, &m);
  }
  i32 BoxCount(OBJ_tdst_GameObject* o = nullptr) { return AI_EvalFunc_MSGGetNumber_C(o ? o : hero_); }

  // A track routine run on the hero's track 2 with a node slot it must
  // leave alone; the routine's result.
  int Run(int (*routine)()) {
    MOD_ProcFrame frame(hero_);
    const i32 savedTrack = AI_gi_CurrentTrack;
    i32* savedSlot = AI_gpi_CurrentNodeSlot;
    AI_gi_CurrentTrack = 2;
    slot_ = 7;
    AI_gpi_CurrentNodeSlot = &slot_;
    const int r = routine();
    AI_gi_CurrentTrack = savedTrack;
    AI_gpi_CurrentNodeSlot = savedSlot;
    return r;
  }
  AI_tdst_Function* Track(i32 track) { return Instance()->apst_Tracks[track].get(); }

  // The hero's factory data words (null when it has none).
  const u32* FactoryWords() {
    auto* d = static_cast<AI_tdst_FactoryData*>(Instance()->pst_FactoryData.get());
    return d ? d->al_Words : nullptr;
  }

  OBJ_tdst_GameObject* marker_ = nullptr;
  OBJ_tdst_GameObject* recorder_ = nullptr;
  OBJ_tdst_GameObject* face_ = nullptr;
  i32 slot_ = 0;

 private:
  std::vector<std::pair<u32, OBJ_tdst_GameObject*>> emitters_;
};

}  // namespace msgtest
