/*
 * Throws copies of a template object in cycles and moves them along ballistic arcs. Init tidies
 * the ranges and sets the flags, CreateCopies makes the copies, and Run then takes over the same
 * track and steps through launching, flying and pausing by means of mi_Launching, mi_Flying and
 * the node slot. LaunchBatch places a few copies per call and stores their start, heading and
 * speeds; Fly computes positions from these and the time since launch. The same copies are thrown
 * again in the next cycle, and OnRemove destroys them.
 */
#include "models/mechanisms/io_ballistic_spray/io_ballistic_spray.h"

#include <array>
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"

namespace {

constexpr float kDegrees = 0.017453f;
// Multiplied by mf_Gravity, which is therefore a factor: 1 gives 9.81 and 0 a straight flight.
constexpr float kGravity = 9.81f;
constexpr i32 kBatch = 5;

// The names of the copy table's rows: "ao_Copies[0]" to "ao_Copies[49]".
struct CopyNames {
  char s[IOSPRAY_C_MaxCopies][16];
};
constexpr CopyNames MakeCopyNames() {
  CopyNames n{};
  for (i32 i = 0; i < IOSPRAY_C_MaxCopies; ++i) {
    const char head[] = "ao_Copies[";
    i32 k = 0;
    for (; head[k]; ++k) n.s[i][k] = head[k];
    if (i >= 10) n.s[i][k++] = static_cast<char>('0' + i / 10);
    n.s[i][k++] = static_cast<char>('0' + i % 10);
    n.s[i][k++] = ']';
    n.s[i][k] = '\0';
  }
  return n;
}
// The layout rows hold pointers into this table, so it has to live as long as they do.
constexpr CopyNames kCopyNames = MakeCopyNames();

using K = MOD_VarKind;
constexpr MOD_tdst_VarLayout Int(u32 at, const char* name) { return {at, K::Int, K::Int, {}, name}; }
constexpr MOD_tdst_VarLayout Float(u32 at, const char* name) { return {at, K::Float, K::Float, {}, name}; }
constexpr MOD_tdst_VarLayout Obj(u32 at, const char* name) { return {at, K::Object, K::Object, {}, name}; }

// Has to equal the number of rows written out below: a smaller value lets the copy rows overwrite
// the last of them, a larger one leaves an empty row in between.
constexpr i32 kNbFixedRows = 28;
constexpr std::array<MOD_tdst_VarLayout, kNbFixedRows + IOSPRAY_C_MaxCopies> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbFixedRows + IOSPRAY_C_MaxCopies> rows{{
      Int(0, "mi_Launching"),
      Int(4, "mi_Next"),
      {8, K::Array2, K::Float, {IOSPRAY_C_MaxCopies, 2, 0}, "af_Speed"},
      {416, K::Array1, K::Vector, {IOSPRAY_C_MaxCopies, 0, 0}, "av_Direction"},
      Float(1020, "mf_LaunchTime"),
      Int(1024, "mi_Flying"),
      Int(1028, "mi_Cycles"),
      Int(1032, "mi_CycleLimit"),
      {1036, K::Array1, K::Vector, {IOSPRAY_C_MaxCopies, 0, 0}, "av_Start"},
      Int(1640, "mi_CyclesMax"),
      Int(1644, "mi_Count"),
      Int(1648, "mi_SoundEnd"),
      Int(1652, "mi_SoundLaunch"),
      Float(1656, "mf_WaitMin"),
      Float(1660, "mf_FlightTime"),
      Float(1664, "mf_SpeedMin"),
      Float(1668, "mf_SpeedMax"),
      Obj(1672, "mo_Template"),
      Float(1676, "mf_WaitMax"),
      Float(1680, "mf_PitchMax"),
      Float(1684, "mf_YawMin"),
      Float(1688, "mf_WidthMin"),
      Float(1692, "mf_WidthMax"),
      Int(1696, "mi_CyclesMin"),
      Float(1904, "mf_YawMax"),
      Float(1908, "mf_PitchMin"),
      Float(1912, "mf_Gravity"),
      Int(1916, "mi_Endless"),
  }};
  // The copy table, one row per element, after the fixed rows.
  for (i32 i = 0; i < IOSPRAY_C_MaxCopies; ++i)
    rows[static_cast<size_t>(kNbFixedRows + i)] = Obj(1704 + 4 * static_cast<u32>(i), kCopyNames.s[i]);
  return rows;
}
constexpr auto kLayoutRows = MakeLayout();

