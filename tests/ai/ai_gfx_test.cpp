// Graphic-effect functions: effects of the current world created, ended,
// set up and cleared by id; the screen fade; the driver's screen request;
// the full-screen effect switches and the query that always answers 0.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "ai/library/ai_gfx.h"
#include "ai_call_fixture.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_map.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_graphics.h"
#include "platform/debug_output.h"

namespace ai_gfx_test {

using namespace aitest;

// The record of the test types: a field of each kind, and a flag that asks
// for a fade before removal.
struct Rec {
  float af[3];
  i32 l;
  MATH_tdst_Vector v;
  OBJ_tdst_GameObject* o;
  // Zero after creation, so an effect is removed at once unless a test sets this.
  i32 fadeFirst;
  i32 dying;
};

void* CreateRec(OBJ_tdst_GameObject*) { return MEM_AllocZeroed(sizeof(Rec)); }
// The answer decides how an effect ends: 0 lets it be removed at once, 1 keeps it in its list with
// the dying mark set, as the test with id 12 shows.
i32 MarkDying(void* data) {
  Rec* r = static_cast<Rec*>(data);
  if (!r->fadeFirst) return 0;
  r->dying = 1;
  return 1;
}

// One entry for each float of af, at byte offsets 0, 4 and 8 from its start, so consecutive
// parameter ids reach consecutive floats.
constexpr GFX_tdst_ParamEntry kFloats[] = {{GFX_C_Field_Float, offsetof(Rec, af)},
                                           {GFX_C_Field_Float, offsetof(Rec, af) + 4},
                                           {GFX_C_Field_Float, offsetof(Rec, af) + 8}};
constexpr GFX_tdst_ParamEntry kInts[] = {{GFX_C_Field_Long, offsetof(Rec, l)}};
constexpr GFX_tdst_ParamEntry kVectors[] = {{GFX_C_Field_Vector, offsetof(Rec, v)}};
constexpr GFX_tdst_ParamEntry kObjects[] = {{GFX_C_Field_Object, offsetof(Rec, o)}};

// Parameter ids follow from the type: type 6 has floats 6000 to 6002, the int 6100, the vector
// 6200 and the object 6300. An id past a group's count, such as 6101, belongs to no entry.
GFX_tdst_Type TestRow(i32 type, GFX_tde_TypeKeys keys = GFX_C_Keys_All) {
  GFX_tdst_Type t{};
  t.e_Keys = keys;
  t.uw_InitialFlags = GFX_C_Flag_AutoRemove;
  t.pfn_Create = CreateRec;
  t.pfn_MarkDying = MarkDying;
  t.ast_Params[GFX_C_Kind_Float] = {type * 1000, 3, kFloats};
  t.ast_Params[GFX_C_Kind_Int] = {type * 1000 + 100, 1, kInts};
  t.ast_Params[GFX_C_Kind_Vector] = {type * 1000 + 200, 1, kVectors};
  t.ast_Params[GFX_C_Kind_Object] = {type * 1000 + 300, 1, kObjects};
  return t;
}

// Runs each test on a zeroed world with three empty effect lists. Some rows of the global type
// table are replaced by test rows, whose records the tests can read field by field; rows such as
// 13 and 16 stay real.
class AiGfx : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    GRO_InitTypeTable();
    GRO_GeometryRegister();
    // The whole table is copied because it is global and the rows replaced below would otherwise
    // leak into other tests.
    for (i32 i = 0; i < GFX_Cl_NbTypes; ++i) saved_[i] = GFX_gast_Types[i];
    // Test records for the types used; 23 and 24 keep their fixed-only rule.
    for (i32 type : {4, 6, 25, 26}) GFX_gast_Types[type] = TestRow(type);
    for (i32 type : {23, 24}) GFX_gast_Types[type] = TestRow(type, GFX_C_Keys_Fixed);
    // The id counters outlive a world. Starting them again here is what lets the tests expect 1024
    // and 2048 as the first ids.
    GFX_guw_NextKey = GFX_Cuw_FirstDynamicKey;
    GFX_guw_NextLateKey = GFX_Cuw_FirstLateKey;
    // The last effect found is remembered globally, and one from an earlier test's destroyed list
    // must not be met again.
    GFX_gpst_LastFound = nullptr;
    world_ = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
    saved_world_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = world_;
  }
  // The lists go before the type rows are put back, so the test records are ended under the rows
  // that created them. The lists are reached through world_ because a test may have set the
  // current world to null.
  void TearDown() override {
    GFX_DestroyList(&world_->pst_GFXList);
    GFX_DestroyList(&world_->pst_GFXFixedList);
    GFX_DestroyList(&world_->pst_GFXLateList);
    MEM_Free(world_);
    WOR_gpst_CurrentWorld = saved_world_;
    for (i32 i = 0; i < GFX_Cl_NbTypes; ++i) GFX_gast_Types[i] = saved_[i];
    GFX_FreeSharedGeometry();
    AiCall::TearDown();
  }
  // Keys from the head of the list on. New effects go in at the head, so the newest comes first.
  static std::vector<u16> Keys(GFX_tdst_Effect* list) {
    std::vector<u16> keys;
    for (; list; list = list->pst_Next) keys.push_back(list->uw_Key);
    return keys;
  }
  // The id range picks the list, then the key is looked up in it. The result is null for a missing
  // id.
  GFX_tdst_Effect* Effect(i32 id) { return GFX_GetEffect(GFX_ListOfKey(world_, id), static_cast<u16>(id)); }
  // Needs an existing effect of a type with a test row; neither is checked here.
  Rec* RecOf(i32 id) { return static_cast<Rec*>(Effect(id)->p_Data); }

  GFX_tdst_Type saved_[GFX_Cl_NbTypes];
  WOR_tdst_World* world_ = nullptr;
  WOR_tdst_World* saved_world_ = nullptr;
};

