/*
 * Reads and changes the views of the current world for scripts, and projects points or tests
 * objects through their cameras. A handler pops its arguments last one first, takes the applied
 * object even where it has no use for it, calls the matching C routine or touches the view itself,
 * and pushes any result. View indices go through ViewAt and cameras through CameraOf; both give
 * null for what is missing, which ends in a default answer or no effect. The camera belongs to the
 * display data, which several views can share. The handlers at the end just pop entries and push
 * constants.
 */
#include "ai/library/ai_cam.h"

#include "ai/library/ai_frame.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "engine/vis/vis.h"
#include "engine/world/world.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"

using namespace ailib;

namespace {

// A power of two is exact in a float, so the marker can be compared with == further down.
constexpr float kOffScreen = 2147483648.0f;  // 2^31

// View index of the current world, or null (no world, or no such view).
WOR_tdst_View* ViewAt(i32 index) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  // With two views, indices 0 and 1 pass and 2 gives null. The used flag is not looked at, so an
  // index still resolves after CAMRemoveView.
  if (!world || index < 0 || static_cast<u32>(index) >= world->ul_NbViews || !world->dst_View) return nullptr;
  return &world->dst_View[index];
}

// The camera of a view is its display data's.
CAM_tdst_Camera* CameraOf(WOR_tdst_View* view) {
  // Accepts a null view, so that the result of ViewAt can be passed straight in.
  return view && view->pst_DisplayData ? &view->pst_DisplayData->st_Camera : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// C routines.

OBJ_tdst_GameObject* AI_EvalFunc_CAMSetViewObject_C(OBJ_tdst_GameObject* object, i32 view) {
  WOR_tdst_View* v = ViewAt(view);
  if (!v) return nullptr;
  // The former object is returned so the caller can put it back later. Null means either that
  // nothing was followed or that the view does not exist.
  OBJ_tdst_GameObject* previous = v->pst_Follow;
  v->pst_Follow = object;
  return previous;
}

OBJ_tdst_GameObject* AI_EvalFunc_CAMGetViewObject_C(i32 view) {
  WOR_tdst_View* v = ViewAt(view);
  return v ? v->pst_Follow : nullptr;
}

void AI_EvalFunc_CAMSetFieldOfView_C(i32 view, float fov) {
  WOR_tdst_View* v = ViewAt(view);
  // An unchanged value returns early, so neither the callback nor the projection is run again.
  if (!v || v->f_FieldOfView == fov) return;
  v->f_FieldOfView = fov;
  // The callback runs once the view holds the new value, and the display data pointer is read only
  // after it returns.
  if (v->pfn_Callback) v->pfn_Callback(v);
  GDI_tdst_DisplayData* dd = v->pst_DisplayData;
  if (!dd) return;
  dd->st_Camera.f_FieldOfVision = fov;
  // Order matters: the camera gets its angle first, then the projection is computed, and the
  // driver receives the camera last.
  CAM_ComputeProjection(&dd->st_ViewSettings, &dd->st_Camera, dd->l_Width, dd->l_Height);
  GDI_gpst_CurrentDisplayData = dd;
  if (dd->st_Driver.SetCamera) dd->st_Driver.SetCamera(&dd->st_Camera);
}

void AI_EvalFunc_CAMBlendFieldOfView_C(i32 view, float from, float to) {
  float value = to;
  const EVE_tdst_Event* e = EVE_gpst_CurrentEvent;
  const EVE_tdst_TrackState* s = EVE_gpst_CurrentState;
  // Outside a world update with a current event the target value is set at once. The frame count
  // must be nonzero because it becomes the divisor.
  if (EVE_gb_WorldUpdate && e && s && e->uw_NumFrames) {
    const float duration = static_cast<float>(e->uw_NumFrames) / 60.0f;
    // Frames count as 1/60 s: an event of 120 frames lasts 2 s, so at time 0.5 a blend from 1.0 to
    // 2.0 gives 1.25.
    value = from + (s->f_Time / duration) * (to - from);
  }
  AI_EvalFunc_CAMSetFieldOfView_C(view, value);
}

float AI_EvalFunc_CAMGetFieldOfView_C(i32 view) {
  WOR_tdst_View* v = ViewAt(view);
  return v ? v->f_FieldOfView : 0.0f;
}

// Only x and y are used, and only the view is changed; the projection is not recomputed here. The
// same holds for the size below.
void AI_EvalFunc_CAMSetViewportPos_C(i32 view, const MATH_tdst_Vector* position) {
  if (WOR_tdst_View* v = ViewAt(view)) {
    v->f_ViewportX = position->x;
    v->f_ViewportY = position->y;
  }
}

void AI_EvalFunc_CAMSetViewportSize_C(i32 view, const MATH_tdst_Vector* size) {
  if (WOR_tdst_View* v = ViewAt(view)) {
    v->f_ViewportW = size->x;
    v->f_ViewportH = size->y;
  }
}

void AI_EvalFunc_CAMProjectPoint_C(i32 view, const MATH_tdst_Vector* point, MATH_tdst_Vector* out) {
  CAM_tdst_Camera* camera = CameraOf(ViewAt(view));
  // out is left untouched here, which is why the handler fills it with zeros beforehand.
  if (!camera) return;
  MATH_tdst_Vector p;
  // The inverse matrix brings the world point into camera space, where z is the depth.
  MATH_TransformVertex(&p, &camera->st_InverseMatrix, point);
  float x, y;
  const float inverse = 1.0f / p.z;
  if (camera->ul_Flags & CAM_Cul_Flags_Perspective) {
    if (p.z <= 0.0f) {
      x = y = kOffScreen;
    } else {
      x = camera->f_FocalX * p.x * inverse + camera->f_CenterX;
      // Pixel y grows downwards while camera y grows upwards, hence the subtraction.
      y = camera->f_CenterY - camera->f_FocalY * p.y * inverse;
    }
  } else {
    // A parallel camera does not divide by depth, so size on screen stays the same at any
    // distance.
    x = camera->f_FocalX * p.x + camera->f_CenterX;
    y = camera->f_CenterY - camera->f_FocalY * p.y;
  }
  if (x == kOffScreen || y == kOffScreen) {
    MATH_InitVector(out, kOffScreen, kOffScreen, kOffScreen);
    return;
  }
  // With centre 320, width 640 and x = 480 the result is 160 / 640 + 0.5 = 0.75. For y, centre
  // 240, height 480 and pixel 120 also give 0.75, in the upper part.
  out->x = (x - camera->f_CenterX) / camera->f_ViewportWidth + 0.5f;
  out->y = (camera->f_CenterY - y) / camera->f_ViewportHeight + 0.5f;
  out->z = inverse;
}

void AI_EvalFunc_CAMUnprojectPoint_C(i32 view, const MATH_tdst_Vector* screen, MATH_tdst_Vector* out) {
  CAM_tdst_Camera* camera = CameraOf(ViewAt(view));
  if (!camera) return;
  // Undoes the scaling of CAMProjectPoint: 0.75 across a width of 640 around 320 is pixel 480
  // again. z is handed on unchanged.
  MATH_tdst_Vector pixel{(screen->x - 0.5f) * camera->f_ViewportWidth + camera->f_CenterX,
                         camera->f_CenterY - (screen->y - 0.5f) * camera->f_ViewportHeight, screen->z};
  MATH_tdst_Vector local;
  CAM_ScreenToCamera(camera, &local, &pixel);
  MATH_TransformVertex(out, &camera->st_Matrix, &local);
}

i32 AI_EvalFunc_CAMIsObjectCulled_C(OBJ_tdst_GameObject* object, i32 view) {
  WOR_tdst_View* v = ViewAt(view);
  CAM_tdst_Camera* camera = CameraOf(v);
  // A missing camera or object answers 0, the same as an object that is not culled.
  if (!camera || !object) return 0;
  // The callback goes first, so a camera matrix it changes is the one used below. The planes are
  // then built from that matrix and passed to the visibility code before the test. This setup
  // stays in place afterwards.
  if (v->pfn_Callback) v->pfn_Callback(v);
  CAM_SetObjectMatrix(camera, &v->st_CameraMatrix);
  CAM_ComputeFrustumPlanes(camera);
  VIS_SetupFrustum(camera);
  return VIS_IsObjectCulled(object) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Handlers.

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(CAMSetViewObject) {
  const i32 view = AI_TakeInt();
  PushObject(AI_EvalFunc_CAMSetViewObject_C(TakeApplied(), view));
  return Next(node);
}

H(CAMAddView) {
  // These five arguments have no effect, but they must leave the stack.
  for (int i = 0; i < 5; ++i) AI_PopEntry();
  TakeApplied();
  // Without a current world the answer is -1.
  i32 index = -1;
  if (WOR_tdst_World* world = WOR_gpst_CurrentWorld) {
    index = static_cast<i32>(WOR_View_Add(world));
    // The new view shares the display data of view 0, and so its camera: setting the field of view
    // of one changes the camera of both. The view array is read after the add, not through an
    // earlier pointer.
    world->dst_View[index].pst_DisplayData = world->dst_View[0].pst_DisplayData;
  }
  AI_PushInt(index);
  return Next(node);
}

H(CAMRemoveView) {
  WOR_tdst_View* v = ViewAt(AI_TakeInt());
  TakeApplied();
  if (v) {
    // The entry stays in the array, so the indices of the other views do not shift.
    v->uc_ViewFlags &= static_cast<u8>(~WOR_C_ViewFlag_Used);
    v->pfn_Callback = nullptr;
  }
  return Next(node);
}

H(CAMGetViewObject) {
  const i32 view = AI_TakeInt();
  TakeApplied();
  PushObject(AI_EvalFunc_CAMGetViewObject_C(view));
  return Next(node);
}

H(CAMSetFieldOfView) {
  const float fov = AI_TakeFloat();
  const i32 view = AI_TakeInt();
  TakeApplied();
  AI_EvalFunc_CAMSetFieldOfView_C(view, fov);
  return Next(node);
}

H(CAMGetFieldOfView) {
  const i32 view = AI_TakeInt();
  TakeApplied();
  AI_PushFloat(AI_EvalFunc_CAMGetFieldOfView_C(view));
  return Next(node);
}

H(CAMSetViewportPos) {
  const MATH_tdst_Vector p = TakeVector();
  const i32 view = AI_TakeInt();
  TakeApplied();
  AI_EvalFunc_CAMSetViewportPos_C(view, &p);
  return Next(node);
}

H(CAMGetViewportPos) {
  WOR_tdst_View* v = ViewAt(AI_TakeInt());
  TakeApplied();
  // A viewport has no third component, so z is 0; a missing view gives the zero vector.
  PushVector(v ? MATH_tdst_Vector{v->f_ViewportX, v->f_ViewportY, 0.0f} : MATH_tdst_Vector{0.0f, 0.0f, 0.0f});
  return Next(node);
}

H(CAMSetViewportSize) {
  const MATH_tdst_Vector s = TakeVector();
  const i32 view = AI_TakeInt();
  TakeApplied();
  AI_EvalFunc_CAMSetViewportSize_C(view, &s);
  return Next(node);
}

H(CAMGetViewportSize) {
  WOR_tdst_View* v = ViewAt(AI_TakeInt());
  TakeApplied();
  PushVector(v ? MATH_tdst_Vector{v->f_ViewportW, v->f_ViewportH, 0.0f} : MATH_tdst_Vector{0.0f, 0.0f, 0.0f});
  return Next(node);
}

H(CAMProjectPoint) {
  const MATH_tdst_Vector p = TakeVector();
  const i32 view = AI_TakeInt();
  TakeApplied();
  MATH_tdst_Vector out{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_CAMProjectPoint_C(view, &p, &out);
  PushVector(out);
  return Next(node);
}

H(CAMUnprojectPoint) {
  const MATH_tdst_Vector p = TakeVector();
  const i32 view = AI_TakeInt();
  TakeApplied();
  MATH_tdst_Vector out{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_CAMUnprojectPoint_C(view, &p, &out);
  PushVector(out);
  return Next(node);
}

H(CAMGetDisplayWidth) {
  WOR_tdst_View* v = ViewAt(AI_TakeInt());
  TakeApplied();
  AI_PushInt(v && v->pst_DisplayData ? v->pst_DisplayData->l_Width : 0);
  return Next(node);
}

H(CAMIsObjectCulled) {
  const i32 view = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_CAMIsObjectCulled_C(TakeApplied(), view));
  return Next(node);
}

H(CAMBlendFieldOfView) {
  // The script's order is view, from, to, so they come off the stack the other way round.
  const float to = AI_TakeFloat();
  const float from = AI_TakeFloat();
  const i32 view = AI_TakeInt();
  TakeApplied();
  AI_EvalFunc_CAMBlendFieldOfView_C(view, from, to);
  return Next(node);
}

// ---------------------------------------------------------------------------
// Shared functions of inert ids.

namespace {

// The handlers that push a constant ignore the node returned here and call Next themselves after
// the push.
AI_tdst_Node* Drop(AI_tdst_Node* node, int n, bool reset) {
  for (int i = 0; i < n; ++i) AI_PopEntry();
  if (reset) AI_ResetApplied();
  return Next(node);
}

}  // namespace

H(Drop1) { return Drop(node, 1, false); }
H(Drop1Reset) { return Drop(node, 1, true); }
H(Drop2) { return Drop(node, 2, false); }
H(Drop2Reset) { return Drop(node, 2, true); }
H(Drop4) { return Drop(node, 4, false); }
// Takes nothing off the stack, unlike the Drop handlers around it.
H(PushMinusOne) {
  AI_PushInt(-1);
  return Next(node);
}
H(PushZeroFloat) {
  AI_PushFloat(0.0f);
  return Next(node);
}
H(Drop1MinusOne) {
  Drop(node, 1, false);
  AI_PushInt(-1);
  return Next(node);
}
// Entries are dropped and the applied pair reset before the constant goes on, so the pop cannot
// remove the result.
H(Drop1MinusOneReset) {
  Drop(node, 1, true);
  AI_PushInt(-1);
  return Next(node);
}
H(Drop1ZeroFloat) {
  Drop(node, 1, false);
  AI_PushFloat(0.0f);
  return Next(node);
}
H(Drop2MinusOneReset) {
  Drop(node, 2, true);
  AI_PushInt(-1);
  return Next(node);
}
H(Drop2MinusOne) {
  Drop(node, 2, false);
  AI_PushInt(-1);
  return Next(node);
}
H(Drop2ZeroFloat) {
  Drop(node, 2, false);
  AI_PushFloat(0.0f);
  return Next(node);
}
H(Drop4Zero) {
  Drop(node, 4, false);
  AI_PushInt(0);
  return Next(node);
}
H(Drop5Zero) {
  Drop(node, 5, false);
  AI_PushInt(0);
  return Next(node);
}
