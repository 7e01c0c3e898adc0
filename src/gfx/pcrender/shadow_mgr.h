// Projected shadows: every caster drawn in a frame is rendered from above
// as a flat silhouette into one of the shadow textures, and after the world
// each silhouette is projected onto the receivers drawn near it.
#pragma once
#include "gfx/pcrender/pc_matrix.h"
#include "platform/gpu/device.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct GRO_tdst_Geometry;

// The shadow modifier's parameter record; its first word is the shadow's
// colour (red in the low byte).
struct ShadowParams {
  u32 ul_Color;
  u32 aul_Data[15];
};
static_assert(sizeof(ShadowParams) == 64);

struct ShadowState {
  i32 index;
  i32 textureSlot;  // -1 while none is assigned
  u8 clear;
  u8 drawn;
  u8 pad[2];
  PCMatrix view;
  PCMatrix projection;
  P32<ShadowParams> params;  // null: the state is free
  P32<OBJ_tdst_GameObject> caster;
};
static_assert(sizeof(ShadowState) == 148);

class ShadowMgr {
 public:
  static constexpr i32 MaxShadowStates = 32;
  static constexpr u32 MaxReceivers = 512;

  struct Receiver {
    OBJ_tdst_GameObject* object;
    PCMatrix matrix;
  };

  static ShadowMgr& Get();
  void SetDevice(gpu::Device* device) { m_pDevice = device; }
  ShadowState* CreateShadow(OBJ_tdst_GameObject* caster, ShadowParams* params);
  void DestroyShadow(OBJ_tdst_GameObject* caster);
  void RequestClear(OBJ_tdst_GameObject* caster);
  // False when all the shadow textures are taken this frame.
  bool AssignShadowTextureIndex(ShadowState* state);
  void RenderCaster(OBJ_tdst_GameObject* caster, GRO_tdst_Geometry* geometry);
  void AddReceiver(OBJ_tdst_GameObject* object);
  void ProjectShadows();
  // Shadow textures can exist: R5G6B5 targets and a shadow quality.
  static bool ShadowsOn();

  gpu::Device* m_pDevice = nullptr;
  ShadowState m_aStates[MaxShadowStates] = {};
  Receiver m_aReceivers[MaxReceivers] = {};
  i32 m_ReceiverCount = 0;
  u8 m_abTextureInUse[16] = {};
};