TEST_F(AiGfx, CreationsInTheThreeLists) {
  OBJ_tdst_GameObject* o = Object();
  EXPECT_EQ(Call(15400, o, {I(6)}, Val::I).i, 1024);
  EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject);
  // A type given as a float is brought to an int: 6.2 creates type 6.
  EXPECT_EQ(Call(15400, o, {F(6.2f)}, Val::I).i, 1025);
  EXPECT_EQ(Effect(1024)->pst_Owner, o);
  // The third list numbers its effects on its own from 2048, whatever the dynamic list has used.
  EXPECT_EQ(Call(15423, o, {I(6)}, Val::I).i, 2048);
  EXPECT_EQ(Call(15423, o, {I(6)}, Val::I).i, 2049);
  // 1023 is the last id the fixed list takes. Asking for it again fails because it is in use, and
  // 1024 fails because it lies in the dynamic range.
  EXPECT_EQ(Call(15403, o, {I(6), I(1023)}, Val::I).i, 1023);
  EXPECT_EQ(Call(15403, o, {I(6), I(1023)}, Val::I).i, -1);
  EXPECT_EQ(Call(15403, o, {I(6), I(1024)}, Val::I).i, -1);
  // Type 24 is accepted here and refused below: its test row allows fixed keys only.
  EXPECT_EQ(Call(15403, o, {I(24), I(7)}, Val::I).i, 7);
  EXPECT_EQ(Keys(world_->pst_GFXList), (std::vector<u16>{1025, 1024}));
  EXPECT_EQ(Keys(world_->pst_GFXLateList), (std::vector<u16>{2049, 2048}));
  EXPECT_EQ(Keys(world_->pst_GFXFixedList), (std::vector<u16>{1023, 7}));
  // Types that cannot be created in the dynamic and third lists.
  for (i32 type : {3, 23, 24, 0, 27}) {
    EXPECT_EQ(Call(15400, o, {I(type)}, Val::I).i, -1) << type;
    EXPECT_EQ(Call(15423, o, {I(type)}, Val::I).i, -1) << type;
  }
  // The refused creations left nothing behind in either list.
  EXPECT_EQ(Keys(world_->pst_GFXList), (std::vector<u16>{1025, 1024}));
  EXPECT_EQ(Keys(world_->pst_GFXLateList), (std::vector<u16>{2049, 2048}));
  // No world: nothing.
  WOR_gpst_CurrentWorld = nullptr;
  // Without a current world the creations answer -1, the calls to end or set do nothing, and a
  // read gives 0.
  EXPECT_EQ(Call(15400, o, {I(6)}, Val::I).i, -1);
  EXPECT_EQ(Call(15403, o, {I(6), I(3)}, Val::I).i, -1);
  Call(15401, o, {I(1024)});
  Call(15416, o, {I(1024), I(6000), F(1.0f)});
  EXPECT_EQ(Call(15415, o, {I(1024), I(6000)}, Val::F).f, 0.0f);
}

