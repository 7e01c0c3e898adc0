// The interface model's message boxes: the save question at a save point,
// the confirmation of going on without saving, the quit confirmation, the
// save and its result, the save-slot list and the chain of information
// boxes.
#include "ai/interp/ai.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_sav.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_video.h"
#include "menu/igm/igm_manager.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/managers/menus/menus.h"
#include "models/managers/menus/menus_refs.h"
#include "models/managers/menus/page_builder.h"
#include "sound/sndi/sndi.h"

using namespace menus;

namespace {

// Opens the interface's message boxes and acts on their answers. An open box is known by its
// serial, kept in an interface variable that Answer polls and clears once a button is chosen.
// kSaveStep plays two parts: above 0 it is the serial of the save prompt, below 0 it is a step
// that the message handler's SavePointStep carries out. The fn_ functions are polled by that
// handler, while the track routines hand over to one another: Menus_fn_SlotListEntry to
// Menus_fn_SlotList, and that to Menus_fn_NoSave.
constexpr u32 kMainMenuList = 0x0e00016cu;
constexpr u32 kGsBackToMainMenu = 156;
// Results outside the button answers 1 to 3; ReportOddAnswer turns each into its own diagnostic.
constexpr i32 kNoBox = 0x10000, kOtherBox = 0x20000;
constexpr i32 kInfoBoxCount = 25;

// The text at the reference's index plus k ("" when the bank does not hold
// it).
const char* Text(MenusView& v, u32 ref, i32 k) {
  // A reference takes two words, the key at ref and the index at ref + 4, as Menus_fn_CreatePages
  // stores them; k moves only the index.
  const AI_tdst_TextRef t{static_cast<u32>(v.I(ref)), v.I(ref + 4) + k};
  return MENUS_TextOf(&t);
}
const char* T(MenusView& v, i32 k) { return Text(v, kSaveTexts, k); }
const char* B(MenusView& v, i32 k) { return Text(v, kBoxTexts, k); }

// The string constant at byte `at` of the running function's data ("" when
// there is none).
const char* Data(u32 at) {
  const AI_tdst_Function* f = AI_gpst_CurrentFunction;
  // The strings belong to the function the interpreter is running, so without one there is no data
  // to read and the text is empty.
  if (!f || !f->pc_Data.get()) return "";
  const char* data = f->pc_Data.get();
  // The terminator must lie inside the data, so an unterminated tail or an `at` past the end gives
  // "". The offset counts bytes, not strings: Data(1) starts at the second byte. The result points
  // into the function's data and is not a copy.
  for (u32 end = at; end < f->ul_DataSize; ++end)
    if (data[end] == '\0') return data + at;
  return "";
}

// The code is group * 10 + number, so groups 0 to 9 with a one-digit number are short (9 and 9
// give 99), as is 244 from group 24, number 4. A short form gets a prompt of two buttons instead
// of three.
bool ShortForm(i32 code) { return code < 100 || code == 244; }

// The box that tells that no save is possible.
void NoSaveBox(MenusView& v) {
  // The serial is dropped because no answer matters here. Step -2 then waits until no menu page is
  // active and opens the save prompt again.
  IGM_OpenMessageBox(B(v, 33), 1, 0, B(v, 26), Data(0), Data(1));
  v.I(kSaveStep) = -2;
}

// The answer to the box of the serial, the serial cleared once there is one.
i32 Answer(i32& serial) {
  // 0 means no answer yet, and the serial stays for the next poll. It is cleared before the caller
  // acts, so the caller can put a new step in the same variable, as fn_SaveGameProcess does.
  const i32 answer = IGM_GetSystemDialogResult(serial);
  if (answer != 0) serial = 0;
  return answer;
}

// The diagnostic of an answer no button gives.
void ReportOddAnswer(i32 answer, const char* noBox, const char* otherBox, const char* error) {
  AIC_ReportError(answer == kNoBox ? noBox : answer == kOtherBox ? otherBox : error);
}

}  // namespace

void Menus_SaveGameMessageBox(OBJ_tdst_GameObject* menu, i32 group, i32 number) {
  // Only starts the save-point sequence: it sets the first step, and SavePointStep opens the
  // prompt some frames later.
  MOD_LogCall("Menus_SaveGameMessageBox %u %d %d", plat::PtrToWord(menu), group, number);
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  // Tested before anything is changed, so a refused call neither pauses the game nor disturbs a
  // sequence under way.
  if (AI_EvalFunc_MNUIsPageActive_C()) {
    AIC_ReportError("SaveGameMessageBox cannot open if menu is already on");
    return;
  }
  Menus_PauseGame(menu);
  if (group < 10) v.I(kVoice) = AI_EvalFunc_SNDPlayMenuSound_C(menu, 1, Menus_Refs().savePointSound);
  const i32 code = group * 10 + number;
  v.I(kSavePointCode) = code;
  // A short form starts at -7, which fades to white over half a second before -3. The others are
  // turned white at once and start at -3 directly; the huge hold keeps the white until that step
  // replaces it.
  if (ShortForm(code)) {
    v.I(kSaveStep) = -7;
  } else {
    v.I(kSaveStep) = -3;
    Menus_WhiteFade(menu, 0.0f, 10000000.0f, 0.0f);
  }
  // The state is 1 while the question is pending, 2 once Menus_fn_SaveWait has finished and 0 when
  // the player goes on without saving.
  v.I(kSaveState) = 1;
}

