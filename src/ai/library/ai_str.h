// Text-visual functions for scripts: write, edit, measure and colour the
// sub-strings of the applied object's text visual, set the string registers
// that texts insert, and write text into a geometry's texture coordinates.
#pragma once
#include "platform/types.h"

// Forward declarations are enough here because the prototypes use these types through pointers
// alone. A source file that reads their members has to include the full definitions itself.
struct AI_tdst_Node;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// The functions ending in _C take the object and the arguments as plain parameters, so C++ code
// can call them without a script node. The position comes in through a pointer to const, so it is
// an input and not a place for a result.
void AI_EvalFunc_STRSetStringPos_C(OBJ_tdst_GameObject* object, i32 n, const MATH_tdst_Vector* position);
void AI_EvalFunc_STRSetStringValue_C(OBJ_tdst_GameObject* object, i32 n, i32 value);
// The letters are given as a start and a length, not as two ends: from 3 with count 2 spans two
// letters, not the letters 2 to 3. Mixing up the two compiles without a warning, since all the
// parameters after the object are i32.
void AI_EvalFunc_STRSetLettersColor_C(OBJ_tdst_GameObject* object, i32 n, i32 from, i32 count, i32 colour);
void AI_EvalFunc_STRSetLettersAlpha_C(OBJ_tdst_GameObject* object, i32 n, i32 from, i32 count, i32 alpha);
// Copies the characters of the range into the referenced string of a loaded
// text bank, at most as many as that string holds (its end stays).
void AI_EvalFunc_STRCopyLettersToText_C(OBJ_tdst_GameObject* object, i32 n, i32 from, i32 count, u32 bankKey,
                                        i32 index);

// The handlers from here on share one signature, a node in and a node out. Script arguments and
// results do not show in it, so the compiler cannot notice a wrong number or order of arguments;
// handler and script have to agree on them.
AI_tdst_Node* AI_EvalFunc_STRSetString(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetLetterChar(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetLettersColor(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRDeleteLetters(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetLetterPos(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRInsertString(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetLettersSize(AI_tdst_Node* node);
// The value read by a getter is not the C++ return value, which is a node here just as it is for
// the setters.
AI_tdst_Node* AI_EvalFunc_STRGetLength(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRGetLettersMin(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRGetLettersMax(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRGetLettersSize(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRGetWordLength(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetStringPos(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRGetStringPos(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetStringValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRGetStringValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetStringBytes(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetStringWord(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetStringValues(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetStringValues4(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetStringRect(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetStringFloat(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRInsertFloat(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetCursorWords(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetCursorLines(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetCursor(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRCountWords(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRCountMarkers(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRGetLetterChar(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetLettersFont(AI_tdst_Node* node);
// This is the script-side counterpart of AI_EvalFunc_STRCopyLettersToText_C above, whose limit on
// the copied length is described there.
AI_tdst_Node* AI_EvalFunc_STRCopyLettersToText(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetLettersStyle(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRGetLetterStyle(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetLettersAlpha(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRToUpper(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRGetLetterColor(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetLettersColorMasked(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRAddLetterEffect(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRRemoveLetterEffect(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetLetterEffectParam(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetLetterEffectParamF(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetRegister(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetRegisterChar(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRClear(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRInsertInt(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetGeometryText(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRSetGeometryTextN(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_STRRegisterKey(AI_tdst_Node* node);
