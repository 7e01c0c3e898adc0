// The boot sequence model: its variables, the message-box pages, the screen
// curtain, the save-system waits, the settings word and the video chain.
#include "models/managers/boot_sequence/boot_sequence.h"

#include "ai/interp/ai.h"
#include "ai/interp/ai_records.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_sav.h"
#include "ai/library/ai_video.h"
#include "menu/igm/igm_manager.h"
#include "models/managers/global/global.h"
#include "models/managers/menus/page_builder.h"
#include "models/managers/menus/settings_word.h"
#include "platform/p32.h"

using namespace boot;

namespace {

using K = MOD_VarKind;

constexpr MOD_tdst_VarLayout Int(u32 at, const char* name) { return {at, K::Int, K::Int, {}, name}; }
constexpr MOD_tdst_VarLayout Flt(u32 at, const char* name) { return {at, K::Float, K::Float, {}, name}; }

// VarsOf binds an instance against this layout before the code below touches raw byte positions,
// so a position used here and in the table must agree. Arrays are spelled out one word at a time,
// four bytes apart: ai_Targets11 sits at kTargets + 44.
const MOD_tdst_VarLayout kVars[] = {
    Int(kPage, "i_Page"),
    Int(kMoveSound, "i_MoveSound"),
    Int(kToggleCount, "i_ToggleCount"),
    Int(kLastItem, "i_LastItem"),
    Int(kLastText, "i_LastText"),
    {kEntryOffset, K::Vector, K::Vector, {}, "v_EntryOffset"},
    Int(kTextIndex, "i_TextIndex"),
    Int(kSelectSound, "i_SelectSound"),
    Int(kLinkState, "i_LinkState"),
    Int(kVideoStep, "i_VideoStep"),
    Int(kToggleItems + 0, "ai_ToggleItems0"),
    Int(kToggleItems + 4, "ai_ToggleItems1"),
    Int(kToggleItems + 8, "ai_ToggleItems2"),
    Int(kToggleItems + 12, "ai_ToggleItems3"),
    Int(kToggleItems + 16, "ai_ToggleItems4"),
    Int(kToggleItems + 20, "ai_ToggleItems5"),
    Int(kToggleItems + 24, "ai_ToggleItems6"),
    Int(kToggleItems + 28, "ai_ToggleItems7"),
    Int(kToggleItems + 32, "ai_ToggleItems8"),
    Int(kToggleItems + 36, "ai_ToggleItems9"),
    Int(kTargets + 0, "ai_Targets0"),
    Int(kTargets + 4, "ai_Targets1"),
    Int(kTargets + 8, "ai_Targets2"),
    Int(kTargets + 12, "ai_Targets3"),
    Int(kTargets + 16, "ai_Targets4"),
    Int(kTargets + 20, "ai_Targets5"),
    Int(kTargets + 24, "ai_Targets6"),
    Int(kTargets + 28, "ai_Targets7"),
    Int(kTargets + 32, "ai_Targets8"),
    Int(kTargets + 36, "ai_Targets9"),
    Int(kTargets + 40, "ai_Targets10"),
    Int(kTargets + 44, "ai_Targets11"),
    Flt(kLineStep, "f_LineStep"),
    Int(kRegisters, "t_Registers"),
    Int(kRegisters + 4, "t_Registers_Index"),
    Flt(kLayout + 0, "af_Layout0"),
    Flt(kLayout + 4, "af_Layout1"),
    Flt(kLayout + 8, "af_Layout2"),
    Int(kEntryFlags, "i_EntryFlags"),
};

// Tells the shared MENUS builder where this model keeps its page state, so both work on the same
// variables. The entries are positional, so their order must follow the struct. kLayout + 4, the y
// word, comes before kLayout itself, and -1 fills the entries for which this model gives no
// position.
const MENUS_tdst_BuilderLayout kBuilder = {
    kPage, kToggleCount, kToggleItems, kLastItem, kLastText, kTextIndex, -1, kEntryFlags, kLineStep, kLayout + 4,
    kLayout, -1, -1, static_cast<i32>(kEntryOffset), kMoveSound, kSelectSound, kLinkState, kTargets + 0,
    kTargets + 8, kTargets + 12, kTargets + 16, kTargets + 20};

constexpr u32 kLineColour = 0xff5f7078u;
constexpr i32 kItemLineFlags = 2053;
constexpr u32 kRegisterBank = 0x0b00461du, kBoxBank = 0x0b008c4eu, kMainMenuList = 0x0e00016cu;
constexpr u32 kGsProgress = 8, kGsSecondOption = 16, kGsFlags = 176, kGsLastOption = 192, kGsMenuList = 240,
              kGsFirstOption = 244, kGsSettings = 252, kGsRequest = 256, kGsWorldList = 272, kGsCameraLevel = 284;
// Slots the settings scan looks at, whatever count the save system gives.
constexpr i32 kMaxSlots = 10;

// Objects, sounds and functions looked up by key and kept between calls. The function pointers are
// the targets the save and video routines switch the track to.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 gameState = 0, owner = 0, moveSound = 0, selectSound = 0;
  AI_tdst_Function *saveWait = nullptr, *settings = nullptr, *videos = nullptr, *saveChoice = nullptr;
  // Does the lookups again only when the stamp asks for it, so calling it on each access is cheap.
  void Resolve() {
    if (!stamp.MustResolve()) return;
    gameState = MOD_ResolveObject(0xcc00008eu);
    owner = MOD_ResolveObject(0x0b0044f7u);
    moveSound = MOD_ResolveSound(0xf00e0006u);
    selectSound = MOD_ResolveSound(0xf00e0005u);
    saveWait = MOD_ResolveFunction(BOOT_C_SaveWait);
    settings = MOD_ResolveFunction(BOOT_C_Settings);
    videos = MOD_ResolveFunction(BOOT_C_Videos);
    saveChoice = MOD_ResolveFunction(BOOT_C_SaveChoice);
  }
};

