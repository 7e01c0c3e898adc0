// The timed queue: the single manager object that mixes up to ten timed
// strength entries and a hold timer each frame and relays effect requests
// that arrive as messages (bone visibility, modifiers, graded camera
// requests, flash objects, graphic elements, a white flash with a hero
// teleport). Other models reach it by key and call its procedures.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 TIMEDQUEUE_C_ManagerKey = 0x320031fau;
constexpr i32 TIMEDQUEUE_C_MaxEntries = 10;

struct TimedQueue_tdst_Vars {
  i32 i_Count;                           // +0 entries in use, 0-10
  MOD_tdst_Array1<float, 10> f_Value1;   // +4 first value of each entry (elements from +8)
  i32 b_Pulse;                           // +48 a pulse was asked for this frame
  MOD_tdst_Array1<float, 10> f_Value2;   // +52 second value of each entry (elements from +56)
  i32 i_PatternKind;                     // +96 kind of this frame's first strength request (0 none)
  float f_HoldTime;                      // +100 seconds left on the hold timer
  i32 i_Aux104;                          // +104 cleared by the clear and the reset
  MOD_tdst_ObjRef o_Flash;               // +108 the flash object of request 20
  i32 i_SecondKind;                      // +112 kind of a second request this frame
  i32 i_Strength;                        // +116 strength gathered this frame
  MOD_tdst_Array1<float, 10> f_TimeLeft; // +120 seconds left of each entry (elements from +124)
};
static_assert(offsetof(TimedQueue_tdst_Vars, b_Pulse) == 48);
static_assert(offsetof(TimedQueue_tdst_Vars, f_Value2) == 52);
static_assert(offsetof(TimedQueue_tdst_Vars, o_Flash) == 108);
static_assert(offsetof(TimedQueue_tdst_Vars, f_TimeLeft) == 120);
static_assert(sizeof(TimedQueue_tdst_Vars) == 164);

extern const MOD_tdst_Model TIMEDQUEUE_gst_Model;
inline TimedQueue_tdst_Vars* TimedQueue_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<TimedQueue_tdst_Vars>(TIMEDQUEUE_gst_Model, instance);
}

// Table routines.
int TimedQueue_Messages();
int TimedQueue_Init();
int TimedQueue_ClearPresence();
int TimedQueue_RewindReset();

// Mode 1 or 2 with fewer than ten entries appends (max(time - dt, 0.0001),
// value1, value2); mode 0 or 2 raises the hold timer to max(time - dt,
// 0.0001) when the time is above it. Anything else changes nothing.
void TimedQueue_AddEntry(OBJ_tdst_GameObject* queue, i32 mode, float duration, float value1, float value2);
// 1 while the hold timer runs.
void TimedQueue_IsHolding(OBJ_tdst_GameObject* queue, i32* out);
// The entries' rounded value1 - value2; with bReduceAll 0 the first entry
// counts its rounded value1.
void TimedQueue_SumStrength(OBJ_tdst_GameObject* queue, i32* sum, i32 bReduceAll);
// A strength (mode 1) or pulse (mode 0) request of a proximity source.
void TimedQueue_AddIntensity(OBJ_tdst_GameObject* queue, i32 mode, i32 kind, float value, float reduction);
void TimedQueue_Reset(OBJ_tdst_GameObject* queue);
void TimedQueue_Tick(OBJ_tdst_GameObject* queue);
// The five vectors of the object's vector array (variable +56) multiplied by
// the factor.
void TimedQueue_ScaleVectors(OBJ_tdst_GameObject* object, float factor);
void TimedQueue_Clear(OBJ_tdst_GameObject* queue);
void TimedQueue_Update(OBJ_tdst_GameObject* queue);
// Message 115 with the two vectors to a target that has identity flag 0x20.
void TimedQueue_SendCameraRequest(OBJ_tdst_GameObject* queue, OBJ_tdst_GameObject* target, float a, float b, float c,
                                  float d, float e, float f);