TEST_F(AiGfx, DynamicIdsStayInTheirRangeAndCanBeEnded) {
  OBJ_tdst_GameObject* o = Object();
  // Calls the C function directly to use up the whole dynamic range, 1024 to 2047.
  for (i32 i = 0; i < 1024; ++i) ASSERT_EQ(AI_EvalFunc_GFXCreate_C(o, 6), 1024 + i);
  // The first stays; the others end.
  for (i32 id = 1025; id < 2048; ++id) AI_EvalFunc_GFXDestroy_C(o, id);
  ASSERT_EQ(Keys(world_->pst_GFXList), (std::vector<u16>{1024}));
  const i32 id = Call(15400, o, {I(6)}, Val::I).i;
  // The numbering has come round to the start of the range. 1024 is still held, so 1025 is the
  // first free id.
  EXPECT_EQ(id, 1025);
  Call(15401, o, {I(id)});
  EXPECT_EQ(Keys(world_->pst_GFXList), (std::vector<u16>{1024}));
}

TEST_F(AiGfx, EndingLooksOnlyInTheListOfTheIdRange) {
  OBJ_tdst_GameObject* o = Object();
  Call(15400, o, {I(6)}, Val::I);
  Call(15423, o, {I(6)}, Val::I);
  // A dynamic effect holding a late id (as a counter past 2047 would give)
  // is not reached by that id.
  world_->pst_GFXList->uw_Key = 2048;
  // The key was changed in place, so the remembered effect is dropped; otherwise it could answer
  // for the new key without a search of the list.
  GFX_gpst_LastFound = nullptr;
  Call(15401, o, {I(2048)});
  // Both effects now carry the id 2048, and only the one in the late list is gone: the id range,
  // not a search through all the lists, decides.
  EXPECT_EQ(world_->pst_GFXLateList, nullptr);
  EXPECT_EQ(Keys(world_->pst_GFXList), (std::vector<u16>{2048}));
  // An effect that fades before removal is only told to end.
  Call(15403, o, {I(4), I(12)}, Val::I);
  // Makes MarkDying answer 1, so ending the effect leaves it in the list with dying set.
  RecOf(12)->fadeFirst = 1;
  Call(15401, o, {I(12)});
  ASSERT_NE(Effect(12), nullptr);
  EXPECT_EQ(RecOf(12)->dying, 1);
  Call(15401, o, {I(999)});  // missing: nothing
}

TEST_F(AiGfx, FlagsParametersAndLifeTime) {
  OBJ_tdst_GameObject* o = Object();
  OBJ_tdst_GameObject* target = Object();
  Call(15400, o, {I(6)}, Val::I);
  Call(15410, o, {I(1024), I(32), I(1)});
  Call(15410, o, {I(1024), F(3.0f), I(0)});
  // Compared as a whole: besides the visible flag nothing may be left, not even the AutoRemove
  // flag that the test row gives at creation.
  EXPECT_EQ(Effect(1024)->uw_Flags, GFX_C_Flag_Visible);
  Call(15416, o, {I(1024), I(6001), I(3)});
  // Id 6001 is the second float. It was written with the int 3 and must read back as 3.0.
  EXPECT_EQ(Call(15415, o, {I(1024), I(6001)}, Val::F).f, 3.0f);
  Call(15418, o, {I(1024), I(6100), F(-2.5f)});
  // -2.5 written to the int parameter reads back as -2, not -3.
  EXPECT_EQ(Call(15417, o, {I(1024), I(6100)}, Val::I).i, -2);
  Call(15420, o, {I(1024), I(6200), V(1, 2, 3)});
  ExpectVec(Call(15419, o, {I(1024), I(6200)}, Val::V).v, 1, 2, 3);
  Call(15424, o, {I(1024), I(6300), O(target)});
  // Read straight from the record, since the test uses no function that reads an object parameter.
  EXPECT_EQ(RecOf(1024)->o, target);
  Call(15422, o, {I(1024), F(0.75f)});
  EXPECT_EQ(Effect(1024)->f_LifeTime, 0.75f);
  EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject);
  // Missing ids and ids of other ranges read 0 or the zero vector.
  EXPECT_EQ(Call(15415, o, {I(1030), I(6001)}, Val::F).f, 0.0f);
  EXPECT_EQ(Call(15417, o, {I(1024), I(6101)}, Val::I).i, 0);
  ExpectVec(Call(15419, o, {I(1024), I(6201)}, Val::V).v, 0, 0, 0);
  // Id 7 belongs to the fixed range and nothing was created there, so the valid parameter id 6200
  // does not help.
  ExpectVec(Call(15419, o, {I(7), I(6200)}, Val::V).v, 0, 0, 0);
  Call(15422, o, {I(1030), F(1.0f)});
  // Setting the life time of the missing id 1030 did not fall on the one effect that exists.
  EXPECT_EQ(Effect(1024)->f_LifeTime, 0.75f);
}