void Menus_OpenSavePrompt(OBJ_tdst_GameObject* menu) {
  // Storing the serial in kSaveStep is what makes SavePointStep call fn_SaveGameProcess from then
  // on.
  MOD_LogCall("Menus_OpenSavePrompt %u", plat::PtrToWord(menu));
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  AI_EvalFunc_VIDEOSetProgress_C(static_cast<u32>(v.I(kSavePointCode)));
  // The third button gives answer 3, which replays the save point's video; short forms do not
  // offer it.
  if (ShortForm(v.I(kSavePointCode)))
    v.I(kSaveStep) = IGM_OpenMessageBox(T(v, 8), 2, 0, T(v, 12), T(v, 11), "");
  else
    v.I(kSaveStep) = IGM_OpenMessageBox(T(v, 8), 3, 0, T(v, 12), T(v, 11), T(v, 9));
}

void fn_SaveGameProcess(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  // Answer leaves kSaveStep at 0 here, so the sequence rests unless a branch below sets a new
  // step.
  const i32 answer = Answer(v.I(kSaveStep));
  switch (answer) {
    case 0: return;
    case 1:
      // The category stays paused until step -6 resumes it on the way out of the sequence.
      SNDI_PauseCategory(0);
      // kSaveReady is refreshed by Menus_fn_Messages before the step that leads here. When it is
      // 0, a notice is shown instead of the save page and step -2 brings the prompt back
      // afterwards.
      if (v.I(kSaveReady)) {
        AI_EvalFunc_MNUPageOpen_C(v.I(kSavePage), 1, 1);
        v.I(kMenuOpen) = 1;
      } else {
        IGM_OpenMessageBox(B(v, 33), 1, 0, B(v, 26), "", "");
        v.I(kSaveStep) = -2;
      }
      return;
    case 3: v.I(kSaveStep) = -1; return;
    case 2: break;
    default:
      ReportOddAnswer(answer, "fn_SaveGameProcess: No MessageBox", "fn_SaveGameProcess: Wrong MessageBox",
                      "fn_SaveGameProcess: Error");
      break;
  }
  // Reached by answer 2 and by odd answers, so an unexpected result still asks before the save is
  // skipped.
  v.I(kNoSaveBox) = IGM_OpenMessageBox(T(v, 19), 2, 1, T(v, 12), T(v, 11), "");
}

void fn_ConfirmNoSaveMBProcess(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  // Answer 1 goes on without saving; 2 and odd results return to the prompt.
  const i32 answer = Answer(v.I(kNoSaveBox));
  switch (answer) {
    case 0: return;
    case 1: {
      AI_EvalFunc_MNUPageClose_C(-1, 1);
      // Step -5 starts the way out: fade to white, then close the menu and resume the sounds.
      v.I(kSaveStep) = -5;
      i32 playing = -1;
      Menus_GetPlayingSound(menu, &playing);
      // The sound is played only if no voice is queued and no menu sound is playing; -1 stands for
      // none.
      if (AI_EvalFunc_SNDVoiceQueueEmpty_C() && playing == -1)
        AI_EvalFunc_SNDPlayMenuSound_C(menu, 1, Menus_Refs().declinedSound);
      v.I(kSaveState) = 0;
      return;
    }
    case 2: break;
    default:
      ReportOddAnswer(answer, "fn_ConfirmNoSaveMBProcess: No MessageBox", "fn_ConfirmNoSaveMBProcess: Wrong MessageBox",
                      "fn_ConfirmNoSaveMBProcess: Error");
      break;
  }
  Menus_OpenSavePrompt(menu);
}

void fn_ConfirmQuitMBProcess(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  const i32 answer = Answer(v.I(kQuitBox));
  switch (answer) {
    // 2 needs no work of its own: Answer has already cleared the serial, so the box is not polled
    // again.
    case 0:
    case 2: return;
    case 1:
      // The same three steps as command 0 of the message handler, with the state written before
      // the map change is asked for.
      Menus_SetGameState(kGsBackToMainMenu, 1);
      Menus_LeaveMenu(menu);
      Global_ChangeMapTo(MOD_Object(Menus_Refs().global), static_cast<i32>(kMainMenuList));
      return;
    default:
      ReportOddAnswer(answer, "fn_ConfirmQuitMBProcess: No MessageBox", "fn_ConfirmQuitMBProcess: Wrong MessageBox",
                      "fn_ConfirmQuitMBProcess: Error");
      return;
  }
}

