// Screen-element functions: elements put into the numbered slots of a
// screen-element set effect, read and changed in place.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;

// In each of these handlers the script passes the effect key and the slot before the other
// arguments.
AI_tdst_Node* AI_EvalFunc_GFXElementGetFlags(AI_tdst_Node* node);
// Takes the bits and then a mask, both passed on unchanged.
AI_tdst_Node* AI_EvalFunc_GFXElementSetFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXElementGetRatio(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXElementSetRatio(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXElementGetAux(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXElementSetAux(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXCreateObjectElement1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXCreateObjectElement2(AI_tdst_Node* node);
// Unlike the first two object elements, this one also takes a start and an end float after the
// flags.
AI_tdst_Node* AI_EvalFunc_GFXCreateObjectElement3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXCreateQuadElement3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXCreateQuadElement1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXCreateQuadElement2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXCreateQuadElement4(AI_tdst_Node* node);
// The script passes three floats, not integers.
AI_tdst_Node* AI_EvalFunc_GFXElementSetBytes(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXElementStartTimer(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXElementGetValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXElementSetValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_GFXElementSetParams4(AI_tdst_Node* node);
// Its arguments are those of the quad creation calls without the flags.
AI_tdst_Node* AI_EvalFunc_GFXElementSetRect(AI_tdst_Node* node);
