// Least form until game objects land.
#include "engine/obj/obj.h"

OBJ_tdst_GameObject* OBJ_gpst_MainActor = nullptr;
OBJ_tdst_GameObject* OBJ_gpst_SpecialActor = nullptr;

void OBJ_UpdateWorldHierarchy(WOR_tdst_World*) {}
void OBJ_UpdateBoneChildren(WOR_tdst_World*) {}
void OBJ_InitCollectionKeys() {}
void OBJ_FreeCollectionKeys() {}
void OBJ_SetCollisionConstants(float, float, float) {}

#include "engine/obj/wind_receiver.h"

OBJ_WindReceiver::~OBJ_WindReceiver() {}
i32 OBJ_WindReceiver::GetKind() { return 0; }
void OBJ_WindReceiver::Clear() {}
i32 OBJ_WindReceiver::Evaluate(MATH_tdst_Vector*) { return 0; }
i32 OBJ_WindReceiverDouble::GetKind() { return 2; }
i32 OBJ_WindReceiverDouble::AddSource(void*) { return 2; }
void OBJ_WindReceiverDouble::RemoveSource(void*) {}
