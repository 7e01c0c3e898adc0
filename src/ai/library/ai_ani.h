// Animation for scripts: the two play layers, bones by channel, shared
// skeletons, the blend of layer 0 and the secondary action player.
#pragma once
#include "platform/types.h"

// Forward declarations are enough here, since the prototypes below use these types through
// pointers and never need their layout.
struct AI_tdst_Node;
struct OBJ_tdst_GameObject;

// Routines ending in _C take plain C arguments, while the handlers declared from the list at the
// end take a script node. The suffix keeps the two symbols apart: AI_EvalFunc_ANIGetLayerWeight_C
// here, AI_EvalFunc_ANIGetLayerWeight there. Some listed names, such as ANIGetLayerFlags and
// ANIBorrowSkeleton, have no plain routine in this header.
float AI_EvalFunc_ANIGetLayerWeight_C(OBJ_tdst_GameObject* object, i32 layer);
void AI_EvalFunc_ANISetLayerWeight_C(OBJ_tdst_GameObject* object, i32 layer, float frequency);
float AI_EvalFunc_ANIGetLayerFrame_C(OBJ_tdst_GameObject* object, i32 layer);
void AI_EvalFunc_ANISetLayerFrame_C(OBJ_tdst_GameObject* object, i32 layer, float frame, i32 refresh);
i32 AI_EvalFunc_ANIGetLayerFrameCount_C(OBJ_tdst_GameObject* object, i32 layer);
i32 AI_EvalFunc_ANIGetLayerMode_C(OBJ_tdst_GameObject* object, i32 layer);
void AI_EvalFunc_ANISetLayerMode_C(OBJ_tdst_GameObject* object, i32 layer, i32 mode);
void AI_EvalFunc_ANISetChannelVisual_C(OBJ_tdst_GameObject* object, i32 channel, i32 variant);
OBJ_tdst_GameObject* AI_EvalFunc_ANIGetBoneByChannel_C(OBJ_tdst_GameObject* object, i32 channel);
i32 AI_EvalFunc_ANIIsCrossFading_C(OBJ_tdst_GameObject* object);
// The name leaves the AI_EvalFunc_..._C pattern, so a search by prefix misses it; the list below
// has the handler name ANIGoToEnd.
void AI_AnimGoToEnd(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* AI_EvalFunc_ANIGetChannelVisualObject_C(OBJ_tdst_GameObject* object, i32 channel, i32 variant);
// The array holds object pointers and carries no length of its own, so count has to come with it.
void AI_EvalFunc_ANISyncToMusic_C(OBJ_tdst_GameObject** array, i32 count, float offset);

i32 AI_EvalFunc_ANIBlendIsEnabled_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_ANIBlendHasEntry_C(OBJ_tdst_GameObject* object, i32 entry);
void AI_EvalFunc_ANIBlendReset_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_ANIBlendSetWeight_C(OBJ_tdst_GameObject* object, i32 entry, float weight);
float AI_EvalFunc_ANIBlendGetWeight_C(OBJ_tdst_GameObject* object, i32 entry);
void AI_EvalFunc_ANIBlendSetEntryFlags_C(OBJ_tdst_GameObject* object, i32 entry, i32 keep, i32 once);
i32 AI_EvalFunc_ANIBlendTestKeepWeight_C(OBJ_tdst_GameObject* object, i32 entry);
void AI_EvalFunc_ANIRefreshPose_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_ANIBlendSetFlag2_C(OBJ_tdst_GameObject* object, i32 on);
i32 AI_EvalFunc_ANIGetSecondaryAction_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_ANIPlaySecondaryAction_C(OBJ_tdst_GameObject* object, i32 action);
i32 AI_EvalFunc_ANIIsSecondaryIdle_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_ANIStopSecondaryAction_C(OBJ_tdst_GameObject* object);

// The handler names are kept once, as a list that applies the macro X to each entry. Entries are
// written without the AI_EvalFunc_ prefix, which X has to add. A new handler needs an entry here
// to be declared, and each line but the last must end in a backslash.
#define AI_ANI_HANDLERS(X)                                                                                       \
  X(ANIGetLayerWeight) X(ANISetLayerWeight) X(ANIGetLayerFrame) X(ANISetLayerFrame) X(ANIGetLayerFrameCount)     \
  X(ANILayerStub) X(ANIGetLayerFlags) X(ANISetLayerFlags) X(ANITestLayerFlags) X(ANIGetLayerMode)                \
  X(ANISetLayerMode) X(ANISetChannelVisual) X(ANIGetBoneByChannel) X(ANIIsCrossFading) X(ANIGoToEnd)             \
  X(ANIBorrowSkeleton) X(ANIRestoreSkeleton) X(ANICopyAnimation) X(ANIGetChannelVisual)                          \
  X(ANIGetChannelVisualObject) X(ANIIsChainedCrossFade) X(ANISyncToMusic) X(ANIBlendIsEnabled)                   \
  X(ANIBlendHasEntry) X(ANIBlendReset) X(ANIBlendSetWeight) X(ANIBlendGetWeight) X(ANIBlendSetEntryFlags)        \
  X(ANIBlendTestKeepWeight) X(ANIBlendTestKeepOnce) X(ANIRefreshPose) X(ANIBlendSetFlag2) X(ANIBlendGetFlag2)    \
  X(ANIGetSecondaryAction) X(ANIPlaySecondaryAction) X(ANIIsSecondaryIdle) X(ANIGetSecondaryItem)                \
  X(ANIStopSecondaryAction) X(ANIGetSecondaryItemFlags) X(ANITestSecondaryItemFlags)                             \
  X(ANIGetSecondaryItemFlags2) X(ANITestSecondaryItemFlags2)

// Turns one entry into a prototype: ANIGoToEnd becomes AI_EvalFunc_ANIGoToEnd, taking and
// returning a node pointer.
#define AI_ANI_DECLARE(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node);
// Expands the list into the prototypes. The helper macro is dropped afterwards, but
// AI_ANI_HANDLERS stays defined, so an includer can expand the same names with another X.
AI_ANI_HANDLERS(AI_ANI_DECLARE)
#undef AI_ANI_DECLARE