// ---------------------------------------------------------------------------
// Track routines.

int Menus_fn_SaveWait() {
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  // 1 and 2 both end the save and are passed on as 1 and 0. With another status the track stays as
  // it is, and the next run looks again.
  const i32 status = AI_EvalFunc_SAVGetStatus_C(0);
  if (status != 1 && status != 2) return MOD_C_Done;
  // Nonzero once the result has been dealt with; until then the track keeps calling. Both outcomes
  // leave the save point through step -5.
  if (AI_EvalFunc_VIDEOSaveResult_C(status == 1 ? 1 : 0)) {
    v.I(kSaveState) = 2;
    AI_EvalFunc_MNUPageClose_C(-1, 1);
    v.I(kSaveStep) = -5;
    AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}

int Menus_fn_SlotList() {
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  const AI_tdst_TextRef s0{static_cast<u32>(v.I(8)), v.I(12)};
  const AI_tdst_TextRef s2{static_cast<u32>(v.I(8)), v.I(12) + 2};
  // The lines are reset before the status is looked at, so no description from an earlier listing
  // remains.
  for (i32 line = 0; line < kSlots; ++line) {
    const i32 text = v.I(kSlotTexts + 4 * static_cast<u32>(line));
    AI_EvalFunc_MNUTextSetEntry_C(text, 0, MENUS_TextOf(&s0));
    AI_EvalFunc_MNUTextSetEntry_C(text, 1, Data(0));
  }
  const i32 status = AI_EvalFunc_SAVGetStatus_C(1);
  if (status == 1) {
    const i32 saves = AI_EvalFunc_SAVGetSlotInfo_C(0, 1);
    for (i32 i = 0; i < saves && i < kSlots; ++i) {
      const i32 line = AI_EvalFunc_SAVGetSlotInfo_C(i, 4);
      if (line < 0 || line >= kSlots) continue;
      const i32 text = v.I(kSlotTexts + 4 * static_cast<u32>(line));
      if (AI_EvalFunc_SAVGetSlotInfo_C(i, 8)) {
        const char* name = AI_EvalFunc_SAVGetName_C(i, 0);
        AI_EvalFunc_MNUTextSetEntry_C(text, 0, name ? name : "");
        i32 d = AI_EvalFunc_SAVGetSlotInfo_C(i, 7);
        // Text 2 is taken by s2, so values from 2 up move one on: 1 stays 1, 2 becomes 3, 3
        // becomes 4.
        if (d > 1) ++d;
        const AI_tdst_TextRef sd{static_cast<u32>(v.I(8)), v.I(12) + d};
        AI_EvalFunc_MNUTextSetEntry_C(text, 1, MENUS_TextOf(&sd));
      } else {
        AI_EvalFunc_MNUTextSetEntry_C(text, 0, MENUS_TextOf(&s2));
      }
    }
    // The page opens after its lines are filled, and the track then passes to the routine that
    // watches for the save becoming unavailable.
    AI_EvalFunc_MNUPageOpen_C(v.I(kSavePage), 1, 1);
    v.I(kMenuOpen) = 1;
    AI_EvalFunc_AITrackCurChange_C(Menus_Refs().noSave);
  } else if (status == 2 || status == -1) {
    NoSaveBox(v);
  }
  return MOD_C_Done;
}

int Menus_fn_NoSave() {
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  // Idles while saving remains possible; otherwise the pages are closed and the track ends.
  if (v.I(kSaveReady) && AI_EvalFunc_SAVGetStatus_C(1) != -1) return MOD_C_Done;
  AI_EvalFunc_MNUPageClose_C(-1, 0);
  if (!v.I(kSaveReady)) NoSaveBox(v);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int Menus_fn_SlotListEntry() {
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  Menus_tdst_Refs& r = Menus_Refs();
  Global_ResetInput(MOD_Object(r.global));
  if (AI_EvalFunc_SAVGetStatus_C(2) == 1) {
    AI_EvalFunc_SAVGetSlotInfo_C(0, 0);
    AI_EvalFunc_AITrackCurChange_C(r.slotList);
  }
  // Ending the track keeps the next run from opening the box a second time.
  if (!v.I(kSaveReady)) {
    NoSaveBox(v);
    AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}

int Menus_fn_InfoBoxes() {
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  // Command 1003 starts the chain with kInfoBox at 0. Values 0 to 24 each open one box, and 25
  // ends the track.
  if (v.I(kInfoBox) > kInfoBoxCount - 1) {
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_C_Done;
  }
  IGM_OpenMessageBox(B(v, v.I(kInfoBox)), 1, 0, B(v, 26), Data(0), Data(1));
  v.I(kInfoBox) += 1;
  return MOD_C_Done;
}