// Go through this accessor rather than keeping looked-up values elsewhere, since it gives the
// stamp a chance to refresh them on each call.
Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

// Returns null for a null instance or a failed bind, and callers leave early on that. The buffer
// still belongs to the instance, so the pointer is for use within the current call.
u8* VarsOf(AI_tdst_Instance* instance) {
  if (!instance || !MOD_Bind(BOOT_gst_Model, instance)) return nullptr;
  return instance->pc_VarsBuffer.get();
}

// Rebuilds the text reference from the two words BootSequence_fn_BoxPages stores, key first and
// index second. It means nothing until that routine has run.
AI_tdst_TextRef Registers(const u8* vars) {
  return {static_cast<u32>(MOD_GetInt(vars, kRegisters)), MOD_GetInt(vars, kRegisters + 4)};
}

// The n-th string constant of a function's data, null past its end.
const char* FunctionString(const AI_tdst_Function* f, i32 n) {
  if (!f || !f->pc_Data.get() || n < 0) return nullptr;
  const char* data = f->pc_Data.get();
  const u32 size = f->ul_DataSize;
  u32 at = 0;
  // Steps over n terminated strings. With the data "a\0bc\0" and n = 1, at stops on the zero at 1,
  // moves to 2, and the result is "bc".
  for (i32 i = 0; i < n; ++i) {
    while (at < size && data[at] != '\0') ++at;
    // The data ran out before the n-th string began.
    if (at >= size) return nullptr;
    ++at;
  }
  // Looks for the terminator inside the data before handing the pointer out, because callers treat
  // it as a C string. When at equals size the loop does not run and the result is null.
  for (u32 end = at; end < size; ++end)
    if (data[end] == '\0') return data + at;
  return nullptr;  // unterminated
}

// A short entry below the page's title: a text of the register bank.
void AddTitleLine(u8* vars, OBJ_tdst_GameObject* owner, i32 title) {
  // The text is the one eight places after the stored register reference. The line is added to the
  // page's title text, not to a new item, so it takes no part in item linking.
  const AI_tdst_TextRef regs = Registers(vars);
  const AI_tdst_TextRef text{regs.ul_Key, regs.l_Index + 8};
  const i32 values[5] = {MOD_GetInt(vars, kTextIndex), -1, 2, static_cast<i32>(kLineColour),
                         static_cast<i32>(kLineColour)};
  MATH_tdst_Vector at;
  // Reads the layout point as it stands now, after CreatePage has moved its y on from the title.
  MOD_GetVector(vars, kLayout, &at);
  const MATH_tdst_Vector offset{-0.8f, 0.0f, 0.0f};
  AI_EvalFunc_MNUTextAddShortEntry_C(owner, title, &text, values, &at, &offset);
  // Uses up one text index. BootSequence_fn_BoxPages reads the variable back afterwards, so the
  // next page does not reuse this number.
  MOD_SetInt(vars, kTextIndex, MOD_GetInt(vars, kTextIndex) + 1);
}

}  // namespace

