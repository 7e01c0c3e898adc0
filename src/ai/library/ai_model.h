// Small services of the script library that the compiled enemy models use:
// their error report, bit fields and value search in arrays, the forces
// word of an object's dynamics, graphic sharing between visuals, the copy
// of a global matrix record and the animation state bytes.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The compiled models' error report (a text, or the running function's
// name, and any further arguments). The text goes to the game's log as an
// error line ("[Error] AI_ModelErrorReport() - <text>"), and to the
// pending-call listener as "AI_ModelErrorReport <text>", so that tests can
// read what a model reported.
void AI_ModelErrorReport(const char* text, ...);
// A library service whose calls a model's test asserts (which one, in which
// order, with which arguments) reports itself on entry as one line, in the
// form of the models' call log (objects as words with %u, ints with %d,
// floats with %.9g); nothing without a listener. Never an answer.
void AI_LogCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The log line alone, for the models' other report routine.
void AI_ModelErrorLog(const char* text);

// The width-bit field of the word from bit shift (shift masked to 5 bits;
// width 0 gives 0, 32 or more the whole shifted word).
u32 AI_BitsExtract(u32 word, i32 shift, i32 width);

// Index of the first element equal to the value among count elements; -1
// when absent or count is not above 0.
i32 AI_ArrayFindValue(const i32* array, i32 count, i32 value);

// When the object's dynamics has a forces part, the value goes into its
// free word; answers 1.
i32 AI_DYNSetForcesWord(OBJ_tdst_GameObject* object, i32 value);

// The object's visual shows the source's graphic object: the reference it
// held is released, the new one retained. Nothing when the object has no
// visual; a source without a visual leaves it without a graphic object.
void AI_VisualShareGraphic(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);

// The source's global matrix (its sixteen floats and type bits 0x01, 0x02,
// 0x04, 0x08 and 0x40) copied onto the object, then from father to father
// while both carry identity 0x400000.
void AI_CopyMatrixState(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
// The byte that entry index + 2 of the animation part's words points to:
// for index 4 to 7 the flag byte of layer 0 to 3, for 8 that of the
// secondary layer; 0 for other indices or a missing layer.
i32 AI_GetAnimStateByte(OBJ_tdst_GameObject* object, i32 index);
