// The library services of the compiled enemy models: bit fields, value
// search, the forces word, graphic sharing between visuals and the error
// reports seen in the game's log and through the pending-call listener.
#include <gtest/gtest.h>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_model.h"
#include "ai_call_fixture.h"
#include "ai_pending_calls.h"
#include "collision/dyn/dyn.h"
#include "engine/ani/ani.h"
#include "ai/library/ai_obj.h"
#include <cstring>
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

TEST_F(AiModelObjects, TheAnimStateByteIsTheFlagByteOfTheLayerItsEntryPointsTo) {
  constexpr u32 kAnimated = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                            OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_AnimSecondary;
  OBJ_tdst_GameObject* o = Object(kAnimated);
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  ASSERT_NE(a, nullptr);
  a->uc_Flags |= ANI_C_Flag_Initialised;
  // Layers 0, 1 and 3 (none in slot 2), and the secondary layer.
  for (u32 i : {0u, 1u, 3u}) {
    ANI_tdst_Layer* l = ANI_CreateLayer(o);
    l->uw_Flags = static_cast<u16>(0x1100 + i + 1);
    a->apst_Layers[i].pst_Layer = l;
  }
  a->apst_Layers[2].ul_Key = 0xFFFFFFFFu;
  ASSERT_NE(a->pst_SecondaryLayer.get(), nullptr);
  a->pst_SecondaryLayer->uw_Flags = 0x0285;
  const struct {
    i32 index, expect;
  } cases[] = {{4, 1}, {5, 2}, {6, 0}, {7, 4}, {8, 0x85}, {3, 0}, {9, 0}, {-2, 0}, {0x7FFFFFFF, 0}, {-0x7FFFFFFF - 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(AI_GetAnimStateByte(o, c.index), c.expect) << c.index;
  // The soldier's jump compares entry 4 with 2: item mode 2, not finished.
  a->apst_Layers[0].pst_Layer->uw_Flags = 2;
  EXPECT_EQ(AI_GetAnimStateByte(o, 4), 2);
  a->apst_Layers[0].pst_Layer->uw_Flags = 2 | ANI_C_Layer_Finished;
  EXPECT_NE(AI_GetAnimStateByte(o, 4), 2);
  // Objects without an animation part.
  EXPECT_EQ(AI_GetAnimStateByte(Object(), 4), 0);
  EXPECT_EQ(AI_GetAnimStateByte(nullptr, 4), 0);
  a->apst_Layers[2].ul_Key = 0;
}

TEST_F(AiModelObjects, TheMatrixStateIsCopiedUpBothHierarchies) {
  constexpr u32 kPlain = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;
  auto matrix = [](float base, u32 type) {
    MATH_tdst_Matrix m;
    float* f = MATH_pf_Floats(&m);
    for (i32 i = 0; i < 16; ++i) f[i] = base + static_cast<float>(i);
    m.lType = type;
    return m;
  };
  // Two chains of three: object, father, grandfather.
  OBJ_tdst_GameObject* to[3];
  OBJ_tdst_GameObject* from[3];
  for (i32 i = 0; i < 3; ++i) {
    to[i] = Object(kPlain);
    from[i] = Object(kPlain);
    *OBJ_pst_GetAbsoluteMatrix(to[i]) = matrix(100.0f * i, 0xFFFFFF00u | 0x30u);
    *OBJ_pst_GetAbsoluteMatrix(from[i]) = matrix(1000.0f + 100.0f * i, 0xFFu);
  }
  for (i32 i = 0; i < 2; ++i) {
    AI_EvalFunc_OBJSetFather_C(to[i], to[i + 1]);
    AI_EvalFunc_OBJSetFather_C(from[i], from[i + 1]);
  }
  auto expectCopied = [&](i32 i, bool copied) {
    const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(to[i]);
    const MATH_tdst_Matrix* s = OBJ_pst_GetAbsoluteMatrix(from[i]);
    if (copied) {
      EXPECT_EQ(std::memcmp(m, s, 64), 0) << i;
      // Type bits 0x01, 0x02, 0x04, 0x08 and 0x40 from the source, the others kept.
      EXPECT_EQ(m->lType, 0xFFFFFF00u | 0x30u | 0x4Fu) << i;
    } else {
      EXPECT_EQ(m->T.x, 100.0f * i + 12.0f) << i;
      EXPECT_EQ(m->lType, 0xFFFFFF00u | 0x30u) << i;
    }
  };
  // Fathers set through the library refresh the children: set the test
  // matrices again.
  for (i32 i = 0; i < 3; ++i) {
    *OBJ_pst_GetAbsoluteMatrix(to[i]) = matrix(100.0f * i, 0xFFFFFF00u | 0x30u);
    *OBJ_pst_GetAbsoluteMatrix(from[i]) = matrix(1000.0f + 100.0f * i, 0xFFu);
  }
  AI_CopyMatrixState(to[0], from[0]);
  expectCopied(0, true);
  expectCopied(1, true);
  expectCopied(2, true);
  // A chain that stops on one side stops the copy there.
  for (i32 i = 0; i < 3; ++i) *OBJ_pst_GetAbsoluteMatrix(to[i]) = matrix(100.0f * i, 0xFFFFFF00u | 0x30u);
  AI_EvalFunc_OBJDetachFather_C(from[1]);
  AI_CopyMatrixState(to[0], from[0]);
  expectCopied(0, true);
  expectCopied(1, true);
  expectCopied(2, false);
  // Nothing with a null side, and an object copied onto itself is left alone.
  for (i32 i = 0; i < 3; ++i) *OBJ_pst_GetAbsoluteMatrix(to[i]) = matrix(100.0f * i, 0xFFFFFF00u | 0x30u);
  AI_CopyMatrixState(to[0], nullptr);
  AI_CopyMatrixState(nullptr, from[0]);
  AI_CopyMatrixState(to[0], to[0]);
  expectCopied(0, false);
  expectCopied(1, false);
}

}  // namespace

}  // namespace ai_model_test
