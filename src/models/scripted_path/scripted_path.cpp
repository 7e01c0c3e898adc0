// The scripted path procedures of the camera hand-over.
#include "models/scripted_path/scripted_path.h"

#include "ai/library/ai_col.h"
#include "ai/library/ai_eve.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"

namespace {

using K = MOD_VarKind;

// The byte positions are written out here as well as in IO_ScriptedPath_tdst_Vars, and the
// static_asserts check only the struct, so a moved variable must be changed in both places.
const MOD_tdst_VarLayout kLayout[] = {
    {0, K::Int, K::Int, {}, "mi_Requested"},
    {4, K::Int, K::Int, {}, "mi_Skipped"},
    {352, K::Int, K::Int, {}, "mi_CameraFlag"},
    {724, K::Int, K::Int, {}, "mi_StateBits"},
    {728, K::Int, K::Int, {}, "mi_Playing"},
    {800, K::Int, K::Int, {}, "mi_CameraHandBack"},
    {812, K::Int, K::Int, {}, "mi_Finished"},
    {816, K::Object, K::Object, {}, "mo_NotifyObject"},
};

}  // namespace

const MOD_tdst_Model IO_gst_ScriptedPathModel = {"IO_ScriptedPath", kLayout,
                                                 static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void IO_ScriptedPath_IsFinished(OBJ_tdst_GameObject* path, i32* out) {
  MOD_ProcFrame frame(path);
  const IO_ScriptedPath_tdst_Vars* v = IO_ScriptedPath_Vars(frame.Instance());
  *out = v ? v->mi_Finished : 0;
}

void IO_ScriptedPath_ResetToStart(OBJ_tdst_GameObject* path) {
  MOD_ProcFrame frame(path);
  IO_ScriptedPath_tdst_Vars* v = IO_ScriptedPath_Vars(frame.Instance());
  // An object without the path's variables is left wholly untouched, its tracks and position
  // included.
  if (!v) return;
  v->mi_Finished = 0;
  v->mi_Playing = 0;
  v->mi_Requested = 1;
  v->mi_StateBits = IO_SCRIPTEDPATH_C_ResetStateBits;
  OBJ_tdst_GameObject* object = frame.Object();
  AI_EvalFunc_EVEResetAllTracks_C(object);
  OBJ_RestoreInitialPosition(object);
  MATH_tdst_Vector at{0.0f, 0.0f, 0.0f};
  // This has to follow OBJ_RestoreInitialPosition: the position read here is where the detection
  // zones are put, so reading it earlier would leave them where the path last stood.
  AI_EvalFunc_OBJGetPosition_C(object, &at);
  AI_EvalFunc_COLSetZDEMatrixPos_C(object, &at);
}
