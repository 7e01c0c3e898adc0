// Helpers shared by the animation sources.
#pragma once
#include "engine/ani/ani.h"

namespace ani {

// The event player's context and the frame time, saved around every call
// that plays tracks: animation code runs from inside events and scripts.
struct EveContext {
  OBJ_tdst_GameObject* owner;
  OBJ_tdst_GameObject* go;
  EVE_tdst_ObjectEvents* data;
  EVE_tdst_ListTracks* list;
  EVE_tdst_Track* track;
  EVE_tdst_TrackState* state;
  EVE_tdst_Event* event;
  MATH_tdst_Matrix* root;
  u8 animDriven;
  float* outQuaternion;
  MATH_tdst_Vector* outPosition;
  u8 capture;
  float frameTime;
};

EveContext SaveContext();
void RestoreContext(const EveContext& c);

u32 EntryCount(const ANI_tdst_Blend* b);
bool Used(const ANI_tdst_BlendEntry* e);
// The second word of a play state, as a float.
float StateWord(const EVE_tdst_TrackState* s);
void SetStateWord(EVE_tdst_TrackState* s, float f);
// The current time of a track of an entry, in seconds.
float TrackTime(ANI_tdst_BlendEntry* e, u32 track);
float TimeFactor(OBJ_tdst_GameObject* o);
// The matrix the root tracks write: local with a father, else global.
MATH_tdst_Matrix* ObjectMatrix(OBJ_tdst_GameObject* o);
GRP_tdst_Group* Skeleton(ANI_tdst_Anim* a);
// The used elements of a group's table (holes counted) and element i.
u32 BoneSlots(GRP_tdst_Group* g);
OBJ_tdst_GameObject* BoneAt(GRP_tdst_Group* g, u32 i);
// The count of the object's extra matrices.
u32 BoneMatrixCount(OBJ_tdst_GameObject* o);

}  // namespace ani