template <class T>
void ClampRange(T& low, T& high) {
  // The low end is settled first, then the high end is raised to it: (-3, -5) becomes (0, 0) and
  // (4, 2) becomes (4, 4).
  if (low < 0) low = 0;
  if (high < low) high = low;
}

// The copies the spray's arrays hold: its count, never above their size.
i32 CopiesHeld(const IOSPRAY_tdst_Vars* v) {
  // The variable can be above 50 until CreateCopies lowers it; a negative one makes the loops over
  // the copies run zero times.
  return v->mi_Count < IOSPRAY_C_MaxCopies ? v->mi_Count : IOSPRAY_C_MaxCopies;
}

bool Finite(const MATH_tdst_Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A turn by an angle from data: one that is not finite would leave no
// orientation at all, so the copy keeps its own.
void TurnLocal(OBJ_tdst_GameObject* copy, void (*turn)(OBJ_tdst_GameObject*, float), float angle) {
  if (std::isfinite(angle)) turn(copy, angle);
}

void PlayOn(OBJ_tdst_GameObject* spray, i32 sound) {
  if (sound) AI_EvalFunc_SNDPlay_C(spray, 2, static_cast<u32>(sound));
}

}  // namespace

const MOD_tdst_Model IOSPRAY_gst_Model = {"IO_BallisticSpray", kLayoutRows.data(),
                                         static_cast<i32>(kLayoutRows.size())};

// ---------------------------------------------------------------------------
// Table routines

int IO_BallisticSpray_fn_Init() {
  OBJ_tdst_GameObject* spray = AI_gpst_CurrentGameObject;
  IOSPRAY_tdst_Vars* v = IO_BallisticSpray_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  v->mi_Cycles = 0;
  v->mi_Next = 0;
  ClampRange(v->mf_WidthMin, v->mf_WidthMax);
  ClampRange(v->mi_CyclesMin, v->mi_CyclesMax);
  ClampRange(v->mf_WaitMin, v->mf_WaitMax);
  ClampRange(v->mf_SpeedMin, v->mf_SpeedMax);
  ClampRange(v->mf_YawMin, v->mf_YawMax);
  ClampRange(v->mf_PitchMin, v->mf_PitchMax);
  // An endless spray gets -1, which Run does not compare because it tests mi_Endless first.
  v->mi_CycleLimit = v->mi_Endless ? -1 : AI_EvalFunc_MATHRandInt_C(v->mi_CyclesMin, v->mi_CyclesMax);
  v->mi_Launching = 1;
  v->mi_Flying = 1;
  if (v->mi_Count < 1) AIC_ReportError("IO_BallisticSpray : no copy to throw", spray);
  AI_EvalFunc_AIReflexAdd_C(spray, spray, IOSPRAY_C_RemovedEvent, MOD_FunctionOfKey<IOSPRAY_C_OnRemoveKey>());
  AI_EvalFunc_AITrackChange_C(IOSPRAY_C_Track, MOD_FunctionOfKey<IOSPRAY_C_CreateCopiesKey>());
  return MOD_C_Done;
}

int IO_BallisticSpray_fn_CreateCopies() {
  OBJ_tdst_GameObject* spray = AI_gpst_CurrentGameObject;
  IOSPRAY_tdst_Vars* v = IO_BallisticSpray_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (v->mi_Count > IOSPRAY_C_MaxCopies) {
    AIC_ReportError("IO_BallisticSpray : too many copies, 50 at most", spray);
    v->mi_Count = IOSPRAY_C_MaxCopies;
  }
  // Emptied first, so an entry whose duplication fails stays empty and the later loops skip it.
  for (MOD_tdst_ObjRef& r : v->ao_Copies.at) r.ul_Word = 0;
  OBJ_tdst_GameObject* source = v->mo_Template.Get();
  if (source) {
    MATH_tdst_Vector sight;
    AI_EvalFunc_OBJGetSight_C(spray, &sight);
    AI_EvalFunc_OBJSetSight_C(source, &sight);
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJGetPosition_C(source, &at);
    for (i32 i = 0; i < v->mi_Count; ++i) {
      OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(source, &at, source);
      if (!copy) continue;
      AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
      v->ao_Copies[i].Set(copy);
    }
  }
  return MOD_SwitchTrack(IOSPRAY_C_Track, MOD_FunctionOfKey<IOSPRAY_C_RunKey>());
}

