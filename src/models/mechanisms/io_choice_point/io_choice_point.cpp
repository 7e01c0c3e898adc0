/*
 * Asks the player a yes or no question when the hero is inside the object's volume, then sends him
 * to the spot that belongs to the answer. The routines hand over to one another on one track: Wait
 * opens the question, or first goes through AwaitObject when an object is linked; AwaitAnswer
 * polls the box; AfterYes and AfterNo watch for the hero's arrival. A one-time intro leads from
 * Wait to InfoBox and back. Apart from this, OnDial turns a dial's angle into switch messages.
 * Question and info box share one serial variable, where 0 means that no box is open.
 */
#include "models/mechanisms/io_choice_point/io_choice_point.h"

#include <array>
#include <cstring>

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_col_part.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_video.h"
#include "base/log/log.h"
#include "menu/igm/igm_manager.h"
#include "models/managers/global/global.h"
#include "models/managers/menus/menus.h"
#include "models/managers/save_point/save_point.h"
#include "models/hero/tarvek/tarvek.h"
#include "sound/sndi/sndi.h"

namespace {

constexpr i32 kTrack = 2;
constexpr i32 kSwitchId = 2, kOnType = 206, kOffType = 207, kSendHeroType = 241;
constexpr i32 kStartId = 110, kStopId = 111;
constexpr i32 kYesValue = 2, kNoValue = 0;
constexpr float kTurn = 6.283185f;
// The buttons of pad 0: the two held and the one counted for the video.
constexpr i32 kHeldA = 12, kHeldB = 13, kCounted = 2, kPressesBeforeVideo = 10;
constexpr float kAfterAnswerWait = 0.2f;

using K = MOD_VarKind;
// The size is written out and also becomes the model's row count: an extra row does not compile
// until it is raised, and a removed row would leave an empty one that is still counted.
constexpr std::array<MOD_tdst_VarLayout, 14> kLayout = {{
    {IOCHOICE_C_YesSpot, K::Object, K::Object, {}, "mo_YesSpot"},
    {IOCHOICE_C_LinkedObject, K::Object, K::Object, {}, "mo_LinkedObject"},
    {IOCHOICE_C_DialTarget0, K::Object, K::Object, {}, "mo_DialTarget0"},
    {IOCHOICE_C_DialTarget1, K::Object, K::Object, {}, "mo_DialTarget1"},
    {IOCHOICE_C_DialTarget2, K::Object, K::Object, {}, "mo_DialTarget2"},
    {IOCHOICE_C_InfoDelay, K::Float, K::Float, {}, "mf_InfoDelay"},
    {IOCHOICE_C_SecretPresses, K::Int, K::Int, {}, "mi_SecretPresses"},
    {IOCHOICE_C_Dial, K::Object, K::Object, {}, "mo_Dial"},
    {IOCHOICE_C_NoSpot, K::Object, K::Object, {}, "mo_NoSpot"},
    {IOCHOICE_C_IntroTrigger, K::Object, K::Object, {}, "mo_IntroTrigger"},
    {IOCHOICE_C_BoxSerial, K::Int, K::Int, {}, "mi_BoxSerial"},
    {IOCHOICE_C_IntroListener, K::Object, K::Object, {}, "mo_IntroListener"},
    {IOCHOICE_C_IntroDelay, K::Float, K::Float, {}, "mf_IntroDelay"},
    {IOCHOICE_C_LinkedReady, K::Int, K::Int, {}, "mi_LinkedReady"},
}};

struct Refs {
  u32 hero = 0, menu = 0, gameState = 0;
  AI_tdst_Function* wait = nullptr;
  AI_tdst_Function* afterYes = nullptr;
  AI_tdst_Function* afterNo = nullptr;
  AI_tdst_Function* awaitAnswer = nullptr;
  AI_tdst_Function* awaitObject = nullptr;
  AI_tdst_Function* infoBox = nullptr;
};
// Keeps all handles and functions in one static copy and looks them up again together whenever the
// stamp asks for it. Callers get a reference to that copy, so they should fetch it anew on each
// run rather than store it.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(IOCHOICE_C_HeroKey);
    s_refs.menu = MOD_ResolveObject(IOCHOICE_C_InterfaceKey);
    s_refs.gameState = MOD_ResolveObject(GLOBAL_C_GameStateKey);
    s_refs.wait = MOD_ResolveFunction(IOCHOICE_C_Wait);
    s_refs.afterYes = MOD_ResolveFunction(IOCHOICE_C_AfterYes);
    s_refs.afterNo = MOD_ResolveFunction(IOCHOICE_C_AfterNo);
    s_refs.awaitAnswer = MOD_ResolveFunction(IOCHOICE_C_AwaitAnswer);
    s_refs.awaitObject = MOD_ResolveFunction(IOCHOICE_C_AwaitObject);
    s_refs.infoBox = MOD_ResolveFunction(IOCHOICE_C_InfoBox);
  }
  return s_refs;
}