const MOD_tdst_Model BOOT_gst_Model = {"BootSequence", kVars, static_cast<i32>(sizeof(kVars) / sizeof(kVars[0]))};

// ---------------------------------------------------------------------------
// Page building.

void BootSequence_CreatePage(OBJ_tdst_GameObject* bootObject, i32* out, u32 ownerRef, i32 textIndex, float x,
                             float y, float lineStep) {
  // Starts a page and resets the builder state that the add, link and attach procedures share, so
  // it must run before them for each page. The out value stays -1 when the variables cannot be
  // reached.
  MOD_ProcFrame frame(bootObject);
  u8* vars = VarsOf(frame.Instance());
  *out = -1;
  if (!vars) return;
  OBJ_tdst_GameObject* owner = MOD_Object(ownerRef);
  MOD_SetInt(vars, kTextIndex, textIndex);
  // A new page begins with an empty toggle list; otherwise the previous page's items would still
  // be counted.
  MOD_SetInt(vars, kToggleCount, 0);
  const MATH_tdst_Vector layout{x, y, 0.0f}, offset{-1.0f, 0.0f, 0.0f};
  MOD_SetVector(vars, kLayout, &layout);
  MOD_SetVector(vars, kEntryOffset, &offset);
  MOD_SetFloat(vars, kLineStep, lineStep);
  MOD_SetInt(vars, kEntryFlags, kItemLineFlags);
  const i32 page = AI_EvalFunc_MNUPageCreate_C(owner, "");
  MOD_SetInt(vars, kPage, page);
  // The title is an item of its own, holding a text whose first entry has no text key. Both are
  // recorded as the last item and text, which is how BootSequence_fn_BoxPages finds the title.
  const i32 item = IGM_CreateItem(owner, "");
  AI_EvalFunc_MNUPageAddItem_C(page, item, 1, 0);
  const i32 text = IGM_CreateText(owner, "");
  const i32 values[5] = {textIndex, -1, 9, static_cast<i32>(kLineColour), static_cast<i32>(kLineColour)};
  const MATH_tdst_Vector titleOffset{-0.8f, 0.0f, 0.0f};
  const AI_tdst_TextRef none{0xffffffffu, 0};
  AI_EvalFunc_MNUTextAddShortEntry_C(owner, text, &none, values, &layout, &titleOffset);
  AI_EvalFunc_MNUItemSetText_C(item, text);
  AI_EvalFunc_MNUTextAddId_C(text, 11);
  AI_EvalFunc_MNUTextAddId_C(text, 10);
  MOD_SetInt(vars, kLastItem, item);
  MOD_SetInt(vars, kLastText, text);
  // The two fades mirror each other, alpha 255 to 0 on the way out and 0 to 255 on the way in.
  AI_EvalFunc_MNUPageAddFade_C(page, IGM_CreateFade(owner, "alpha out", 0, 255, 0, 0.1f, 0.0f, 0.0f), 3);
  AI_EvalFunc_MNUPageAddFade_C(page, IGM_CreateFade(owner, "alpha in", 0, 0, 255, 0.1f, 0.05f, 0.0f), 0);
  // Leaves the state ready for the first item. Called with y = 0.45 and textIndex = 4, the title
  // takes 0.45 and index 4, and the state moves on to 0.55 and 5.
  MOD_SetFloat(vars, kLayout + 4, y + 0.1f);
  MOD_SetInt(vars, kTextIndex, textIndex + 1);
  *out = page;
}

// Hands the work to the shared builder with this model's layout; the out value is -1 without
// variables. The page must already have been started by BootSequence_CreatePage.
void BootSequence_PageAddFadableItem(OBJ_tdst_GameObject* bootObject, i32* out, u32 ownerRef, i32 list) {
  MOD_ProcFrame frame(bootObject);
  u8* vars = VarsOf(frame.Instance());
  *out = vars ? MENUS_AddFadableItem(kBuilder, vars, MOD_Object(ownerRef), nullptr, list, false) : -1;
}

void BootSequence_PageAddTogglableItem(OBJ_tdst_GameObject* bootObject, i32* out, u32 ownerRef) {
  MOD_ProcFrame frame(bootObject);
  u8* vars = VarsOf(frame.Instance());
  *out = vars ? MENUS_AddTogglableItem(kBuilder, vars, MOD_Object(ownerRef), nullptr, false) : -1;
}

