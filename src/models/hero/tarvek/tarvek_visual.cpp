// The hero takes on the look another object's model describes (six body
// parts, two bone visuals and a variant that switches optional pieces) and
// gives it back.
#include <cstddef>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_body.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

// Puts a look on the hero, or takes it off when no source is given. Tarvek_CopyVisualSetup reads
// the source's set-up block through kSetupModel, hangs its parts on the hero's channels, shares
// the graphics of bones 22 and 23, then switches an extra object and the optional pieces by
// variant. The variant is kept in the hero's variables, so a later call without a source can be
// matched against the look being worn.
constexpr u32 kExtraObject = 0x130033fdu;
constexpr i32 kParts = 6;
constexpr i32 kFirstPiece = 50, kPieces = 8;
constexpr i32 kPieceModifier = 0;

// The set-up block of the source object's model, read through a layout so
// that a model whose variables do not declare it is never read.
struct SetupVars {
  u32 ul_Unused0;
  MOD_tdst_ObjRef ao_Parts[kParts];  // +4 .. +24
  i32 i_Variant;                     // +28
  MOD_tdst_ObjRef o_Bone22Visual;    // +32
  MOD_tdst_ObjRef o_Bone23Visual;    // +36
};
// The layout below addresses variables by byte offset, so a change to SetupVars that moves these
// fields has to stop the build.
static_assert(offsetof(SetupVars, i_Variant) == 28 && offsetof(SetupVars, o_Bone23Visual) == 36);

constexpr MOD_tdst_VarLayout kSetupLayout[] = {
    {4, MOD_VarKind::Object, MOD_VarKind::Object, {0, 0}, "part 0"},
    {8, MOD_VarKind::Object, MOD_VarKind::Object, {0, 0}, "part 1"},
    {12, MOD_VarKind::Object, MOD_VarKind::Object, {0, 0}, "part 2"},
    {16, MOD_VarKind::Object, MOD_VarKind::Object, {0, 0}, "part 3"},
    {20, MOD_VarKind::Object, MOD_VarKind::Object, {0, 0}, "part 4"},
    {24, MOD_VarKind::Object, MOD_VarKind::Object, {0, 0}, "part 5"},
    {28, MOD_VarKind::Int, MOD_VarKind::Int, {0, 0}, "variant"},
    {32, MOD_VarKind::Object, MOD_VarKind::Object, {0, 0}, "bone 22 visual"},
    {36, MOD_VarKind::Object, MOD_VarKind::Object, {0, 0}, "bone 23 visual"},
};
const MOD_tdst_Model kSetupModel = {"visual set-up", kSetupLayout,
                                    static_cast<i32>(sizeof(kSetupLayout) / sizeof(kSetupLayout[0]))};

// Bits of the pieces on channels 50..57 that stay active, by variant; -1
// leaves them as they are.
i32 ActivePieces(i32 variant) {
  switch (variant) {
    case 0: return 0x7f;   // 50-56
    case 1: return 0x0f;   // 50-53
    case 2: return 0x8c;   // 52, 53, 57
    case 3:
    case 4: return 0x80;   // 57
    default: return -1;
  }
}

// Bit i stands for channel 50 + i: with 0x0f, pieces 50 to 53 get 0 (active) and 54 to 57 get 1
// (inactive).
void SwitchPieces(OBJ_tdst_GameObject* hero, i32 active) {
  for (i32 i = 0; i < kPieces; ++i)
    AI_EvalFunc_OBJSetModifierInactive_C(AI_EvalFunc_ANIGetBoneByChannel_C(hero, kFirstPiece + i), kPieceModifier,
                                         -1, (active >> i) & 1 ? 0 : 1);
}

void ShowExtra(OBJ_tdst_GameObject* extra, bool on) {
  AI_EvalFunc_OBJDeactivate_C(extra, on ? 0 : 1);
  AI_EvalFunc_OBJHide_C(extra, on ? 0 : 1);
}

}  // namespace

void Tarvek_CopyVisualSetup(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* source, i32 variant) {
  static MOD_tdst_ProcStamp stamp;
  static u32 extraObject = 0;
  if (stamp.MustResolve()) extraObject = MOD_ResolveObject(kExtraObject);
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* extra = MOD_Object(extraObject);
  OBJ_tdst_GameObject* bone22 = AI_EvalFunc_ANIGetBoneByChannel_C(hero, 22);
  OBJ_tdst_GameObject* bone23 = AI_EvalFunc_ANIGetBoneByChannel_C(hero, 23);
  if (!source) {
    // A give-back for one variant is ignored while another is worn: asking for 2 when 3 is stored
    // changes nothing. -1 takes off whatever is worn.
    if (variant != -1 && variant != v->i_VisualVariant) return;
    // Null parts empty the same six channels that the other path fills.
    for (i32 i = 0; i < kParts; ++i) AI_EvalFunc_OBJAttachGroupToBone_C(hero, v->ai_VisualChannels[i], nullptr);
    AI_EvalFunc_OBJShareGraphics_C(bone22, nullptr);
    AI_EvalFunc_OBJShareGraphics_C(bone23, nullptr);
    ShowExtra(extra, false);
    SwitchPieces(hero, 0);
    return;
  }
  SetupVars* setup =
      MOD_VarsOf<SetupVars>(kSetupModel, source->pst_Behaviour ? source->pst_Behaviour->pst_AIInstance.get() : nullptr);
  // Nothing on the hero has been touched yet, so a source without a readable set-up leaves the
  // current look whole.
  if (!setup) return;
  v->i_VisualVariant = setup->i_Variant;
  for (i32 i = 0; i < kParts; ++i)
    AI_EvalFunc_OBJAttachGroupToBone_C(hero, v->ai_VisualChannels[i], setup->ao_Parts[i].Get());
  AI_EvalFunc_OBJShareGraphics_C(bone22, setup->o_Bone22Visual.Get());
  AI_EvalFunc_OBJShareGraphics_C(bone23, setup->o_Bone23Visual.Get());
  ShowExtra(extra, setup->i_Variant > 0);
  const i32 active = ActivePieces(setup->i_Variant);
  // The sign test keeps -1 out of SwitchPieces, where its set bits would activate all eight
  // pieces.
  if (active >= 0) SwitchPieces(hero, active);
  Tarvek_SwitchGlowModifiersOff(v);
}