OBJ_tdst_GameObject* Hero() { return MOD_Object(Resolved().hero); }
OBJ_tdst_GameObject* Menu() { return MOD_Object(Resolved().menu); }

// An int of another object (0 when it has none there).
i32 IntOf(u32 object, u32 at) {
  i32 value = 0;
  if (object) MOD_ReadOtherVar(object, at, &value, 4);
  return value;
}

// The interface's text at its reference's index plus k ("" when the bank
// does not hold it).
const char* MenuText(i32 k) {
  const u32 menu = Resolved().menu;
  // The reference is two ints of the interface object, and only the second, the index, is shifted:
  // an index of 200 with k = 16 reads text 216.
  const AI_tdst_TextRef ref{static_cast<u32>(IntOf(menu, IOCHOICE_C_MenuTexts)),
                            IntOf(menu, IOCHOICE_C_MenuTexts + 4) + k};
  const char* s = AI_TextRefGetString(&ref);
  return s ? s : "";
}

// The string constant at byte `at` of the running function's data ("" when
// the data has none there).
const char* Literal(u32 at) {
  // The bytes belong to whichever routine is running, so the same offset gives different strings
  // in different routines. OpenQuestion therefore reads the data of its caller, Wait or
  // AwaitObject.
  const AI_tdst_Function* f = AI_gpst_CurrentFunction;
  if (!f || !f->pc_Data.get()) return "";
  const char* data = f->pc_Data.get();
  // The string is handed out only if its terminator lies inside the data; with a size of 5, offset
  // 3 needs a zero at byte 3 or 4. An offset past the end never enters the loop.
  for (u32 end = at; end < f->ul_DataSize; ++end)
    if (data[end] == '\0') return data + at;
  return "";
}

