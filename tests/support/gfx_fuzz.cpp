/*
 * Turns a byte string into a sequence of script calls on the effects and draws frames between
 * them, using a recording device instead of a real one. RunEffects sets up two objects and the
 * globals, lets Call decode one operation at a time, then draws until enough frames have passed.
 * Frame runs the effect passes and may remove the owner object part way through. The world, the
 * display and the renderer are shared by successive runs, so each run empties the effect lists and
 * restores the globals. Close releases the display after the last run.
 */
#include "support/gfx_fuzz.h"

#include <bit>
#include <cmath>
#include <vector>

#include "ai/library/ai_gfx.h"
#include "app/app.h"
#include "base/clock/engine_clock.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_set.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "frontend/settings/settings.h"
#include "fuzz/gfx_seeds.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_render.h"
#include "platform/crt.h"
#include "platform/gpu/fake_device.h"
#include "support/fuzz_camera.h"

namespace gfxfuzz {

namespace {

using namespace gfxseeds;

// Calls read from the input, and frames drawn, at most.
constexpr int kMaxCalls = 96;
constexpr int kMaxFrames = 12;
// Limits the remembered keys only: past it the oldest key is forgotten, and its effect is not
// destroyed.
constexpr size_t kMaxKeys = 48;

// Reads past the end give zeros, so a call cut short by the end of the input is still complete.
// Words are little-endian: bytes 01 02 00 00 give 0x201, or 513. Float takes any bit pattern, so
// NaN and infinity reach the effects too.
struct Reader {
  const u8* p;
  const u8* end;
  bool More() const { return p < end; }
  u8 Byte() { return p < end ? *p++ : 0; }
  u32 Word() {
    u32 w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<u32>(Byte()) << (8 * i);
    return w;
  }
  float Float() { return std::bit_cast<float>(Word()); }
};

// The recording system the renderer takes at its creation.
gpu::FakeSystem* g_next = nullptr;
// The display the runs draw on, its recording system, and the renderer's
// system maker it replaced.
GDI_tdst_DisplayData* g_display = nullptr;
gpu::FakeSystem* g_system = nullptr;
// Whether the driver's Init succeeded; without it a run makes and frees its objects but performs
// no calls.
bool g_started = false;
gpu::System* (*g_savedCreate)() = nullptr;
// Hands the system over once, together with one reference, and clears g_next so that Close knows
// it was taken.
gpu::System* TakeSystem() {
  gpu::System* s = g_next;
  g_next = nullptr;
  return s;
}

// The owner's visual: a small geometry of two elements and a multi-material
// of two single materials.
struct Visual {
  // Kept apart from the object so that both can be freed after the object is gone.
  GRO_tdst_Geometry* geometry;
  GRO_tdst_MultiMaterial* material;
};

Visual GiveVisual(OBJ_tdst_GameObject* o) {
  GRO_tdst_Geometry* g = GRO_GeometryCreate(4, 0, 2, 4);
  for (i32 i = 0; i < 4; ++i) {
    // Bit 0 of i gives x and bit 1 gives z, so the points are the corners of a unit square: i = 3
    // is (1, 0, 1).
    g->dst_Point.get()[i] = MATH_tdst_Vector{static_cast<float>(i & 1), 0.0f, static_cast<float>(i >> 1)};
    if (g->dst_Normal) g->dst_Normal.get()[i] = MATH_tdst_Vector{0, -1, 0};
    // Points 0 to 3 use the colour entries 1 to 4.
    g->pul_Colors.get()[1 + i] = 0xFF808080u;
  }
  for (i32 e = 0; e < 2; ++e) {
    GRO_tdst_Element& el = g->dst_Element.get()[e];
    el.l_NbTriangles = 1;
    el.l_MaterialId = e;
    GRO_ElementAllocTriangles(&el);
    GRO_tdst_Triangle& t = el.dst_Triangle.get()[0];
    // Element 0 takes points 0, 1, 2 and element 1 takes points 1, 2, 3; together the two
    // triangles cover the square.
    t.auw_Index[0] = static_cast<u16>(e);
    t.auw_Index[1] = static_cast<u16>(e + 1);
    t.auw_Index[2] = static_cast<u16>(e + 2);
  }
  GRO_tdst_MultiMaterial* multi = GRO_MultiMaterialCreateEmpty();
  GRO_MultiMaterialSetCount(multi, 2);
  for (i32 i = 0; i < 2; ++i) {
    GRO_tdst_SingleMaterial* sub = GRO_SingleMaterialCreate();
    sub->ul_Color = i ? 0xFF4080C0u : 0xFFFFFFFFu;
    multi->dpst_SubMaterial.get()[i] = sub;
  }
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
  v->pst_GraphicObject = &g->st_Header;
  v->pst_Material = &multi->st_Header;
  return {g, multi};
}

// The object shows nothing from now on; its visual stays for the effects
// that took its material until FreeVisual.
void DetachVisual(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(o);
  visual->pst_GraphicObject = nullptr;
  visual->pst_Material = nullptr;
}

void FreeVisual(Visual v) {
  GRO_GeometryFree(v.geometry);
  // GRO_GeometryFree is followed by freeing the geometry's own block, whereas the material is
  // given up through GRO_Release.
  MEM_Free(v.geometry);
  GRO_Release(&v.material->st_Header);
}

OBJ_tdst_GameObject* NewObject(float x) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  o->uc_Fade = 255;
  OBJ_pst_GetPosition(o)->x = x;
  return o;
}

// One effect created so far.
struct Made {
  // The key that the create call returned, by which later calls name the effect.
  i32 key;
  i32 type;
};

// The state of one input's run. The owner becomes null once it has been removed, while the other
// object lasts to the end.
struct Run {
  WOR_tdst_World* world;
  GDI_tdst_DisplayData* dd;
  gpu::FakeSystem* system;
  OBJ_tdst_GameObject* owner;
  OBJ_tdst_GameObject* other;
  std::vector<Made> made;
  int frames = 0;
  // The frame count at which the owner is removed. Zero means that it stays, because the count is
  // already 1 or more when compared.
  int dropAt = 0;

