// Least forms until the modifier types land: no modifier type acts.
#include "base/loader/loa_read.h"
#include "base/log/log.h"
#include "base/math/math.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "platform/pending_trace.h"


// ---------------------------------------------------------------------------
// The operations of the types not built yet (see mdf_types.h). Create
// leaves no data and no pass flag, the passes do nothing, and Load refuses
// the record: only the type knows the size of its stored data.

// The chain reader reports the refusal with the object's key and the type.
u32 MDF_LoadNotBuilt(u32, LOA_tdst_Cursor* cursor) {
  cursor->b_Bad = true;
  return 0;
}

#define MDF_PENDING_CREATE(N) \
  void MDF_##N##_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier*, void*) {}
#define MDF_PENDING_DESTROY(N) \
  void MDF_##N##_Destroy(MDF_tdst_Modifier*) {}
#define MDF_PENDING_APPLY(N) \
  void MDF_##N##_Apply(MDF_tdst_Modifier*, void*) {}
#define MDF_PENDING_UNAPPLY(N) \
  void MDF_##N##_Unapply(MDF_tdst_Modifier*, void*) {}
#define MDF_PENDING_LOAD(N, id) \
  u32 MDF_##N##_Load(MDF_tdst_Modifier*, LOA_tdst_Cursor* c) { return MDF_LoadNotBuilt(id, c); }
#define MDF_PENDING_REINIT(N) \
  void MDF_##N##_Reinit(MDF_tdst_Modifier*) {}
#define MDF_PENDING_LISTTEXTURES(N) \
  void MDF_##N##_ListTextures(MDF_tdst_Modifier*, u8*) {}

