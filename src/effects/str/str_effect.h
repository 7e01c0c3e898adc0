// Letter effects of text visuals: effects that move, colour or fade ranges
// of a text's letters while it is displayed. They change the letter quads of
// the frame only; the letters themselves stay as they are.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct STR_tdst_Text;
struct STR_tdst_LetterEffect;

// Effect kinds.
constexpr i32 STR_LetterEffect_FadeOut = 1;
constexpr i32 STR_LetterEffect_Blink = 2;
constexpr i32 STR_LetterEffect_Gradient = 3;
constexpr i32 STR_LetterEffect_ColorChange = 4;
constexpr i32 STR_LetterEffect_Wave = 5;
constexpr i32 STR_LetterEffect_Shake = 6;

constexpr u32 STR_Cul_LetterEffectSmooth = 0x00010000u;  // option: a smooth blink
constexpr u32 STR_Cul_LetterEffectPhase = 0x01000000u;   // the blink's second half

// The next id, shared by the effects of all texts (never reset), and the
// effect found or added last.
extern i32 STR_gl_NextLetterEffectId;
extern STR_tdst_LetterEffect* STR_gpst_CurrentLetterEffect;

// A new effect of the kind on the letters given by the codes from and count
// of sub-string `string`; its id, or -1 without a text visual or when the
// text's effects are at capacity.
i32 STR_AddLetterEffect(OBJ_tdst_GameObject* object, i32 kind, i32 string, i32 from, i32 count);
// Removes the effect with that id (a negative id: all of them).
void STR_RemoveLetterEffect(OBJ_tdst_GameObject* object, i32 id);
// Sets the word a parameter code names (integer and float codes).
void STR_SetLetterEffectParam(OBJ_tdst_GameObject* object, i32 id, i32 code, i32 value);
void STR_SetLetterEffectParamF(OBJ_tdst_GameObject* object, i32 id, i32 code, float value);
// Makes the effect with that id current (or forgets the current effect).
void STR_FindLetterEffect(STR_tdst_Text* text, i32 id);
// Removes every effect on sub-string `string`.
void STR_RemoveStringLetterEffects(STR_tdst_Text* text, i32 string);
// Runs the text's effects on this frame's letter quads (in the shared
// geometry) and removes those that have ended.
void STR_ApplyLetterEffects(STR_tdst_Text* text);
// Runs one effect; 1 when it has ended.
i32 STR_ApplyLetterEffect(STR_tdst_Text* text, STR_tdst_LetterEffect* effect);
// Forgets the current effect when it lies in this text (a text going away).
void STR_ForgetLetterEffects(STR_tdst_Text* text);
