// Materials of objects: colour and flag words, the texture layers of a single
// material (active, level, byte, flags, texture-coordinate transform), the
// sub-material a geometry draws with, and private or shared materials.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct OBJ_tdst_GameObject;
struct GRO_tdst_Object;

// The material a material argument names: a loaded material for a key above
// 0xFFFFFF, else the object's visual material (a multi-material gives its
// sub-material m modulo its count); null when there is none.
GRO_tdst_Object* AI_GEOGetMaterial(OBJ_tdst_GameObject* object, i32 material);

void AI_EvalFunc_GEOSetColor1_C(OBJ_tdst_GameObject* object, i32 colour, i32 material);
void AI_EvalFunc_GEOSetLayerActive_C(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 bActive);
void AI_GEOSetLayerActiveIn(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 sub, i32 bActive);
void AI_GEOSetLayerFlags(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 set, i32 clear);
void AI_EvalFunc_GEOSetLayerLevel_C(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 level);
void AI_EvalFunc_GEOSetLayerByte_C(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 value);
void AI_GEOSetLayerUV(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 which, float value);
float AI_GEOGetLayerUV(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 which);
void AI_EvalFunc_OBJShareMaterial_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
void AI_EvalFunc_OBJDuplicateMaterial_C(OBJ_tdst_GameObject* object);

AI_tdst_Node* AI_EvalFunc_OBJDuplicateMaterial(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSetColor1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOGetColor1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSetColor0(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOGetColor0(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSetColor2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOGetColor2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSetLayerActive(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOGetLayerLevel(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSetLayerLevel(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOGetLayerByte(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSetLayerByte(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSetMaterialFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOGetMaterialFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSetLayerActiveIn(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOGetLayerTextureEntry(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSelectSubMaterial(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSetLayerUV(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOGetLayerUV(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOSetLayerFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GEOShareMaterial(AI_tdst_Node* node);
