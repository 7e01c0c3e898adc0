/*
 * Plays an object's sounds in answer to messages, depending on an on/off word that is kept in the
 * factory data of an owner key. MessageSound_Start restores the word, plays sound A if it is on,
 * and hands track 0 to MessageSound_PlayOnMessage. From then on that routine compares each message
 * with the two configured words and saves the state when the save message arrives.
 * SoundToggle_StoreState does the same save for the running object.
 */
#include "models/hero/message_sound/message_sound.h"

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_snd.h"

namespace {

constexpr u32 kPlayOnMessage = 0x3204b0edu;
constexpr i32 kSaveId = 7, kSaveType = 1;

// Positions and kinds mirror MessageSound_tdst_Vars, which the code reads the block through;
// change both together.
const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_MsgSoundOn"},
    {4, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_MsgSoundMessageA"},
    {8, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "i_MsgSoundSoundA"},
    {12, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_MsgSoundMessageB"},
    {16, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_MsgSoundMode"},
    {20, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_MsgSoundOwnerKey"},
    {24, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "i_MsgSoundSoundB"},
};

// A message matches a configured word: the id is its low 16 bits, and the
// type its high 16 bits unless those are 0 (any type).
bool Matches(const AI_tdst_Message& m, i32 word) {
  // Unsigned, so that the shift below brings in zeros even for a negative word. For example
  // 0x00010007 accepts only id 7 with type 1, while 0x00000007 accepts id 7 with any type.
  const u32 w = static_cast<u32>(word);
  if (m.i_Id != static_cast<i32>(w & 0xFFFFu)) return false;
  const u32 type = w >> 16;
  return type == 0 || m.i_Type == static_cast<i32>(type);
}

}  // namespace

const MOD_tdst_Model MESSAGESOUND_gst_Model = {"MessageSound", kLayout,
                                               static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void MessageSound_RestoreState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  // The variables come from the frame's instance, so the state restored is that of the object
  // passed in, not of whichever object was running.
  MessageSound_tdst_Vars* v = MessageSound_Vars(frame.Instance());
  if (!v || v->i_MsgSoundOwnerKey == -1) return;
  // The calls after this one take no key and work on the data found here, so the find must come
  // first. If the data is missing or holds no integer, the word keeps its present value.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(v->i_MsgSoundOwnerKey))) return;
  if (!AI_EvalFunc_FACTHas_C(AI_C_FactoryInteger)) return;
  // Any non-zero saved number becomes 1.
  v->b_MsgSoundOn = AI_EvalFunc_FACTGetInteger_C() != 0 ? 1 : 0;
}

void MessageSound_SaveState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  MessageSound_tdst_Vars* v = MessageSound_Vars(frame.Instance());
  if (!v || v->i_MsgSoundOwnerKey == -1) return;
  const u32 key = static_cast<u32>(v->i_MsgSoundOwnerKey);
  // Data missing for the key is attached first, so that the integer below has a place to go; on a
  // first save this is the normal path.
  if (!AI_EvalFunc_FACTFind_C(key)) AI_EvalFunc_FACTAttach_C(key);
  AI_EvalFunc_FACTSetInteger_C(v->b_MsgSoundOn);
}

int MessageSound_Start() {
  static AI_tdst_Function* s_playOnMessage = nullptr;
  if (MOD_RoutineMustResolve()) s_playOnMessage = MOD_ResolveFunction(kPlayOnMessage);
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  MessageSound_tdst_Vars* v = MessageSound_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Must come before the test below, so that the saved state rather than the initial one decides
  // whether sound A plays at the start.
  MessageSound_RestoreState(object);
  if (v->b_MsgSoundOn && v->i_MsgSoundSoundA)
    AI_EvalFunc_SNDPlay_C(object, v->i_MsgSoundMode, v->i_MsgSoundSoundA);
  // Reached whether or not a sound was played, so the object listens for messages in either state.
  AI_EvalFunc_AITrackChange_C(0, s_playOnMessage);
  return MOD_C_Done;
}

int MessageSound_PlayOnMessage() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  MessageSound_tdst_Vars* v = MessageSound_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Goes through the object's messages, each taking at most one branch, the first that fits. Id 7
  // with type 1 is the save request and is tested last, so the configured words should keep clear
  // of it.
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    if (Matches(m, v->i_MsgSoundMessageA) && !v->b_MsgSoundOn) {
      if (v->i_MsgSoundSoundA) AI_EvalFunc_SNDPlay_C(object, v->i_MsgSoundMode, v->i_MsgSoundSoundA);
    } else if (Matches(m, v->i_MsgSoundMessageB) && v->b_MsgSoundOn && v->i_MsgSoundSoundA) {
      AI_EvalFunc_SNDPlay_C(object, v->i_MsgSoundMode, v->i_MsgSoundSoundB);
    } else if (m.i_Id == kSaveId && m.i_Type == kSaveType) {
      MessageSound_SaveState(object);
    }
  });
  return MOD_C_Done;
}

int SoundToggle_StoreState() {
  MessageSound_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}