  // Gives the owner, the other object or null for remainders 0, 1 and 2. After the owner has left,
  // remainder 0 gives null as well.
  OBJ_tdst_GameObject* Choose(u8 b) const { return b % 3 == 0 ? owner : b % 3 == 1 ? other : nullptr; }
  // Keys of destroyed effects stay in the list, so later calls are also tried with keys that are
  // no longer in use.
  const Made* Effect(u8 b) const { return made.empty() ? nullptr : &made[b % made.size()]; }
  // A parameter id of the effect's type for the kind: its ids and one past.
  static i32 Param(const Made& m, GFX_tde_ParamKind kind, u8 b) {
    if (m.type < 0 || m.type >= GFX_Cl_NbTypes) return 0;
    const GFX_tdst_ParamRange& r = GFX_gast_Types[m.type].ast_Params[kind];
    // With a first id of 3100 and a count of 4, b % 5 gives 3100 to 3104, the last being one past
    // the range. A kind without parameters gives one made-up id: type 3 with kind value 1 gives
    // 3100.
    const i32 first = r.l_Count > 0 ? r.l_First : m.type * 1000 + 100 * static_cast<i32>(kind);
    const i32 count = r.l_Count > 0 ? r.l_Count : 0;
    return first + b % (count + 1);
  }
};

// One frame of the world display's effect passes on the display, with the
// camera on the owner (or where it was).
void Frame(Run& r, float dt) {
  // Static, so the camera keeps looking at the owner's last position after the owner has left.
  static MATH_tdst_Vector seen{0, 0, 0};
  GDI_tdst_DisplayData* dd = r.dd;
  GDI_gpst_CurrentDisplayData = dd;
  ENG_gf_FrameTime = dt;
  // The same frame time in whole microseconds: 1/30 of a second gives 33333.
  ENG_gll_FrameMicro = static_cast<i64>(dt * 1e6f);
  if (r.owner) seen = *OBJ_pst_GetPosition(r.owner);
  fuzzcam::LookAt(&dd->st_Camera, seen);
  if (dd->st_Driver.SetCamera) dd->st_Driver.SetCamera(&dd->st_Camera);
  CAM_ComputeViewMatrix(&dd->st_Camera);
  // The stack starts from the camera's inverse matrix, so the camera has to be complete before
  // this.
  GDI_InitMatrixStack(&dd->st_MatrixStack, &dd->st_Camera.st_InverseMatrix);
  dd->pst_CurrentMatrix = dd->st_MatrixStack.pst_Top;
  if (dd->st_Driver.Clear) dd->st_Driver.Clear(7, 0);
  WOR_tdst_World* w = r.world;
  GFX_DrawList(&w->pst_GFXList, 0);
  // What the first list queued is flushed before the late list is drawn.
  GDI_DisplayListsFlushAll();
  GFX_DrawList(&w->pst_GFXLateList, 2);
  if (w->pst_GFXFixedList) {
    // The fixed list is drawn from a camera at the identity matrix. The world camera is copied
    // first and put back after, and the 0x800 draw state is on for this pass only.
    const CAM_tdst_Camera saved = dd->st_Camera;
    CAM_SetObjectMatrix(&dd->st_Camera, &MATH_gst_IdentityMatrix);
    if (dd->st_Driver.SetCamera) dd->st_Driver.SetCamera(&dd->st_Camera);
    CAM_ComputeViewMatrix(&dd->st_Camera);
    GDI_InitMatrixStack(&dd->st_MatrixStack, &dd->st_Camera.st_InverseMatrix);
    dd->ul_DrawState |= 0x800;
    GFX_DrawList(&w->pst_GFXFixedList, 1);
    dd->ul_DrawState &= ~0x800u;
    dd->st_Camera = saved;
  }
  GDI_EndFrame(dd);
  // Drops the frame's recording, so that it does not grow over the run.
  r.system->script.Clear();
  ENG_gf_FrameTime = 0.0f;
  ++r.frames;
  // The owner leaves the game: no effect of any list is still its own.
  if (r.owner && r.frames == r.dropAt) {
    OBJ_tdst_GameObject* owner = r.owner;
    r.owner = nullptr;
    // The visual is detached before the object is removed, since effects may still use its
    // material; RunEffects frees it at the end.
    DetachVisual(owner);
    OBJ_GameObject_Remove(owner, 0);
    // Only the pointer's value is compared here, as the object is already gone. The trap ends the
    // process, so an effect that still names the removed owner shows up as a crash.
    for (GFX_tdst_Effect* list : {w->pst_GFXList, w->pst_GFXLateList, w->pst_GFXFixedList})
      for (GFX_tdst_Effect* e = list; e; e = e->pst_Next)
        if (e->pst_Owner == owner) __builtin_trap();
  }
}

// Decodes one operation and its arguments. Operations on an effect read all their bytes before
// checking that one exists, so the bytes that follow keep their meaning either way.
void Call(Run& r, Reader& in) {
  const u8 op = static_cast<u8>(in.Byte() % kNbOps);
  switch (op) {
    case kCreate: {
      const i32 type = in.Byte() % GFX_Cl_NbTypes;
      const u8 list = in.Byte() % 3;
      OBJ_tdst_GameObject* who = r.Choose(in.Byte());
      // Gives keys from 8 to 263 for the create call that takes a key from its caller.
      const i32 fixedKey = in.Byte() + 8;
      i32 key = -1;
      if (list == 0) key = AI_EvalFunc_GFXCreate_C(who, type);
      else if (list == 1) key = AI_EvalFunc_GFXCreateThird_C(who, type);
      else key = AI_EvalFunc_GFXCreateWithId_C(who, type, fixedKey);
      // A negative key means that nothing was created, so it is not remembered.
      if (key >= 0) {
        if (r.made.size() == kMaxKeys) r.made.erase(r.made.begin());
        r.made.push_back({key, type});
        AI_EvalFunc_GFXSetFlag_C(who, key, 0, 1);
      }
      break;
    }
    case kSetFloat: {
      const Made* m = r.Effect(in.Byte());
      const u8 b = in.Byte();
      const float f = in.Float();
      if (m) AI_EvalFunc_GFXSetFloat_C(r.owner, m->key, Run::Param(*m, GFX_C_Kind_Float, b), f);
      break;
    }
    case kSetInt: {
      const Made* m = r.Effect(in.Byte());
      const u8 b = in.Byte();
      const u32 w = in.Word();
      // An int is a number (16-bit signed) or, with bit 31 of the word set,
      // a colour with its alpha at 128 or more: as a count it is negative.
      // A whole-word count is an allocation as large as the script asks,
      // which only tries the allocator.
      const i32 v = (w & 0x80000000u) ? static_cast<i32>(w) : static_cast<i16>(w & 0xFFFF);
      if (m) AI_EvalFunc_GFXSetInt_C(r.owner, m->key, Run::Param(*m, GFX_C_Kind_Int, b), v);
      break;
    }
    case kSetVector: {
      const Made* m = r.Effect(in.Byte());
      const u8 b = in.Byte();
      MATH_tdst_Vector v;
      v.x = in.Float();
      v.y = in.Float();
      v.z = in.Float();
      if (m) AI_EvalFunc_GFXSetVector_C(r.owner, m->key, Run::Param(*m, GFX_C_Kind_Vector, b), &v);
      break;
    }
    case kSetObject: {
      const Made* m = r.Effect(in.Byte());
      const u8 b = in.Byte();
      OBJ_tdst_GameObject* target = r.Choose(in.Byte());
      if (m) AI_EvalFunc_GFXSetObject_C(r.owner, m->key, Run::Param(*m, GFX_C_Kind_Object, b), target);
      break;
    }
    case kSetFlag: {
      const Made* m = r.Effect(in.Byte());
      // Covers bits 0 to 15.
      const i32 bit = in.Byte() % 16;
      const i32 on = in.Byte() & 1;
      if (m) AI_EvalFunc_GFXSetFlag_C(r.owner, m->key, bit, on);
      break;
    }
    case kSetLifeTime: {
      const Made* m = r.Effect(in.Byte());
      const float f = in.Float();
      if (m) AI_GFXSetLifeTime(m->key, f);
      break;
    }
    case kDestroy: {
      const Made* m = r.Effect(in.Byte());
      if (m) AI_EvalFunc_GFXDestroy_C(r.owner, m->key);
      break;
    }
    case kSetMaterial: {
      const Made* m = r.Effect(in.Byte());
      // Read as signed, so the byte 0xFF is -1. The material has only two parts, so most values
      // lie outside it.
      const i32 index = static_cast<i8>(in.Byte());
      // The material comes from the owner's visual, or the other object's
      // once the owner is gone.
      if (m) AI_EvalFunc_GFXSetGraphicObject_C(r.owner, m->key, r.owner ? r.owner : r.other, index);
      break;
    }
    case kScreenFade: {
      const i32 colour = static_cast<i32>(in.Word());
      const float a = in.Float(), b = in.Float(), c = in.Float();
      AI_EvalFunc_GFXScreenFade_C(colour, a, b, c);
      break;
    }
    case kElement: {
      const Made* m = r.Effect(in.Byte());
      const u8 kind = in.Byte() % 8;
      // Signed as well, so negative slots are tried along with large ones.
      const i32 slot = static_cast<i8>(in.Byte());
      const u32 flags = in.Word();
      const float x = in.Float(), y = in.Float(), w = in.Float(), h = in.Float();
      const i32 main = static_cast<i8>(in.Byte()), second = static_cast<i8>(in.Byte());
      if (!m) break;
      // Never null, because the other object outlives the calls.
      OBJ_tdst_GameObject* caller = r.owner ? r.owner : r.other;
      switch (kind) {
        case 0: GFX_CreateQuadElement1(caller, m->key, slot, flags, x, y, w, h, main, second); break;
        case 1: GFX_CreateQuadElement2(caller, m->key, slot, flags, x, y, w, h, main, second); break;
        case 2: GFX_CreateQuadElement3(caller, m->key, slot, flags, x, y, w, h, main, second); break;
        case 3: GFX_CreateQuadElement4(caller, m->key, slot, flags, x, y, w, h, main, second); break;
        case 4: GFX_CreateObjectElement1(caller, m->key, slot, flags); break;
        case 5: GFX_CreateObjectElement3(caller, m->key, slot, flags, x, y); break;
        case 6:
          // Kinds 6 and 7 create nothing: they change the element at the slot, whether or not one
          // was made there.
          GFX_ElementSetValue(caller, m->key, slot, x);
          GFX_ElementSetRatio(caller, m->key, slot, y);
          GFX_ElementSetBytes(caller, m->key, slot, GFX_Truncate(w), GFX_Truncate(h), main);
          break;
        default:
          GFX_ElementSetRect(caller, m->key, slot, x, y, w, h, main, second);
          // One word serves both arguments: 0x00030001 is passed whole and then as 3.
          GFX_ElementSetFlags(caller, m->key, slot, flags, flags >> 16);
          GFX_ElementStartTimer(caller, m->key, slot);
          break;
      }
      break;
    }
    case kFrame:
      // The byte gives 0 to 4.25 seconds, so a frame of no length and very long ones both occur.
      // Past the frame limit nothing is drawn and the byte is left for the next operation.
      if (r.frames < kMaxFrames) Frame(r, static_cast<float>(in.Byte()) / 60.0f);
      break;
    case kClearAll:
      AI_EvalFunc_GFXClearAll_C();
      break;
    default:
      break;
  }
}

}  // namespace

