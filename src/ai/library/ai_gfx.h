// Graphic-effect functions: effects of the current world by id (create,
// end, flags, parameters, material, life time, screen fade, clearing), the
// driver's screen request, and the PC renderer's full-screen effects.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct AI_tdst_Node;
struct OBJ_tdst_GameObject;

// The three creation functions return -1 when there is no current world. They differ in the list
// that receives the effect: normal, late or fixed.
i32 AI_EvalFunc_GFXCreate_C(OBJ_tdst_GameObject* object, i32 type);
i32 AI_EvalFunc_GFXCreateThird_C(OBJ_tdst_GameObject* object, i32 type);
i32 AI_EvalFunc_GFXCreateWithId_C(OBJ_tdst_GameObject* object, i32 type, i32 id);
// From here on the object argument is unused wherever an id is given; the id alone selects the
// effect.
void AI_EvalFunc_GFXDestroy_C(OBJ_tdst_GameObject* object, i32 id);
void AI_GFXSetLifeTime(i32 id, float seconds);
void AI_EvalFunc_GFXSetFlag_C(OBJ_tdst_GameObject* object, i32 id, i32 bit, i32 bOn);
float AI_EvalFunc_GFXGetFloat_C(OBJ_tdst_GameObject* object, i32 id, i32 parameter);
void AI_EvalFunc_GFXSetFloat_C(OBJ_tdst_GameObject* object, i32 id, i32 parameter, float value);
// Has no object parameter, so its handler takes the applied object and drops it.
i32 AI_GFXGetInt(i32 id, i32 parameter);
void AI_EvalFunc_GFXSetInt_C(OBJ_tdst_GameObject* object, i32 id, i32 parameter, i32 value);
void AI_EvalFunc_GFXSetVector_C(OBJ_tdst_GameObject* object, i32 id, i32 parameter, const MATH_tdst_Vector* vector);
void AI_EvalFunc_GFXSetObject_C(OBJ_tdst_GameObject* object, i32 id, i32 parameter, OBJ_tdst_GameObject* target);
// The material comes from source, not from object; index matters only when that material is a
// multi-material.
void AI_EvalFunc_GFXSetGraphicObject_C(OBJ_tdst_GameObject* object, i32 id, OBJ_tdst_GameObject* source, i32 index);
// The result is -1 in every case.
i32 AI_GFXDriverRequest(i32 ignored, i32 alpha);
// Narrower than GFXResetScreenEffects: it removes a single effect type and leaves the others
// running.
void AI_EvalFunc_GFXClearAll_C();
// Destroys every effect of the current world and switches full-screen
// effects 17 and 4 off.
void AI_EvalFunc_GFXResetScreenEffects_C();
// Does nothing without a current world; a fade already running is replaced, not blended.
void AI_EvalFunc_GFXScreenFade_C(i32 colour, float fadeIn, float hold, float fadeOut);
// The index is the renderer's own effect number, not an id of a world effect, so this works
// without a world.
void AI_EvalFunc_GFXSetScreenEffect_C(i32 index, i32 bEnable, i32 a, float b);

// The handlers from here on take their arguments from the script, call the work and return the
// node to go on with.
AI_tdst_Node* AI_EvalFunc_GFXCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXDestroy(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXDriverRequest(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXCreateWithId(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXSetFlag(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXSetGraphicObject(AI_tdst_Node* node);
// Pushes a pointer parameter as an integer.
AI_tdst_Node* AI_EvalFunc_GFXQuery(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXGetFloat(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXSetFloat(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXGetInt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXSetInt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXGetVector(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXSetVector(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXSetLifeTime(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXCreateThird(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXSetObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXClearAll(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXExplosion(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXSetPair(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXScreenFade(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXSetScreenEffect(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXGetScreenEffectParam(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXIsScreenEffectOn(AI_tdst_Node* node);