// Works from the toggle list gathered in the variables, so call it once the page's items have all
// been added.
void BootSequence_LinkItems(OBJ_tdst_GameObject* bootObject, u32 ownerRef) {
  MOD_ProcFrame frame(bootObject);
  if (u8* vars = VarsOf(frame.Instance())) MENUS_LinkItems(kBuilder, vars, MOD_Object(ownerRef));
}

void BootSequence_AttachAction(OBJ_tdst_GameObject* bootObject, i32* out, u32 ownerRef, i32 action, i32 item) {
  MOD_ProcFrame frame(bootObject);
  u8* vars = VarsOf(frame.Instance());
  *out = vars ? MENUS_AttachAction(kBuilder, vars, MOD_Object(ownerRef), action, item) : -1;
}

// ---------------------------------------------------------------------------
// The settings word.

void BootSequence_ApplySettings(OBJ_tdst_GameObject* bootObject, u32 word) {
  // Unpacks one settings word into volumes, game state, mask and language. For the word 0x206 the
  // first option becomes 4, the second 0, the camera level 2, the mask 0 and the last option 0.
  MOD_ProcFrame frame(bootObject);
  u8* vars = VarsOf(frame.Instance());
  if (!vars) return;
  MENUS_ApplyWordVolumes(word);
  // The options keep the masked bit itself, 4 or 8, not 1, so readers should test for non-zero.
  Global_SetGameStateInt(kGsFirstOption, static_cast<i32>(word & 4));
  Global_SetGameStateInt(kGsSecondOption, static_cast<i32>(word & 8));
  Global_SetGameStateInt(kGsCameraLevel, static_cast<i32>(word & 3));
  AI_EvalFunc_INOSetMask_C(static_cast<i32>(word & 0x100u));
  // This bit is stored inverted: set gives 0, clear gives 1.
  Global_SetGameStateInt(kGsLastOption, (word & 0x200u) ? 0 : 1);
  // The language step needs the register reference, so BootSequence_fn_BoxPages must have filled
  // it in before settings are applied.
  const AI_tdst_TextRef regs = Registers(vars);
  MENUS_ApplyWordLanguage(word, &regs);
}

// ---------------------------------------------------------------------------
// Table routines.

int BootSequence_fn_Curtain() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  // The flag raised here is lowered again by BootSequence_fn_Videos when the chain ends.
  AI_EvalFunc_INOSetFlag_C(1);
  MOD_Report("BootSequence curtain");
  const i32 id = AI_EvalFunc_GFXCreateWithId_C(self, 25, 1023);
  AI_EvalFunc_GFXSetInt_C(self, id, 25100, static_cast<i32>(0xff000000u));
  AI_EvalFunc_GFXSetFloat_C(self, id, 25000, 0.0f);
  AI_EvalFunc_GFXSetFloat_C(self, id, 25002, 0.0f);
  AI_EvalFunc_GFXSetFloat_C(self, id, 25001, 10000000.0f);
  return MOD_C_Done;
}