TEST_F(AiGfx, ScreenFadeReplacesTheFixedFade) {
  OBJ_tdst_GameObject* o = Object();
  Call(15516, o, {I(0x112233), F(1.0f), F(2.0f), F(3.0f)});
  // Every argument differs from the first call, so a value left over from the first fade would
  // show. The int 4 must arrive as 4.0.
  Call(15516, o, {I(0x445566), F(0.5f), I(4), F(0.25f)});
  EXPECT_EQ(AI_gpst_ApplyGameObject, o);
  // One key, not two: the second fade took the place of the first under the same id 1023.
  ASSERT_EQ(Keys(world_->pst_GFXFixedList), (std::vector<u16>{1023}));
  GFX_tdst_Effect* fade = Effect(1023);
  EXPECT_EQ(fade->c_Type, 25);
  // The fade belongs to no object, although o called the function.
  EXPECT_EQ(fade->pst_Owner, nullptr);
  // Readable as Rec because SetUp gave type 25 a test row: the colour arrives in its int parameter
  // and the three times in its floats.
  const Rec* r = RecOf(1023);
  EXPECT_EQ(r->l, 0x445566);
  EXPECT_EQ(r->af[0], 0.5f);
  EXPECT_EQ(r->af[1], 4.0f);
  EXPECT_EQ(r->af[2], 0.25f);
}

TEST_F(AiGfx, ClearAllRemovesEveryScreenDriverEffectInRounds) {
  OBJ_tdst_GameObject* o = Object();
  // Puts 40 effects of type 26 into the dynamic list, with one of type 6 after numbers 0, 10, 20
  // and 30. The four of type 6 are scattered among those to be removed and must outlive them.
  for (i32 i = 0; i < 40; ++i) {
    AI_EvalFunc_GFXCreate_C(o, 26);
    if (i % 10 == 0) AI_EvalFunc_GFXCreate_C(o, 6);
  }
  for (i32 i = 0; i < 35; ++i) AI_EvalFunc_GFXCreateThird_C(o, 26);
  AI_EvalFunc_GFXCreateThird_C(o, 6);
  AI_EvalFunc_GFXCreateWithId_C(o, 26, 5);
  // One call must empty both the dynamic and the late list of type 26, however many there are.
  Call(15425, o);
  EXPECT_EQ(AI_gpst_ApplyGameObject, o);
  std::vector<u8> types;
  for (GFX_tdst_Effect* e = world_->pst_GFXList; e; e = e->pst_Next) types.push_back(e->c_Type);
  EXPECT_EQ(types, (std::vector<u8>{6, 6, 6, 6}));
  ASSERT_EQ(Keys(world_->pst_GFXLateList).size(), 1u);
  EXPECT_EQ(world_->pst_GFXLateList->c_Type, 6);
  // The fixed list is not touched.
  EXPECT_EQ(Keys(world_->pst_GFXFixedList), (std::vector<u16>{5}));
}