int IO_BallisticSpray_fn_Run() {
  OBJ_tdst_GameObject* spray = AI_gpst_CurrentGameObject;
  IOSPRAY_tdst_Vars* v = IO_BallisticSpray_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The mark set before the pause tells that the wait is over: the same copies are launched again
  // from index 0.
  if (AI_gpi_CurrentNodeSlot && *AI_gpi_CurrentNodeSlot == IOSPRAY_C_PauseSlot) {
    v->mi_Launching = 1;
    v->mi_Next = 0;
  }
  if (v->mi_Launching) {
    IO_BallisticSpray_LaunchBatch(spray);
    return MOD_C_Done;
  }
  // A limit of 3 ends after the third throw, since the count goes up before it is compared. An
  // endless spray does not count its throws at all.
  if (!v->mi_Flying) {
    // A limit of 0 or below ends after the first throw.
    if (!v->mi_Endless && ++v->mi_Cycles >= v->mi_CycleLimit) {
      AI_EvalFunc_AITrackCurEnd_C();
      return MOD_C_Done;
    }
    const float pause = AI_EvalFunc_MATHRandFloat_C(v->mf_WaitMin, v->mf_WaitMax);
    // Set before waiting, and returned with MOD_C_Keep, unlike the other exits, so that the next
    // call can recognise the pause.
    if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = IOSPRAY_C_PauseSlot;
    AI_EvalFunc_TIMEWait_C(pause);
    return MOD_C_Keep;
  }
  if (v->mf_LaunchTime + v->mf_FlightTime > AI_EvalFunc_TIMEGet_C()) {
    IO_BallisticSpray_Fly(spray);
  } else {
    v->mi_Flying = 0;
    PlayOn(spray, v->mi_SoundEnd);
  }
  return MOD_C_Done;
}