// A video name from the function's data names a file of the video folder:
// no path separator, no way up.
bool InVideoFolder(const char* name) {
  // Two dots in a row are refused anywhere in the name, so a plain name like "part..two" fails as
  // well.
  return !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

// The track's resume point (-1 at the routine's entry).
i32 ResumePoint() { return AI_gpi_CurrentNodeSlot ? *AI_gpi_CurrentNodeSlot : -1; }

// A wait of the track that resumes at the point.
int WaitThenResume(i32 point, float seconds) {
  // The stored point is what AwaitAnswer and AwaitObject compare with ResumePoint, so that an
  // answer already dealt with is not handled twice after the wait.
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = point;
  AI_EvalFunc_TIMEWait_C(seconds);
  return MOD_C_Keep;
}

// The hero is sent to the spot: its object and its sight ride with the
// message.
void SendHero(OBJ_tdst_GameObject* self, i32 value, OBJ_tdst_GameObject* spot) {
  OBJ_tdst_GameObject* hero = Hero();
  if (!hero) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = self;
  m.i_Id = kSwitchId;
  m.i_Type = kSendHeroType;
  m.i_Value = value;
  m.pst_Object = spot;
  // Without a spot the message is still sent, but its object is null and no position is filled in.
  if (spot) AI_EvalFunc_OBJGetSight_C(spot, &m.st_Vector2);
  AI_EvalFunc_MSGSend_C(hero, &m);
}

// The game stops and the question opens.
void OpenQuestion(const MOD_tdst_ObjectVars& s) {
  // The pause of game and sound made here is undone in AwaitAnswer once an answer is in; a new way
  // out of the question has to undo both too.
  Menus_PauseGame(Menu());
  s.SetInt(IOCHOICE_C_BoxSerial, IGM_OpenMessageBox(MenuText(16), 2, 1, MenuText(12), MenuText(11), Literal(0)));
  SNDI_PauseAll();
  AI_EvalFunc_AITrackChange_C(kTrack, Resolved().awaitAnswer);
}

// After a no: the hero goes to the no spot, the choice point waits for him.
int AnswerNo(const MOD_tdst_ObjectVars& s, i32 resume) {
  // Both AwaitAnswer and AwaitObject end here, each passing its own resume point, because the wait
  // belongs to the calling routine.
  SendHero(s.o, kNoValue, s.Obj(IOCHOICE_C_NoSpot));
  AI_EvalFunc_AITrackChange_C(kTrack, Resolved().afterNo);
  return WaitThenResume(resume, kAfterAnswerWait);
}

// The dial position of an angle taken modulo one turn: 0, 1 or 2, or -1
// outside the three windows (and for an angle that is not a number).
i32 DialPosition(float angle) {
  float a = AI_EvalFunc_MATHFModulo_C(angle, kTurn);
  // The remainder can be negative, so a turn is added: -0.1 becomes about 6.18 and falls in the
  // window of position 0, which lies across the wrap.
  if (a < 0.0f) a += kTurn;
  // The windows reach about 20 degrees to either side of 0, 90 and 180 degrees. An angle of 1.6
  // gives position 1, while 4.7, about 270 degrees, gives -1.
  if (a < 0.349066f || a > 5.93412f) return 0;
  if (a > 1.22173f && a < 1.919862f) return 1;
  if (a > 2.792527f && a < 3.490659f) return 2;
  return -1;
}

MOD_tdst_ObjectVars Self() {
  return {AI_gpst_CurrentGameObject, IO_ChoicePoint_Vars(AI_gpst_CurrentInstance)};
}

}  // namespace