int BootSequence_fn_BoxPages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* vars = VarsOf(AI_gpst_CurrentInstance);
  if (!vars) return MOD_C_Done;
  Refs& r = R();
  OBJ_tdst_GameObject* owner = MOD_Object(r.owner);
  // Clears whatever menu objects the owner still has, so running the routine again rebuilds them
  // instead of piling up duplicates. It must come before the first creation below.
  AI_EvalFunc_MNUDestroyOwned_C(owner);
  // The input triggers.
  const struct {
    u32 at;
    i32 button;
  } buttons[] = {{108, 0}, {112, 3}, {116, 12}, {124, 14}, {132, 15}, {140, 13}, {148, 9}, {152, 1}};
  // The trigger handles go to fixed byte positions. The gaps at 120, 128, 136 and 144 are filled
  // by the stick triggers that follow.
  for (const auto& b : buttons) MOD_SetInt(vars, b.at, AI_EvalFunc_MNUButtonPressTriggerCreate_C(owner, 0, b.button));
  const u32 sticks[] = {120, 128, 136, 144};
  for (i32 d = 0; d < 4; ++d) MOD_SetInt(vars, sticks[d], AI_EvalFunc_MNUStickTriggerCreate_C(owner, 0, 0, d));
  // Both sound actions are stored before any page is built, because the builder layout points at
  // these variables.
  MOD_SetInt(vars, kMoveSound, IGM_CreatePlaySoundAction(owner, "move", 2, r.moveSound));
  MOD_SetInt(vars, kSelectSound, IGM_CreatePlaySoundAction(owner, "select", 2, r.selectSound));
  AI_tdst_TextRef regs;
  // The register reference has to be in the variables before the page loop, where AddTitleLine
  // reads it back.
  AI_TextRefMake(kRegisterBank, 0, &regs);
  MOD_SetInt(vars, kRegisters, static_cast<i32>(regs.ul_Key));
  MOD_SetInt(vars, kRegisters + 4, regs.l_Index);
  MENUS_SetStringRegisters(&regs);
  // The backdrops.
  const i32 frameId = AI_EvalFunc_GFXCreateWithId_C(owner, 23, 11);
  AI_EvalFunc_GFXSetInt_C(owner, frameId, 23100, 2);
  AI_EvalFunc_GFXSetFloat_C(owner, frameId, 23000, 0.0f);
  AI_EvalFunc_GFXSetFloat_C(owner, frameId, 23001, 0.0f);
  AI_EvalFunc_GFXSetInt_C(owner, frameId, 23101, -3);
  AI_EvalFunc_GFXSetFloat_C(owner, frameId, 23002, 0.9f);
  AI_EvalFunc_GFXSetFloat_C(owner, frameId, 23003, 0.85f);
  AI_EvalFunc_GFXSetFlag_C(owner, frameId, 0, 0);
  AI_EvalFunc_GFXSetFlag_C(owner, AI_EvalFunc_GFXCreateWithId_C(owner, 17, 10), 0, 0);
  // The five pages: answers per slot, and whether a line follows them.
  const struct {
    i32 results;
    bool line;
  } slots[5] = {{0, false}, {1, true}, {2, true}, {3, true}, {0, false}};
  // Runs on across all five pages, so each page's entries get numbers of their own, starting from
  // 4.
  i32 textIndex = 4;
  for (i32 slot = 0; slot < 5; ++slot) {
    i32 page = -1, item = -1, list = -1;
    BootSequence_CreatePage(self, &page, r.owner, textIndex, 0.5f, 0.45f, 0.066667f);
    // Taken before items are added, since the builder shares kLastText and it may no longer name
    // the title afterwards.
    const i32 title = MOD_GetInt(vars, kLastText);
    // Pages 0 and 4 get a single item with no result action. Pages 1 to 3 get as many items as
    // their number, answering 1 upwards: page 2 has two items, giving results 1 and 2.
    if (slots[slot].results == 0) {
      BootSequence_PageAddTogglableItem(self, &item, r.owner);
    } else {
      for (i32 result = 1; result <= slots[slot].results; ++result) {
        BootSequence_PageAddTogglableItem(self, &item, r.owner);
        BootSequence_AttachAction(self, &list, r.owner, IGM_CreateMessageBoxResultAction(owner, "result", result),
                                  item);
      }
    }
    // Linking waits until the page has its full set of items.
    BootSequence_LinkItems(self, r.owner);
    if (slots[slot].line) AddTitleLine(vars, owner, title);
    IGM_SetMessageBoxPage(slot, page);
    textIndex = MOD_GetInt(vars, kTextIndex);
  }
  return MOD_C_Done;
}

// Polls: any status other than 1 or 2 leaves the track where it is, so the check repeats the next
// time the routine runs. On 1 or 2 the track moves to the save choice.
int BootSequence_fn_SaveWait() {
  const i32 status = AI_EvalFunc_SAVGetStatus_C(2);
  if (status == 1 || status == 2) AI_EvalFunc_AITrackCurChange_C(R().saveChoice);
  return MOD_C_Done;
}

