/*
 * Resolves an object reference to the address of an array in its live variables. The dimensions
 * are read from the model's init buffer, a size test and MOD_CheckLayout then accept or refuse
 * them, and refusals meet in one log line.
 */
#include "models/runtime/other_arrays.h"

#include "ai/interp/ai_records.h"
#include "base/log/log.h"

u8* MOD_CacheOtherArray(u32 reference, u32 at, MOD_VarKind element, i32 dimensions) {
  if (!reference) return nullptr;
  constexpr MOD_VarKind kKinds[3] = {MOD_VarKind::Array1, MOD_VarKind::Array2, MOD_VarKind::Array3};
  AI_tdst_Instance* inst = AIC_GetObjectInstance(reference);
  const AI_tdst_Model* m = inst ? inst->pst_Model.get() : nullptr;
  const AI_tdst_Vars* vars = m ? m->pst_Vars.get() : nullptr;
  const u8* init = vars ? vars->pc_InitBuffer.get() : nullptr;
  // init is non-null only when inst is, so it is tested before inst is dereferenced. The size test
  // keeps the header reads below inside the buffer.
  bool ok = dimensions >= 1 && dimensions <= 3 && init && inst->pc_VarsBuffer &&
            static_cast<u64>(at) + 4ull * static_cast<u64>(dimensions) <= vars->ul_InitSize;
  if (ok) {
    // The header words are the file's: the whole array must fit the buffer,
    // counted in 64 bits, before the layout check multiplies them.
    MOD_tdst_VarLayout row{at, kKinds[dimensions - 1], element, {0, 0, 0}, "array"};
    u64 elements = 1;
    for (i32 h = 0; h < dimensions; ++h) {
      row.aul_Dims[h] = static_cast<u32>(MOD_GetInt(init, at + 4u * static_cast<u32>(h)));
      elements *= row.aul_Dims[h];
    }
    const u64 bytes = (element == MOD_VarKind::Vector ? 12ull : 4ull) * elements;
    // A 3 by 4 array of vectors at 100 has 8 header bytes and 144 element bytes, so ul_InitSize
    // must be at least 252.
    ok = elements <= 0xFFFFFFFFull && static_cast<u64>(at) + 4ull * static_cast<u64>(dimensions) + bytes <= vars->ul_InitSize;
    const MOD_tdst_Model one{"another object", &row, 1};
    ok = ok && MOD_CheckLayout(one, vars) < 0;
  }
  if (!ok) {
    LOG_Printf("[Error] MOD_CacheOtherArray() - object 0x%X has no array of %d dimensions at +%u\n", reference,
               dimensions, at);
    return nullptr;
  }
  return inst->pc_VarsBuffer.get() + at;
}