const MOD_tdst_Model IOCHOICE_gst_Model = {"IO_ChoicePoint", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_ChoicePoint_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOCHOICE_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_ChoicePoint_fn_OnDial() {
  const MOD_tdst_ObjectVars s = Self();
  if (!s) return AIC_DrainMessages();
  MOD_ForEachMessage(s.o, [&](const AI_tdst_Message& m) {
    if (m.i_Id != kSwitchId || m.i_Type != kOnType) return;
    // Switch messages from senders other than the dial are ignored.
    if (m.pst_Sender.get() != s.Obj(IOCHOICE_C_Dial)) return;
    auto on = [&](u32 target) { AIC_SendMessageIdType(s.o, s.Obj(target), kSwitchId, kOnType); };
    auto off = [&](u32 target) { AIC_SendMessageIdType(s.o, s.Obj(target), kSwitchId, kOffType); };
    switch (DialPosition(m.f_Float1)) {
      case 0:
        on(IOCHOICE_C_DialTarget0);
        off(IOCHOICE_C_DialTarget1);
        // The two outer positions switch off only target 1, while the middle one switches off both
        // of its neighbours.
        break;
      case 1:
        on(IOCHOICE_C_DialTarget1);
        off(IOCHOICE_C_DialTarget0);
        off(IOCHOICE_C_DialTarget2);
        break;
      case 2:
        on(IOCHOICE_C_DialTarget2);
        off(IOCHOICE_C_DialTarget1);
        // The third position also arms the choice point by putting Wait on the track.
        AI_EvalFunc_AITrackChange_C(kTrack, Resolved().wait);
        break;
      default: break;
    }
  });
  return MOD_C_Done;
}

int IO_ChoicePoint_fn_Start() {
  AI_EvalFunc_AITrackChange_C(kTrack, Resolved().wait);
  return MOD_C_Done;
}

int IO_ChoicePoint_fn_Wait() {
  const MOD_tdst_ObjectVars s = Self();
  if (!s) return MOD_C_Done;
  const Refs& r = Resolved();
  const i32 flags = IntOf(r.gameState, IOCHOICE_C_GsStoryFlags);
  OBJ_tdst_GameObject* trigger = s.Obj(IOCHOICE_C_IntroTrigger);
  if (!(flags & IOCHOICE_C_IntroDone) && trigger && AI_EvalFunc_COLGetPartByte1_C(trigger) == 0) {
    // The bit is added to the other story flags and written before the box opens, so that Wait
    // does not begin the intro again when InfoBox returns to it.
    const i32 done = flags | IOCHOICE_C_IntroDone;
    if (r.gameState) MOD_WriteOtherVar(r.gameState, IOCHOICE_C_GsStoryFlags, &done, 4);
    if (OBJ_tdst_GameObject* listener = s.Obj(IOCHOICE_C_IntroListener))
      AIC_SendMessageIdType(s.o, listener, kStartId, 0);
    s.SetInt(IOCHOICE_C_BoxSerial, 0);
    // InfoBox counts this copy down, which leaves the configured delay untouched.
    s.SetFloat(IOCHOICE_C_InfoDelay, s.Float(IOCHOICE_C_IntroDelay));
    const u32 result = AI_EvalFunc_AITrackCurChangeNow_C(r.infoBox);
    // A result that must be passed on ends the routine at once; otherwise the volume test below
    // still runs in this call.
    if (MOD_PassOn(result)) return static_cast<int>(result);
  }
  if (!AI_EvalFunc_COLIsInBV_C(s.o, Hero())) return MOD_C_Done;
  if (OBJ_tdst_GameObject* linked = s.Obj(IOCHOICE_C_LinkedObject)) {
    AIC_SendMessageIdType(s.o, linked, kStartId, 0);
    // Cleared before the change of track so that AwaitObject cannot act on a ready mark from an
    // earlier round.
    s.SetInt(IOCHOICE_C_LinkedReady, 0);
    AI_EvalFunc_AITrackChange_C(kTrack, r.awaitObject);
    return MOD_C_Done;
  }
  OpenQuestion(s);
  return MOD_C_Done;
}

int IO_ChoicePoint_fn_AwaitAnswer() {
  const MOD_tdst_ObjectVars s = Self();
  if (!s) return MOD_C_Done;
  const i32 resume = ResumePoint();
  // The first two tests cover the resume points at which nothing is left to do, the last one a
  // question that is not open.
  if (resume == 0 || resume == IOCHOICE_C_ResumeAnswer || s.Int(IOCHOICE_C_BoxSerial) == 0) return MOD_C_Done;
  const i32 answer = IGM_GetSystemDialogResult(s.Int(IOCHOICE_C_BoxSerial));
  // A result of 0 means there is no answer yet, so the box is polled again on the next call.
  if (answer == 0) return MOD_C_Done;
  s.SetInt(IOCHOICE_C_BoxSerial, 0);
  SNDI_ResumeAll();
  InterfaceMenu_Close(Menu());
  // The hero loses control while he is sent to a spot. AfterNo gives it back on arrival; AfterYes
  // does not.
  if (OBJ_tdst_GameObject* hero = Hero()) Tarvek_SetControlEnabled(hero, 0);
  // Any answer other than 1 counts as a no.
  if (answer != 1) return AnswerNo(s, IOCHOICE_C_ResumeAnswer);
  SendHero(s.o, kYesValue, s.Obj(IOCHOICE_C_YesSpot));
  AI_EvalFunc_AITrackChange_C(kTrack, Resolved().afterYes);
  return WaitThenResume(IOCHOICE_C_ResumeAnswer, kAfterAnswerWait);
}

int IO_ChoicePoint_fn_AfterYes() {
  const MOD_tdst_ObjectVars s = Self();
  if (!s) return MOD_C_Done;
  if (AI_EvalFunc_INOButton_C(0, kHeldA) && AI_EvalFunc_INOButton_C(0, kHeldB)) {
    if (AI_EvalFunc_INOButtonJustPressed_C(0, kCounted)) {
      const i32 presses = s.Int(IOCHOICE_C_SecretPresses) + 1;
      s.SetInt(IOCHOICE_C_SecretPresses, presses);
      // Ten presses are not enough: the eleventh plays the video and the count starts over.
      if (presses > kPressesBeforeVideo) {
        s.SetInt(IOCHOICE_C_SecretPresses, 0);
        const char* name = Literal(0);
        if (InVideoFolder(name))
          AI_EvalFunc_MNUVideoPlayFile_C(name, 0, 0);
        else
          LOG_Printf("[Error] IO_ChoicePoint_fn_AfterYes() - the video name \"%s\" leaves the video folder: not "
                     "played\n",
                     name);
      }
    }
  } else {
    // Letting go of either held button loses the presses counted so far.
    s.SetInt(IOCHOICE_C_SecretPresses, 0);
  }
  i32 arrived = 0;
  if (OBJ_tdst_GameObject* hero = Hero()) Tarvek_GetFlag1788(hero, &arrived);
  if (arrived) {
    AIC_ReportError("", s.o);
    // After a yes the choice point rests until OnDial or Start puts Wait back on the track.
    AI_EvalFunc_AITrackStop_C(kTrack);
  }
  return MOD_C_Done;
}

int IO_ChoicePoint_fn_AfterNo() {
  i32 arrived = 0;
  OBJ_tdst_GameObject* hero = Hero();
  if (hero) Tarvek_GetFlag1788(hero, &arrived);
  // Without a hero the flag stays 0, so the pointer is not null below this line.
  if (!arrived) return MOD_C_Done;
  Tarvek_SetControlEnabled(hero, 1);
  AI_EvalFunc_AITrackChange_C(kTrack, Resolved().wait);
  return MOD_C_Done;
}

int IO_ChoicePoint_fn_AwaitObject() {
  const MOD_tdst_ObjectVars s = Self();
  if (!s) return MOD_C_Done;
  if (ResumePoint() != IOCHOICE_C_ResumeObject) {
    OBJ_tdst_GameObject* linked = s.Obj(IOCHOICE_C_LinkedObject);
    i32 done = 0;
    if (linked) SavePoint_IsDone(linked, &done);
    // The mark is kept across calls, so the object needs to report done only once even if the menu
    // is still busy then.
    if (done) s.SetInt(IOCHOICE_C_LinkedReady, 1);
    if (s.Int(IOCHOICE_C_LinkedReady) == 0 || IntOf(Resolved().menu, IOCHOICE_C_MenuBusy) != 0) return MOD_C_Done;
    if (linked) SavePoint_Activate(linked);
    // The interface's mode decides: 2 opens the question, 0 and 3 count as a no without asking.
    // With other values the mark is cleared and this routine goes on polling.
    switch (IntOf(Resolved().menu, IOCHOICE_C_MenuMode)) {
      case 2: OpenQuestion(s); break;
      case 0:
      case 3: return AnswerNo(s, IOCHOICE_C_ResumeObject);
      default: break;
    }
  }
  s.SetInt(IOCHOICE_C_LinkedReady, 0);
  return MOD_C_Done;
}

int IO_ChoicePoint_fn_InfoBox() {
  const MOD_tdst_ObjectVars s = Self();
  if (!s) return MOD_C_Done;
  const float delay = s.Float(IOCHOICE_C_InfoDelay);
  // Three stages follow over several calls: count down, open the box, poll it. A delay of 0.05 at
  // 0.02 s per frame is used up in three calls, and the fourth opens the box.
  if (delay > 0.0f) {
    s.SetFloat(IOCHOICE_C_InfoDelay, delay - AI_EvalFunc_TIMEGetDt_C());
    return MOD_C_Done;
  }
  if (s.Int(IOCHOICE_C_BoxSerial) == 0) {
    s.SetInt(IOCHOICE_C_BoxSerial, IGM_OpenMessageBox(MenuText(18), 1, 0, Literal(0), Literal(3), Literal(4)));
    return MOD_C_Done;
  }
  if (IGM_GetSystemDialogResult(s.Int(IOCHOICE_C_BoxSerial)) == 0) return MOD_C_Done;
  // The question uses the same variable, so it must be back at 0 before Wait takes over.
  s.SetInt(IOCHOICE_C_BoxSerial, 0);
  if (OBJ_tdst_GameObject* listener = s.Obj(IOCHOICE_C_IntroListener))
    AIC_SendMessageIdType(s.o, listener, kStopId, 0);
  AI_EvalFunc_AITrackChange_C(kTrack, Resolved().wait);
  return MOD_C_Done;
}