// Scans the save slots once the status is 1, then moves on to the videos. Status 2 or -1 goes back
// to the save wait, and any other value changes nothing, so the routine simply tries again.
int BootSequence_fn_Settings() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* vars = VarsOf(AI_gpst_CurrentInstance);
  if (!vars) return MOD_C_Done;
  Refs& r = R();
  const i32 ready = AI_EvalFunc_SAVGetStatus_C(5);
  const i32 status = AI_EvalFunc_SAVGetStatus_C(1);
  if (status == 1) {
    // Without a ready save system the count is 0, the loop is skipped and the videos start with
    // the settings untouched.
    i32 count = ready ? AI_EvalFunc_SAVGetSlotInfo_C(0, 1) : 0;
    if (count > kMaxSlots) count = kMaxSlots;
    bool applied = false;
    u32 progress = 0;
    for (i32 slot = 0; slot < count; ++slot) {
      if (!AI_EvalFunc_SAVGetSlotInfo_C(slot, 8)) continue;
      // Settings are applied and the message box opened at most once, however many slots are in
      // use.
      if (!applied) {
        const u32 word = static_cast<u32>(AI_EvalFunc_SAVGetSlotInfo_C(0, 6));
        Global_SetGameStateInt(kGsSettings, static_cast<i32>(word));
        BootSequence_ApplySettings(self, word);
        AI_tdst_TextRef title;
        AI_TextRefMake(kBoxBank, 37, &title);
        IGM_OpenMessageBox(MENUS_TextOf(&title), 0, 0, "", "", "");
        applied = true;
      }
      // Gathers bits 12 to 15 over the slots in use: 0x1000 in one and 0x4000 in another give
      // 0x5000.
      progress |= static_cast<u32>(AI_EvalFunc_SAVGetSlotInfo_C(slot, 6)) & 0xf000u;
    }
    // Merged into the stored value with an or, so bits already there survive.
    if (progress) Global_SetGameStateInt(kGsProgress, static_cast<i32>(static_cast<u32>(Global_GameStateInt(kGsProgress)) | progress));
    // The step must be reset before the switch, because the video routine starts from whatever it
    // finds there.
    MOD_SetInt(vars, kVideoStep, 0);
    AI_EvalFunc_AITrackCurChange_C(r.videos);
  } else if (status == 2 || status == -1) {
    MOD_Report("BootSequence: the save system is not ready");
    AI_EvalFunc_AITrackCurChange_C(r.saveWait);
  }
  return MOD_C_Done;
}

// Each run starts at most one video and stores the next step, so the chain advances across runs
// rather than in a loop.
int BootSequence_fn_Videos() {
  u8* vars = VarsOf(AI_gpst_CurrentInstance);
  if (!vars) return MOD_C_Done;
  // 0 -> 1 -> 5 -> 6 -> 3 -> 4, or 2 -> 3 -> 4; one video per step.
  static constexpr i32 kNext[7] = {1, 5, 3, 4, 4, 6, 3};
  const i32 step = MOD_GetInt(vars, kVideoStep);
  // Step 4 is the end of the chain, and out-of-range values are treated the same way, which also
  // keeps the kNext lookup within its seven entries. The menu lists and the request are written
  // before the track is ended.
  if (step < 0 || step > 6 || step == 4) {
    Global_SetGameStateInt(kGsWorldList, static_cast<i32>(kMainMenuList));
    Global_SetGameStateInt(kGsMenuList, static_cast<i32>(kMainMenuList));
    Global_SetGameStateInt(0, -1);
    Global_SetGameStateInt(kGsRequest, 3);
    AI_EvalFunc_INOSetFlag_C(0);
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_C_Done;
  }
  // Step 3 is on both paths through the chain, so this bit is set whichever one was taken.
  if (step == 3) Global_SetGameStateInt(kGsFlags, Global_GameStateInt(kGsFlags) | 4);
  // The step doubles as the index of the file name among the function's strings. A missing name
  // skips playback, but the step still advances, so the chain cannot stall on it.
  if (const char* name = FunctionString(R().videos, step)) AI_EvalFunc_MNUVideoPlayFile_C(name, 1, 0);
  MOD_SetInt(vars, kVideoStep, kNext[step]);
  return MOD_C_Done;
}

// Waits for the same two statuses as the save wait, then chooses: a non-zero status 5 leads to the
// settings, zero goes straight to the videos from step 0.
int BootSequence_fn_SaveChoice() {
  u8* vars = VarsOf(AI_gpst_CurrentInstance);
  if (!vars) return MOD_C_Done;
  Refs& r = R();
  const i32 status = AI_EvalFunc_SAVGetStatus_C(2);
  if (status != 1 && status != 2) return MOD_C_Done;
  if (AI_EvalFunc_SAVGetStatus_C(5)) {
    AI_EvalFunc_SAVGetSlotInfo_C(0, 1);
    AI_EvalFunc_AITrackCurChange_C(r.settings);
  } else {
    MOD_SetInt(vars, kVideoStep, 0);
    AI_EvalFunc_AITrackCurChange_C(r.videos);
  }
  return MOD_C_Done;
}

// Returns to the save wait when the status is 3; until then the track stays here.
int BootSequence_fn_SaveRetry() {
  if (AI_EvalFunc_SAVGetStatus_C(2) == 3) AI_EvalFunc_AITrackCurChange_C(R().saveWait);
  return MOD_C_Done;
}