int IO_BallisticSpray_fn_OnRemove() {
  IOSPRAY_tdst_Vars* v = IO_BallisticSpray_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 n = CopiesHeld(v);
  for (i32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* copy = v->ao_Copies[i].Get();
    if (!copy) continue;
    // Cleared before the destroy call so that a further run passes over this entry. When a destroy
    // answers anything but done, the routine returns early and the remaining copies are left for
    // such a run.
    v->ao_Copies[i].ul_Word = 0;
    const u32 result = AI_EvalFunc_OBJDestroy_C(copy);
    if (result != static_cast<u32>(MOD_C_Done)) return static_cast<int>(result);
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_BallisticSpray_LaunchBatch(OBJ_tdst_GameObject* spray) {
  MOD_LogCall("IO_BallisticSpray_LaunchBatch %u", plat::PtrToWord(spray));
  MOD_ProcFrame frame(spray);
  IOSPRAY_tdst_Vars* v = IO_BallisticSpray_Vars(frame.Instance());
  if (!v) return;
  i32 batch = kBatch;
  // The comparison is strict: 12 copies go as 5, 5 and 2, while 10 go as 5, 5 and a third call
  // that places none. That last call starts the clock, so earlier batches wait at their start and
  // all copies share one launch time.
  if (v->mi_Count < v->mi_Next + kBatch) {
    batch = v->mi_Count - v->mi_Next;
    v->mi_Launching = 0;
    v->mf_LaunchTime = AI_EvalFunc_TIMEGet_C();
    v->mi_Flying = 1;
    PlayOn(spray, v->mi_SoundLaunch);
  }

  // The row along the spray's X axis, centred on it. A single copy has no
  // spacing: it sits at the centre.
  const float width = AI_EvalFunc_MATHRandFloat_C(v->mf_WidthMin, v->mf_WidthMax);
  // With 5 copies and a width of 4 the step is 1 and the row runs from -2 to 2. The test also
  // avoids a division by zero for one copy.
  const bool row = v->mi_Count > 1;
  const float step = row ? width / static_cast<float>(v->mi_Count - 1) : 0.0f;
  const MATH_tdst_Vector localX{1.0f, 0.0f, 0.0f};
  MATH_tdst_Vector x;
  AI_EvalFunc_MATHLocalToGlobal_C(spray, &localX, &x);
  MATH_tdst_Vector centre;
  AI_EvalFunc_OBJGetPosition_C(spray, &centre);
  const float half = row ? width / 2.0f : 0.0f;
  const MATH_tdst_Vector first{centre.x - x.x * half, centre.y - x.y * half, centre.z - x.z * half};

  // The spray's own pitch, positive when it looks up.
  MATH_tdst_Vector sight, banking;
  AI_EvalFunc_OBJGetSight_C(spray, &sight);
  AI_EvalFunc_OBJGetBanking_C(spray, &banking);
  const MATH_tdst_Vector flat{sight.x, sight.y, 0.0f};
  const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
  MATH_tdst_Vector axis;
  // The cross product gives the axis to the spray's right: a sight of (0, 1, 0) with this up
  // vector gives (1, 0, 0), about which an upward turn is positive.
  AI_EvalFunc_MATHVecCross_C(&flat, &up, &axis);
  const float p = AI_EvalFunc_MATHVecAngleSigned_C(&flat, &sight, &axis);

  for (i32 k = 0; k < batch; ++k) {
    const i32 i = v->mi_Next + k;
    if (i < 0 || i >= IOSPRAY_C_MaxCopies) break;
    OBJ_tdst_GameObject* copy = v->ao_Copies[i].Get();
    if (!copy) continue;
    // A throw starts from the spray's orientation, so the random turns below do not add up over
    // the cycles.
    AI_EvalFunc_OBJSetSightAndBanking_C(copy, &sight, &banking);
    // Uses the index over all copies, not k, so that a later batch continues the row.
    const float along = static_cast<float>(i) * step;
    const MATH_tdst_Vector at{first.x + x.x * along, first.y + x.y * along, first.z + x.z * along};
    if (Finite(at)) AI_EvalFunc_OBJSetPosition_C(copy, &at);
    v->av_Start[i] = at;
    TurnLocal(copy, AI_EvalFunc_OBJRotateLocalZ_C, AI_EvalFunc_MATHRandFloat_C(v->mf_YawMin, v->mf_YawMax) * kDegrees);
    MATH_tdst_Vector direction;
    // Read between the yaw and the pitch turn: the heading needs the first only, as the pitch goes
    // into the two speeds.
    AI_EvalFunc_OBJGetSight_C(copy, &direction);
    AI_EvalFunc_MATHVecNormalizeXY_C(&direction);
    v->av_Direction[i] = direction;
    const float r = AI_EvalFunc_MATHRandFloat_C(v->mf_PitchMin, v->mf_PitchMax) * kDegrees;
    TurnLocal(copy, AI_EvalFunc_OBJRotateLocalX_C, r);
    const float s = AI_EvalFunc_MATHRandFloat_C(v->mf_SpeedMin, v->mf_SpeedMax);
    // Both angles are in radians. A spray looking up 30 degrees, a pitch of 15 and a speed of 10
    // give 7.07 forward and 7.07 upward.
    v->af_Speed(0, i) = std::cos(r + p) * s;
    v->af_Speed(1, i) = std::sin(r + p) * s;
  }
  v->mi_Next += batch;
}

void IO_BallisticSpray_Fly(OBJ_tdst_GameObject* spray) {
  MOD_ProcFrame frame(spray);
  IOSPRAY_tdst_Vars* v = IO_BallisticSpray_Vars(frame.Instance());
  if (!v) return;
  const float t = AI_EvalFunc_TIMEGet_C() - v->mf_LaunchTime;
  // Positions are computed afresh from the launch, so no error builds up between turns. After 2 s
  // at factor 1 the drop is 19.62.
  const float drop = t * t * (v->mf_Gravity * kGravity) / 2.0f;
  const i32 n = CopiesHeld(v);
  for (i32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* copy = v->ao_Copies[i].Get();
    if (!copy) continue;
    const MATH_tdst_Vector& start = v->av_Start[i];
    const MATH_tdst_Vector& direction = v->av_Direction[i];
    const float ahead = t * v->af_Speed(0, i);
    const MATH_tdst_Vector to{start.x + direction.x * ahead, start.y + direction.y * ahead,
                              start.z + direction.z * ahead + (t * v->af_Speed(1, i) - drop)};
    if (!Finite(to)) continue;
    MATH_tdst_Vector from;
    AI_EvalFunc_OBJGetPosition_C(copy, &from);
    AI_EvalFunc_OBJSetPosition_C(copy, &to);
    const MATH_tdst_Vector moved{to.x - from.x, to.y - from.y, to.z - from.z};
    // The copy looks along its path. One that did not move keeps its sight, as a zero vector has
    // no direction.
    if (moved.x != 0.0f || moved.y != 0.0f || moved.z != 0.0f) AI_EvalFunc_OBJSetSight_C(copy, &moved);
  }
}