TEST_F(AiGfx, MaterialFromTheSourceVisual) {
  OBJ_tdst_GameObject* o = Object();
  OBJ_tdst_GameObject* source = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  // Three single materials behind a table of pointers, so that the address found in the effect
  // tells which one was chosen.
  auto* subs = Block<GRO_tdst_SingleMaterial>(3);
  auto* slots = Block<P32<GRO_tdst_SingleMaterial>>(3);
  for (i32 i = 0; i < 3; ++i) {
    GRO_Init(&subs[i].st_Header, GRO_Cl_SingleMaterial);
    slots[i] = &subs[i];
  }
  auto* multi = Block<GRO_tdst_MultiMaterial>();
  GRO_Init(&multi->st_Header, GRO_Cl_MultiMaterial);
  multi->l_NbSubMaterials = 3;
  multi->dpst_SubMaterial = slots;
  OBJ_pst_GetVisual(source)->pst_Material = &multi->st_Header;
  Call(15400, o, {I(6)}, Val::I);
  Call(15412, o, {I(1024), O(source), I(-1)});
  // Index -1 asks for the multi-material itself, not for one of its parts.
  EXPECT_EQ(Effect(1024)->pst_Material, &multi->st_Header);
  Call(15412, o, {I(1024), O(source), I(5)});
  // Index 5 is past the three sub-materials and is limited to the last one, index 2.
  EXPECT_EQ(Effect(1024)->pst_Material, &subs[2].st_Header);
  // A single material is given as it is, whatever the index.
  OBJ_pst_GetVisual(source)->pst_Material = &subs[1].st_Header;
  Call(15412, o, {I(1024), O(source), I(2)});
  EXPECT_EQ(Effect(1024)->pst_Material, &subs[1].st_Header);
  // No sub-materials: the multi-material itself.
  multi->l_NbSubMaterials = 0;
  OBJ_pst_GetVisual(source)->pst_Material = &multi->st_Header;
  Call(15412, o, {I(1024), O(source), I(2)});
  EXPECT_EQ(Effect(1024)->pst_Material, &multi->st_Header);
  // A null material is stored; a source without a visual changes nothing.
  OBJ_pst_GetVisual(source)->pst_Material = nullptr;
  Call(15412, o, {I(1024), O(source), I(0)});
  EXPECT_EQ(Effect(1024)->pst_Material, nullptr);
  // A known material is put back first; after the null just stored, an unchanged pointer could not
  // be told from another null.
  Effect(1024)->pst_Material = &subs[0].st_Header;
  // o was made without the visual flag, so it has no visual to take a material from.
  Call(15412, o, {I(1024), O(o), I(0)});
  EXPECT_EQ(Effect(1024)->pst_Material, &subs[0].st_Header);
}

// The log is global because the driver callbacks are plain function pointers, and a lambda with
// captures does not convert to one.
std::vector<std::string> g_calls;
GDI_tdst_DisplayData* g_app = nullptr;

TEST_F(AiGfx, DriverRequestTwiceUnsupportedOnThePC) {
  OBJ_tdst_GameObject* o = Object();
  GDI_tdst_DisplayData* const savedMain = GDI_gpst_MainDisplayData;
  // Without the application's display: -1 at once.
  GDI_gpst_MainDisplayData = nullptr;
  EXPECT_EQ(Call(15402, o, {I(0), I(0x80)}, Val::I).i, -1);

  GDI_tdst_DisplayData app{};
  g_app = &app;
  g_calls.clear();
  // Each callback also notes whether the application's display was the current one at the time of
  // the call.
  app.st_Driver.SetCamera = [](CAM_tdst_Camera*) {
    g_calls.push_back(GDI_gpst_CurrentDisplayData == g_app ? "SetCamera" : "SetCamera elsewhere");
  };
  app.st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) {
    g_calls.push_back(GDI_gpst_CurrentDisplayData == g_app ? "SetMatrix" : "SetMatrix elsewhere");
    return 0;
  };
  app.st_Driver.Request = Xbox_l_Request;
  GDI_gpst_MainDisplayData = &app;
  GDI_tdst_DisplayData other{};
  // Another display is made current on purpose: the function has to switch to the application's
  // for its work and put this one back.
  GDI_gpst_CurrentDisplayData = &other;
  std::string text;
  plat::SetDebugSink([&text](const char* t) { text += t; });
  EXPECT_EQ(Call(15402, o, {I(9), I(0x80)}, Val::I).i, -1);
  // The sink holds a reference to the local text, so it is removed before text goes out of scope.
  plat::SetDebugSink({});
  // The camera and matrix are set once, in this order, although the request itself is sent twice,
  // as the two warnings show.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"SetCamera", "SetMatrix"}));
  EXPECT_EQ(text,
            "\nWARNING: Xbox_l_Request(): Unsupported request id (0x00000017)\n"
            "\nWARNING: Xbox_l_Request(): Unsupported request id (0x00000017)\n");
  EXPECT_EQ(GDI_gpst_CurrentDisplayData, &other);
  EXPECT_EQ(app.ul_DisplayFlags, 0x400000u);
  EXPECT_EQ(AI_gpst_ApplyGameObject, o);
  // other and app live on this test's stack, so neither global may go on pointing at them after it
  // returns.
  GDI_gpst_CurrentDisplayData = nullptr;
  GDI_gpst_MainDisplayData = savedMain;
}

