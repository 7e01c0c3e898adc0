// The library services of the compiled enemy models: bit fields, value
// search, the forces word, graphic sharing between visuals and the error
// reports seen in the game's log and through the pending-call listener.
#include <gtest/gtest.h>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_model.h"
#include "ai_call_fixture.h"
#include "ai_pending_calls.h"
#include "collision/dyn/dyn.h"
#include "gfx/gro/gro.h"
#include "models/runtime/model_reports.h"
#include "models/runtime/models.h"

namespace ai_model_test {

namespace {

using namespace aitest;

TEST(AiModel, BitsExtract) {
  const struct {
    u32 word;
    i32 shift, width;
    u32 expect;
  } cases[] = {
      {0xABCD1234u, 0, 4, 0x4u},   {0xABCD1234u, 4, 8, 0x23u},      {0xABCD1234u, 28, 4, 0xAu},
      {0xABCD1234u, 36, 8, 0x23u}, {0xABCD1234u, 8, 0, 0u},         {0xABCD1234u, 16, 32, 0xABCDu},
      {0xFFFFFFFFu, 0, 31, 0x7FFFFFFFu}, {0xABCD1234u, 0, 40, 0xABCD1234u},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AI_BitsExtract(c.word, c.shift, c.width), c.expect) << c.shift << " " << c.width;
}

TEST(AiModel, ArrayFindValue) {
  const i32 a[] = {5, -1, 7, 7, 0};
  EXPECT_EQ(AI_ArrayFindValue(a, 5, 7), 2);
  EXPECT_EQ(AI_ArrayFindValue(a, 5, 0), 4);
  EXPECT_EQ(AI_ArrayFindValue(a, 4, 0), -1);
  EXPECT_EQ(AI_ArrayFindValue(a, 0, 5), -1);
  EXPECT_EQ(AI_ArrayFindValue(a, -3, 5), -1);
  EXPECT_EQ(AI_ArrayFindValue(nullptr, 3, 5), -1);
}

class AiModelObjects : public AiCall {};

// Both report routines of the models write an error line to the game's log,
// with a listener or without; the listener sees each routine's own line. A
// trace goes to the listener only.
TEST_F(AiModelObjects, TheErrorReportsReachTheLogAndTheListener) {
  AI_ModelErrorReport("no listener: logged");
  AIC_ReportError("the other routine, no listener");
  {
    PendingCalls calls;
    AI_ModelErrorReport("AI Error: Invalid Bone", 3, 4.0);
    AI_ModelErrorReport(nullptr);
    AIC_ReportError("Were busting the array");
    // A trace is no fault: the listener sees it as a report, the log not.
    AIC_Trace("GameInterfaceManager - Deactivated");
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"AI_ModelErrorReport AI Error: Invalid Bone",
                                                     "AI_ModelErrorReport ", "AIC_ReportError Were busting the array",
                                                     "AIC_ReportError GameInterfaceManager - Deactivated"}));
  }
  AIC_Trace("no listener: nowhere");
  EXPECT_EQ(Log().substr(Log().find("[Error]")),
            "[Error] AI_ModelErrorReport() - no listener: logged\n"
            "[Error] AI_ModelErrorReport() - the other routine, no listener\n"
            "[Error] AI_ModelErrorReport() - AI Error: Invalid Bone\n"
            "[Error] AI_ModelErrorReport() - \n"
            "[Error] AI_ModelErrorReport() - Were busting the array\n");
}

// The compiled models' reference caches name the objects, functions and
// models of every level: a key this bigfile lacks is null without an error
// line, where a script's own constant naming it has one.
TEST_F(AiModelObjects, AModelsReferenceToAKeyTheBigfileLacksIsNullWithoutAnErrorLine) {
  EXPECT_EQ(MOD_ResolveObject(0xFFFFFFF0u), 0u);
  EXPECT_EQ(MOD_ResolveFunction(0xFFFFFFF0u), nullptr);
  EXPECT_EQ(MOD_ResolveModel(0xFFFFFFF0u), nullptr);
  EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
  EXPECT_EQ(AI_ResolveRef(AI_C_Type_GameObject, 0xFFFFFFF0u), 0u);
  EXPECT_NE(Log().find("key fffffff0 of type 40 is not in the bigfile"), std::string::npos) << Log();
}

TEST_F(AiModelObjects, TheForcesWordNeedsAForcesRecord) {
  constexpr u32 kDyn = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Dyna;
  OBJ_tdst_GameObject* o = Object(kDyn);
  EXPECT_EQ(AI_DYNSetForcesWord(o, 7), 1);  // no forces record: nothing written
  AI_EvalFunc_DYNSetFlags_C(o, DYN_C_HasForces, 0);
  DYN_tdst_Forces* f = o->pst_Body->pst_Dyna->pst_Forces.get();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(AI_DYNSetForcesWord(o, -5), 1);
  EXPECT_EQ(f->ul_Word, 0xFFFFFFFBu);
  EXPECT_EQ(AI_DYNSetForcesWord(nullptr, 1), 1);
  EXPECT_EQ(AI_DYNSetForcesWord(Object(), 1), 1);
}

TEST_F(AiModelObjects, SharingAGraphicMovesTheReferences) {
  GRO_InitTypeTable();
  constexpr u32 kVisual = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;
  OBJ_tdst_GameObject* o = Object(kVisual);
  OBJ_tdst_GameObject* source = Object(kVisual);
  GRO_tdst_Object* held = GRO_CreateEmpty(GRO_Cl_Default);
  GRO_tdst_Object* shown = GRO_CreateEmpty(GRO_Cl_Default);
  // Each is held by its visual and by the test.
  for (GRO_tdst_Object* g : {held, shown}) {
    GRO_AddRefObject(g);
    GRO_AddRefObject(g);
  }
  const i32 heldRefs = held->l_RefCount, shownRefs = shown->l_RefCount;
  OBJ_pst_GetVisual(o)->pst_GraphicObject = held;
  OBJ_pst_GetVisual(source)->pst_GraphicObject = shown;
  AI_VisualShareGraphic(o, source);
  EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_GraphicObject.get(), shown);
  EXPECT_EQ(held->l_RefCount, heldRefs - 1);
  EXPECT_EQ(shown->l_RefCount, shownRefs + 1);
  // The same graphic again changes nothing.
  AI_VisualShareGraphic(o, source);
  EXPECT_EQ(shown->l_RefCount, shownRefs + 1);
  // A source without a visual leaves the object without a graphic object.
  AI_VisualShareGraphic(o, Object());
  EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_GraphicObject.get(), nullptr);
  EXPECT_EQ(shown->l_RefCount, shownRefs);
  // An object without a visual: nothing.
  AI_VisualShareGraphic(Object(), source);
  EXPECT_EQ(shown->l_RefCount, shownRefs);
  OBJ_pst_GetVisual(source)->pst_GraphicObject = nullptr;
  while (GRO_Release(held) > 0) {
  }
  while (GRO_Release(shown) > 0) {
  }
}

}  // namespace

}  // namespace ai_model_test