void RunEffects(const u8* data, size_t size) {
  // The static initializer registers the modules once per process, however many inputs are run.
  static const bool ready = [] {
    MATH_InitModule();
    GRO_InitTypeTable();
    GRO_GeometryRegister();
    GRO_MaterialRegister();
    return true;
  }();
  (void)ready;
  // The first byte chooses when the owner leaves, so an empty input has nothing to run.
  if (size < 1) return;
  static WOR_tdst_World* world = [] {
    WOR_tdst_World* w = WOR_World_New();
    WOR_World_Init(w, 8, true);
    return w;
  }();
  // Seeded again for each input, so that its random draws do not depend on the inputs before it.
  plat::SRand(1);
  static GameSettingsMgr settings = [] {
    GameSettingsMgr m;
    m.m_bFullScreen = false;
    m.m_Width = 640;
    m.m_Height = 480;
    return m;
  }();
  GameSettingsMgr* const savedSettings = APP_gp_GameSettings;
  APP_gp_GameSettings = &settings;
  WOR_tdst_World* const savedWorld = WOR_gpst_CurrentWorld;
  WOR_gpst_CurrentWorld = world;
  GDI_tdst_DisplayData* const savedDisplay = GDI_gpst_CurrentDisplayData;
  const i32 savedRunning = ENG_gb_LoopRunning;
  ENG_gb_LoopRunning = 1;
  // The display and its renderer on the recording device live from the
  // first run to Close.
  if (!g_display) {
    g_system = new gpu::FakeSystem();
    // Two references are needed: one goes to the renderer through TakeSystem, and the other keeps
    // g_system valid until Close.
    g_system->AddRef();
    g_next = g_system;
    g_savedCreate = PCRender_gpfnCreateSystem;
    PCRender_gpfnCreateSystem = TakeSystem;
    g_display = GDI_CreateDisplayData();
    GDI_InstallPCDriver(g_display);
    g_started = g_display->st_Driver.Init(nullptr, g_display) == 0;
  }

  Run r;
  r.world = world;
  r.system = g_system;
  r.dd = g_display;
  r.dd->pst_World = world;
  r.dd->ul_DisplayFlags |= 0x20000000;
  r.owner = NewObject(2.0f);
  r.other = NewObject(-2.0f);
  const Visual ownerVisual = GiveVisual(r.owner);
  const Visual otherVisual = GiveVisual(r.other);
  // The low three bits give 0 to 7; a first byte of 0x0D gives 5.
  r.dropAt = data[0] & 7;
  // A count that asks for more memory than the engine's address space holds
  // is the allocator's out-of-memory failure, which ends the game; here it
  // ends the run.
  if (g_started) try {
      // Operations are taken until the input or the call limit runs out. The closing loop then
      // draws to at least 4 frames, or on to the owner's leaving: with dropAt 7 and no frame
      // operation it draws 7.
      Reader in{data + 1, data + size};
      for (int n = 0; n < kMaxCalls && in.More(); ++n) Call(r, in);
      // Every run draws a few frames, the owner's leaving among them.
      while (r.frames < 4 || (r.owner && r.dropAt > r.frames && r.frames < kMaxFrames)) Frame(r, 1.0f / 30.0f);
    } catch (const zor::MemoryException&) {
    }
  // Reached after a normal end and after a memory exception alike. Effects go first, while the
  // objects and materials they may refer to still exist; the objects follow, and the visuals go
  // last.
  GFX_DestroyList(&world->pst_GFXList);
  GFX_DestroyList(&world->pst_GFXLateList);
  GFX_DestroyList(&world->pst_GFXFixedList);
  GFX_FreeSharedGeometry();
  GDI_DisplayListsReset();
  for (OBJ_tdst_GameObject* o : {r.owner, r.other})
    if (o) {
      // Detached before removal, because FreeVisual below still needs the geometry and the
      // material.
      DetachVisual(o);
      OBJ_GameObject_Remove(o, 0);
    }
  FreeVisual(ownerVisual);
  FreeVisual(otherVisual);
  g_system->script.Clear();
  ENG_gb_LoopRunning = savedRunning;
  ENG_gf_FrameTime = 0.0f;
  GDI_gpst_CurrentDisplayData = savedDisplay;
  WOR_gpst_CurrentWorld = savedWorld;
  APP_gp_GameSettings = savedSettings;
}

// Does nothing without a display, so it may be called twice or before any run. A later run would
// create a new display.
void Close() {
  if (!g_display) return;
  GDI_tdst_DisplayData* const savedDisplay = GDI_gpst_CurrentDisplayData;
  // The driver is closed while its display data still exists.
  g_display->st_Driver.Close(g_display);
  GDI_DestroyDisplayData(g_display);
  g_display = nullptr;
  // Still set only if the renderer never asked for its system; the reference meant for it is then
  // released here.
  if (g_next) g_next->Release();
  g_next = nullptr;
  g_system->Release();
  g_system = nullptr;
  PCRender_gpfnCreateSystem = g_savedCreate;
  GDI_gpst_CurrentDisplayData = savedDisplay;
}

}  // namespace gfxfuzz
