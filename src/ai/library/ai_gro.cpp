/*
 * Lets scripts drive the particle generator of a game object. The handlers at the end pop their
 * arguments from the script stack, last one first, and hand them to the plain functions above,
 * which look the generator up and do the work. An object without a generator makes those functions
 * return early or give a neutral value, while the handler still goes on to the next node. The pops
 * come before that lookup, so the stack stays level in either case. Shared state is the
 * generator's own fields, the redraw bit of the object, and the global script object that a
 * refresh sets for its duration.
 */
#include "ai/library/ai_gro.h"

#include "ai/library/ai_frame.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"

using namespace ailib;

namespace {

// One bit inside uc_Kind, whose other bits mean other things and have to survive a change.
constexpr u8 kKind_Redraw = 0x08;
constexpr u32 kFlag_SourcesMoved = 0x2000000;

// Clears just that bit: 0x0F becomes 0x07. The complement is computed as an int, so the cast cuts
// it back to the byte 0xF7. A null object is let through because callers do not all test it.
void ClearRedraw(OBJ_tdst_GameObject* o) {
  if (o) o->uc_Kind &= static_cast<u8>(~kKind_Redraw);
}

// The position and three directions, taken from the top of the stack.
struct Directions {
  MATH_tdst_Vector position, d1, d2, d3;
};

// The last vector pushed comes off first, so d3 leads and position ends. The takes must stay
// separate statements in this order, or the directions get swapped.
Directions TakeDirections() {
  Directions d;
  d.d3 = TakeVector();
  d.d2 = TakeVector();
  d.d1 = TakeVector();
  d.position = TakeVector();
  return d;
}

}  // namespace

// Gives 0 when there is no generator and -1 when there is one but no source store for it;
// otherwise the result of the add call goes back unchanged.
i32 AI_EvalFunc_GROAddElement_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                                const MATH_tdst_Vector* direction1, const MATH_tdst_Vector* direction2,
                                const MATH_tdst_Vector* direction3, OBJ_tdst_GameObject* linked) {
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (!g) return 0;
  if (!GRO_ObjectGetParticleSources(object)) return -1;
  return GRO_ParticleGeneratorAddSource(g, object, position, direction1, direction2, direction3, linked);
}

// The value is reinterpreted as unsigned, so -1 reaches the emitter as 0xFFFFFFFF. The redraw bit
// is cleared only if there was a generator to emit from.
void AI_EvalFunc_GROEmitParticle_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                                   const MATH_tdst_Vector* direction1, const MATH_tdst_Vector* direction2,
                                   const MATH_tdst_Vector* direction3, i32 value) {
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (!g) return;
  GRO_ParticleEmitOne(g, object, position, direction1, direction2, direction3, static_cast<u32>(value));
  ClearRedraw(object);
}

// Refreshes the sources under the given id, with the object published as the current script object
// while the call runs.
void AI_EvalFunc_GRORefresh_C(OBJ_tdst_GameObject* object, i32 id) {
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (!g) return;
  ClearRedraw(object);
  // The earlier object is kept and put back afterwards, so a refresh started inside another one
  // does not lose the outer object.
  OBJ_tdst_GameObject* before = GRO_gpst_ParticleScriptObject;
  GRO_gpst_ParticleScriptObject = object;
  GRO_ParticleGeneratorRefresh(g, id);
  GRO_gpst_ParticleScriptObject = before;
}

// Sets first and clears second, so a bit present in both masks ends up cleared: flags 0x1 with set
// 0x6 and clear 0x2 give 0x5. Gives the generator, or null when there is none; the redraw bit is
// cleared in both cases.
GRO_tdst_ParticleGenerator* AI_EvalFunc_GROSetFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  if (!object) return nullptr;
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (g) g->ul_Flags = (g->ul_Flags | static_cast<u32>(set)) & ~static_cast<u32>(clear);
  ClearRedraw(object);
  return g;
}

// Same rule as GROSetFlags on the second flag word, without a result.
void AI_EvalFunc_GROSetFlags2_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  if (!object) return;
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (g) g->ul_Flags2 = (g->ul_Flags2 | static_cast<u32>(set)) & ~static_cast<u32>(clear);
  ClearRedraw(object);
}

// A result of 0 can mean no flags or no generator.
i32 AI_EvalFunc_GROGetFlags_C(OBJ_tdst_GameObject* object) {
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  return g ? static_cast<i32>(g->ul_Flags) : 0;
}

// Parameters 0-30 are the run of floats; 31 is the emission rate, 32 the
// motion-mode byte, 33 and 34 the first two motion parameters.
void AI_EvalFunc_GROSetParam_C(OBJ_tdst_GameObject* object, i32 index, float value) {
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (!g || index < 0) return;
  // The array bound is tested first, so the numbered cases are reached only past the float run.
  // Index 32 goes through an integer and keeps its low byte, so 257.0 stores 1. Indexes beyond 34
  // change nothing.
  if (index < GRO_Cl_PG_NbParams) g->af_Param[index] = value;
  else if (index == 31) g->f_Rate = value;
  else if (index == 32) g->uc_Motion = static_cast<u8>(MATH_TruncToInt(value));
  else if (index == 33) g->af_Motion[0] = value;
  else if (index == 34) g->af_Motion[1] = value;
}

// Reads the float run only: the rate and motion values that GROSetParam can write past it come
// back as 0.
float AI_EvalFunc_GROGetParam_C(OBJ_tdst_GameObject* object, i32 index) {
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (!g || index < 0 || index >= GRO_Cl_PG_NbParams) return 0.0f;
  return g->af_Param[index];
}

