// Sectors for scripts: objects are sorted every frame into the sector whose
// owner's volume holds their position; scripts hide or show whole sectors and
// test a sector through portal objects, hiding (status 0x20000) what no
// visible portal lets the camera see.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct OBJ_tdst_GameObject;

constexpr i32 AI_C_MaxSectors = 50;
constexpr i32 AI_C_MaxSectorMembers = 100;
constexpr i32 AI_C_MaxVisiblePortals = 50;
constexpr i32 AI_C_MaxSectorCandidates = 1000;
constexpr u16 AI_C_NoSector = 0xFFFF;

struct AI_tdst_Sector {
  OBJ_tdst_GameObject* pst_Owner;
  i32 l_NbMembers;
  OBJ_tdst_GameObject* apst_Members[AI_C_MaxSectorMembers];
};

extern AI_tdst_Sector AI_gast_Sectors[AI_C_MaxSectors];
extern i32 AI_gi_NbSectors;

// The sector and slot an object records in its behaviour part (0xFFFF: none).
u16 AI_SectorIndexOf(OBJ_tdst_GameObject* object);
u16 AI_SectorSlotOf(OBJ_tdst_GameObject* object);

// AI_SectorResetAll, AI_SectorRemoveObject and OBJ_UpdateSectorMembership
// are declared with the interpreter (the engine calls them).

i32 AI_EvalFunc_OBJSectorCreate_C(OBJ_tdst_GameObject* owner, i32 flag);
void AI_EvalFunc_OBJSectorDelete_C(OBJ_tdst_GameObject* owner);
void AI_EvalFunc_OBJSectorSetHidden_C(OBJ_tdst_GameObject* object, i32 sector, i32 bHidden);
void AI_EvalFunc_OBJGroupKeepSectors_C(OBJ_tdst_GameObject* object);
// portals: up to a null entry (at most count entries are read).
void AI_EvalFunc_OBJSectorVisibility_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** portals, i32 count,
                                       i32 view, i32 sector);

AI_tdst_Node* AI_EvalFunc_OBJSectorSetHidden(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSectorCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSectorVisibility(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJGroupKeepSectors(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_OBJSectorDelete(AI_tdst_Node* node);