TEST_F(AiGfx, ExplosionAndMarkersTakeTheirArguments) {
  OBJ_tdst_GameObject* o = Object();
  OBJ_tdst_GameObject* source = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  Call(15514, o, {F(1.0f), I(2), V(1, 2, 3), O(source)});
  EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject);
  // Unlike the next test, this one puts no material on the source, and no cloud is created.
  EXPECT_EQ(world_->pst_GFXList, nullptr);
  // No effect has the id 1024 here, so the marker has no map to go to.
  Call(15515, o, {I(1024), O(source), I(1), F(3.0f)});
  EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject);
}

// The explosion reaches the smoke type's real row: four clouds of the
// applied object in the current world, drawn with the source's material.
TEST_F(AiGfx, ExplosionMakesFourSmokeCloudsWithTheSourceMaterial) {
  // Static, because the clouds keep its address until TearDown destroys them.
  static GRO_tdst_Object material;
  OBJ_tdst_GameObject* o = Object();
  OBJ_tdst_GameObject* source = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  OBJ_pst_GetVisual(source)->pst_Material = &material;
  Call(15514, o, {F(1.0f), F(2.0f), V(1, 2, 3), O(source)});
  // The clouds hold their own pointer: taking the material off the source does not change what
  // they show below.
  OBJ_pst_GetVisual(source)->pst_Material = nullptr;
  // Four creations in a row, newest first. Type 13 has no test row, so the real one is at work.
  EXPECT_EQ(Keys(world_->pst_GFXList), (std::vector<u16>{1027, 1026, 1025, 1024}));
  for (GFX_tdst_Effect* e = world_->pst_GFXList; e; e = e->pst_Next) {
    EXPECT_EQ(e->c_Type, 13);
    EXPECT_EQ(e->pst_Owner, o);
    EXPECT_EQ(e->pst_Material, &material);
    EXPECT_EQ(e->uw_Flags, 0xD);
  }
}

// The map (type 16) keeps its real row: its markers are the pairs of 15515.
TEST_F(AiGfx, MapCreatedAndEndedOnItsRealRow) {
  OBJ_tdst_GameObject* o = Object();
  const i32 id = Call(15400, o, {I(16)}, Val::I).i;
  ASSERT_EQ(id, 1024);
  GFX_tdst_Effect* map = Effect(id);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->c_Type, 16);
  EXPECT_EQ(map->pst_Owner, o);
  EXPECT_EQ(map->uw_Flags, 0);  // not drawn until the script shows it
  EXPECT_EQ(static_cast<GFX_tdst_Map*>(map->p_Data)->ul_Flags, 0x24u);
  // Its parameters go through the row's entries and setter.
  Call(15416, o, {I(id), I(16002), F(0.5f)});
  EXPECT_EQ(Call(15415, o, {I(id), I(16002)}, Val::F).f, 0.5f);
  Call(15418, o, {I(id), I(16100), I(1)});
  // From 0x24 to 0x28: setting the parameter clears bit 0x4 and sets bit 0x8, while 0x20 stays. A
  // plain store of the value 1 would not give this, so the row's setter has run.
  EXPECT_EQ(static_cast<GFX_tdst_Map*>(map->p_Data)->ul_Flags, 0x28u);
  // Equal to the 0.5 written through parameter 16002 above.
  EXPECT_EQ(static_cast<GFX_tdst_Map*>(map->p_Data)->f_OpenTimer, 0.5f);
  Call(15401, o, {I(id)});
  EXPECT_EQ(world_->pst_GFXList, nullptr);
  // In the fixed and third lists alike.
  EXPECT_EQ(Call(15403, o, {I(16), I(3)}, Val::I).i, 3);
  EXPECT_EQ(Call(15423, o, {I(16)}, Val::I).i, 2048);
  Call(15401, o, {I(3)});
  Call(15401, o, {I(2048)});
  EXPECT_EQ(world_->pst_GFXFixedList, nullptr);
  EXPECT_EQ(world_->pst_GFXLateList, nullptr);
}