// The target's absolute matrix is copied once, at this call. A null target clears the link but
// leaves the last matrix in place.
void AI_EvalFunc_GROSetEmitterObject_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other) {
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (!g) return;
  g->pst_Target = other;
  if (other) MATH_CopyMatrix(&g->st_Matrix, OBJ_pst_GetAbsoluteMatrix(other));
}

// Builds the matrix from three axes and a position and leaves pst_Target as it is. The matrix type
// is worked out again last, once the axes are in.
void AI_EvalFunc_GROSetEmitterMatrix_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                                       const MATH_tdst_Vector* x, const MATH_tdst_Vector* y,
                                       const MATH_tdst_Vector* z) {
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (!g) return;
  const MATH_tdst_Vector noScale{0.0f, 0.0f, 0.0f};
  MATH_MakeMatrix(&g->st_Matrix, x, y, z, position, &noScale, 1.0f, 0);
  MATH_UpdateMatrixType(&g->st_Matrix);
}

// Gives the object its own copy of the graphic object. The copy gains a reference before the old
// one loses the reference held by the visual; if no copy is made, the visual keeps the old object.
void AI_EvalFunc_GRODuplicate_C(OBJ_tdst_GameObject* object) {
  if (!GRO_ObjectGetParticleGenerator(object)) return;
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(object);
  GRO_tdst_Object* old = v->pst_GraphicObject;
  GRO_tdst_Object* copy = GRO_ParticleGeneratorDuplicate(old);
  if (!copy) return;
  GRO_AddRefObject(copy);
  GRO_Release(old);
  v->pst_GraphicObject = copy;
}

void AI_EvalFunc_GROUpdateSources_C(OBJ_tdst_GameObject* object) {
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (!g) return;
  GRO_ParticleUpdateSources(g, GRO_ObjectGetParticleSources(object), false);
  // Raised after the update and with an or, so the other flags stay.
  g->ul_Flags |= kFlag_SourcesMoved;
}

// Valid indexes are 0 to 2; others are ignored.
void AI_EvalFunc_GROSetSetting_C(OBJ_tdst_GameObject* object, i32 index, u32 value) {
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  if (!g || index < 0 || index > 2) return;
  g->aul_Setting[index] = value;
}

// Expands to the signature of a handler, so the name given must match a declaration in the header,
// and each body can use node.
#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(GROAddElement) {
  OBJ_tdst_GameObject* o = TakeApplied();
  OBJ_tdst_GameObject* linked = TakeObject();
  const Directions d = TakeDirections();
  AI_PushInt(AI_EvalFunc_GROAddElement_C(o, &d.position, &d.d1, &d.d2, &d.d3, linked));
  return Next(node);
}
H(GRORemoveElement) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 id = AI_TakeInt();
  GRO_ParticleSourceRemove(GRO_ObjectGetParticleSources(o), id);
  return Next(node);
}
H(GROEmitParticle) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 value = AI_TakeInt();
  const Directions d = TakeDirections();
  AI_EvalFunc_GROEmitParticle_C(o, &d.position, &d.d1, &d.d2, &d.d3, value);
  return Next(node);
}
// The object has its own statement because the order in which call arguments are evaluated is not
// fixed; a second take inside the call could run first.
H(GRORefresh) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_GRORefresh_C(o, AI_TakeInt());
  return Next(node);
}
// Leaves the applied pair.
H(GROGetNextElementId) {
  AI_PushInt(GRO_gl_ParticleSourceId);
  return Next(node);
}
// The clear mask is the last script argument, so it is popped before the set mask.
H(GROSetFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 clear = AI_TakeInt();
  AI_EvalFunc_GROSetFlags_C(o, AI_TakeInt(), clear);
  return Next(node);
}
H(GROSetFlags2) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 clear = AI_TakeInt();
  AI_EvalFunc_GROSetFlags2_C(o, AI_TakeInt(), clear);
  return Next(node);
}
H(GROGetFlags) {
  AI_PushInt(AI_EvalFunc_GROGetFlags_C(TakeApplied()));
  return Next(node);
}
H(GROSetParam) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const float value = AI_TakeFloat();
  AI_EvalFunc_GROSetParam_C(o, AI_TakeInt(), value);
  return Next(node);
}
H(GROGetParam) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_PushFloat(AI_EvalFunc_GROGetParam_C(o, AI_TakeInt()));
  return Next(node);
}
H(GROSetEmitterObject) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_GROSetEmitterObject_C(o, TakeObject());
  return Next(node);
}
H(GRODuplicate) {
  AI_EvalFunc_GRODuplicate_C(TakeApplied());
  return Next(node);
}
H(GROUpdateSources) {
  AI_EvalFunc_GROUpdateSources_C(TakeApplied());
  return Next(node);
}
// Scripts pass position, x, y, z; the pops run backwards.
H(GROSetEmitterMatrix) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const MATH_tdst_Vector z = TakeVector();
  const MATH_tdst_Vector y = TakeVector();
  const MATH_tdst_Vector x = TakeVector();
  const MATH_tdst_Vector position = TakeVector();
  AI_EvalFunc_GROSetEmitterMatrix_C(o, &position, &x, &y, &z);
  return Next(node);
}
H(GROPushParticles) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const float jitter = AI_TakeFloat();
  const float radius = AI_TakeFloat();
  const float strength = AI_TakeFloat();
  const MATH_tdst_Vector point = TakeVector();
  // The generator is tested only after all the pops, so an object without one still leaves the
  // stack level.
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(o);
  if (g) GRO_ParticleRadialPush(g, GRO_ObjectGetParticleSources(o), &point, strength, radius, jitter);
  return Next(node);
}
// The value is taken as a raw 32-bit word, not as a signed integer.
H(GROSetSetting) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 value = TakeWord();
  AI_EvalFunc_GROSetSetting_C(o, AI_TakeInt(), value);
  return Next(node);
}