TEST_F(AiGfx, MapPairsAtMostSixteen) {
  OBJ_tdst_GameObject* o = Object();
  std::vector<OBJ_tdst_GameObject*> objects;
  for (i32 i = 0; i < 17; ++i) objects.push_back(Object());
  const i32 id = Call(15400, o, {I(16)}, Val::I).i;
  auto* map = static_cast<GFX_tdst_Map*>(Effect(id)->p_Data);
  // The last argument is the marker kind. It comes as a float, 15.2 for the last pair, and is
  // stored as the int 15.
  for (i32 i = 0; i < 16; ++i) Call(15515, o, {I(id), O(objects[i]), I(1), F(static_cast<float>(i) + 0.2f)});
  ASSERT_EQ(map->l_NbMarkers, 16);
  EXPECT_EQ(map->apst_Markers[15], objects[15]);
  EXPECT_EQ(map->al_MarkerKinds[15], 15);
  u8 before[sizeof(GFX_tdst_Map)];
  // The whole map is compared byte by byte, so a write past the sixteenth pair into the fields
  // after it would be seen too.
  std::memcpy(before, map, sizeof before);
  // Mode 1 on 16 pairs changes nothing.
  Call(15515, o, {I(id), O(objects[16]), I(1), I(7)});
  EXPECT_EQ(std::memcmp(before, map, sizeof before), 0);
  EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject);
  // Mode -1 moves the last pair into the removed one's place; mode 0 sets
  // pair 0 (a float mode is rounded).
  Call(15515, o, {I(id), O(objects[3]), F(-1.2f), I(0)});
  // The mode -1.2 is taken as -1. objects[3] sat at index 3, so pair 15 moves there with its kind,
  // and the order of the pairs is not kept.
  EXPECT_EQ(map->l_NbMarkers, 15);
  EXPECT_EQ(map->apst_Markers[3], objects[15]);
  EXPECT_EQ(map->al_MarkerKinds[3], 15);
  // The count stays at 15 because mode 0 overwrites pair 0 and adds nothing.
  Call(15515, o, {I(id), O(objects[16]), I(0), I(9)});
  EXPECT_EQ(map->l_NbMarkers, 15);
  EXPECT_EQ(map->apst_Markers[0], objects[16]);
  EXPECT_EQ(map->al_MarkerKinds[0], 9);
  // An id of another type, or of nothing, changes nothing.
  const i32 other = Call(15400, o, {I(6)}, Val::I).i;
  // Taken again, since the removal and the overwrite have changed the map.
  std::memcpy(before, map, sizeof before);
  // objects[1] is still in the map, so a removal that ignored the id's type would find it and
  // change the bytes.
  Call(15515, o, {I(other), O(objects[1]), I(-1), I(0)});
  Call(15515, o, {I(1500), O(objects[1]), I(-1), I(0)});
  EXPECT_EQ(std::memcmp(before, map, sizeof before), 0);
}

TEST_F(AiGfx, ScreenEffectsWithoutTheRendererReadZeroAndKeepTheAppliedPair) {
  OBJ_tdst_GameObject* o = Object();
  // The applied object is still o after this call, unlike after a creation, which sets it back to
  // the current one.
  EXPECT_EQ(Call(15414, o, {I(1), I(2), I(3), I(4)}, Val::I).i, 0);
  EXPECT_EQ(AI_gpst_ApplyGameObject, o);
  Call(15600, o, {I(4), I(1), I(0), F(0.5f)});
  EXPECT_EQ(AI_gpst_ApplyGameObject, o);
  // No effect exists before the renderer makes them.
  EXPECT_EQ(Call(15602, o, {I(4)}, Val::I).i, 0);
  EXPECT_EQ(Call(15601, o, {I(4), I(0)}, Val::F).f, 0.0f);
  // Indexes of 25 and more, and negative ones, read 0.
  EXPECT_EQ(Call(15602, o, {I(25)}, Val::I).i, 0);
  EXPECT_EQ(Call(15602, o, {I(-1)}, Val::I).i, 0);
  EXPECT_EQ(Call(15601, o, {I(99), I(1)}, Val::F).f, 0.0f);
  EXPECT_EQ(AI_gpst_ApplyGameObject, o);
}

}  // namespace ai_gfx_test
