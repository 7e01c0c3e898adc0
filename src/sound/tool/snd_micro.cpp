/*
 * Keeps the linked list of microphones and turns a sound's public parameters into the pitch,
 * volume and direction that a voice applies. SND_fn_vBestConvertionForSndParToPrivSndPar picks a
 * mode to suit the resource and hands over to SND_fn_vSndParToPrivSndPar, which places the sound
 * against the head of the list. SND_fn_rGetNormeSxd uses the same distance and audibility helpers
 * but searches the whole list for the loudest result. Surround directions come from a table of
 * tangents built on first use.
 */
#include "sound/tool/snd_micro.h"

#include <cmath>
#include <cstring>

#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_toolres.h"

namespace {

struct MicroList {
  SND_tdst_ToolMicro* p_First;
  SND_tdst_ToolMicro* p_Last;
  i32 l_Count;
};

MicroList g_stMicros = {nullptr, nullptr, 0};
i32 g_lMicroTotal = 0;
bool g_bNoMicroReported = false;

struct ArcTanRow {
  float f_Fraction;  // degrees / 360, 4 decimals
  float f_Tan;
};

const ArcTanRow* ArcTanTable() {
  static ArcTanRow rows[91];
  static bool built = false;
  if (!built) {
    for (int deg = 0; deg <= 90; ++deg) {
      // One degree is 1 / 360 = 0.00277..., stored as 0.0028; 45 degrees is stored as 0.125.
      rows[deg].f_Fraction = static_cast<float>(std::nearbyint(deg / 360.0 * 10000.0) / 10000.0);
      // The tangent has no finite value at 90 degrees, so a huge number closes the table and keeps
      // the column rising for the search.
      rows[deg].f_Tan = deg == 90 ? 1e30f : static_cast<float>(std::tan(deg * 3.14159265358979323846 / 180.0));
    }
    built = true;
  }
  return rows;
}

float ToFloat(SndReal r) { return static_cast<float>(r) / 65536.0f; }

// Reads two entries at most, whatever l_MicroCount says; a zero or negative count names no
// microphone. An entry for m that is not audible does not end the search.
bool NamesAudible(const SND_tdst_SndPar* p, const SND_tdst_ToolMicro* m) {
  const i32 n = p->l_MicroCount < 2 ? p->l_MicroCount : 2;
  for (i32 i = 0; i < n; ++i)
    if (p->ast_Micro[i].p_Micro == m && p->ast_Micro[i].b_Audible) return true;
  return false;
}

SND_tdst_Vector Diff(const SND_tdst_Vector& a, const SND_tdst_Vector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

SndReal DistanceVolume(const SND_tdst_SndPar* p, const SND_tdst_ToolMicro* m) {
  SND_tdst_Vector d = Diff(p->st_Position, m->st_Position);
  const SndReal distance = SND_fn_rPseudoNormeVectorSnd(&d);
  return (p->ul_Flags & SND_C_ParRollOff) ? SND_fn_rDistanceToVolumeEx(distance, &p->st_RollOff)
                                           : SND_fn_rDistanceToVolume(distance);
}

// The angle and the pan bytes share a union, so l_Mode must be set before this call: pan bytes
// written in mode 2 would change the angle.
void SetCentred(SND_tdst_PrivSndPar* q) {
  if (q->l_Mode == 2) {
    q->l_Angle = 0;
  } else {
    q->st_Pan.uc_Pan = 64;
    q->st_Pan.uc_Dolby = 0;
  }
}

}  // namespace

u8 SND_fn_bInitToolMicros() {
  g_stMicros = {nullptr, nullptr, 0};
  g_lMicroTotal = 0;
  // The missing microphone is reported for the first positioned sound of
  // each start of the microphone list.
  g_bNoMicroReported = false;
  return 1;
}

SND_tdst_ToolMicro* SND_fn_pstCreateToolMicro(const SND_tdst_MicroRecord* record) {
  auto* m = static_cast<SND_tdst_ToolMicro*>(SND_fn_pvMallocSnd(sizeof(SND_tdst_ToolMicro)));
  if (!m) return nullptr;
  std::memset(m, 0, sizeof *m);
  // Stays 1 when no record is given; sounds are then left centred, without distance or doppler,
  // until SND_fn_vUpdateToolMicro clears it.
  m->b_Undefined = 1;
  if (record) SND_fn_vUpdateToolMicro(m, record);
  // Appending keeps the oldest microphone at the head, and the head is the one that places sounds.
  m->p_Previous = g_stMicros.p_Last;
  m->p_List = &g_stMicros;
  if (g_stMicros.p_Last) g_stMicros.p_Last->p_Next = m;
  else g_stMicros.p_First = m;
  g_stMicros.p_Last = m;
  ++g_stMicros.l_Count;
  ++g_lMicroTotal;
  return m;
}

void SND_fn_vUpdateToolMicro(SND_tdst_ToolMicro* m, const SND_tdst_MicroRecord* r) {
  if (!m || !r) return;
  m->st_Position = r->st_Position;
  m->st_Speed = r->st_Speed;
  m->st_Third = r->st_Up;
  m->st_Fourth = r->st_Front;
  m->b_Undefined = 0;
}

void SND_fn_vDeleteToolMicro(SND_tdst_ToolMicro* m) {
  if (!m || m->p_List != &g_stMicros) return;
  if (m->p_Previous) m->p_Previous->p_Next = m->p_Next;
  else g_stMicros.p_First = m->p_Next;
  if (m->p_Next) m->p_Next->p_Previous = m->p_Previous;
  else g_stMicros.p_Last = m->p_Previous;
  --g_stMicros.l_Count;
  --g_lMicroTotal;
  SND_fn_vFreeSnd(m);
}

i32 SND_fn_lGetToolMicroTotal() { return g_lMicroTotal; }
SND_tdst_ToolMicro* SND_fn_pstFirstToolMicro() { return g_stMicros.p_First; }

// Halves the range of rows until the middle repeats, which leaves the last row whose tangent is
// below |x|. For x = 1.5 the search visits rows 45, 67, 56, 61, 58, 57 and 56 again, and answers
// 56 / 360 = 0.1556.
float SND_fn_fArcTanFraction(float x) {
  const ArcTanRow* rows = ArcTanTable();
  const float ax = std::fabs(x);
  int row;
  if (ax <= rows[0].f_Tan) {
    row = 0;
  } else if (ax >= rows[90].f_Tan) {
    row = 90;
  } else {
    int low = 0, high = 90, previous = -1, middle = 0;
    for (;;) {
      middle = (low + high) / 2;
      if (middle == previous) break;
      previous = middle;
      if (ax > rows[middle].f_Tan) low = middle;
      else high = middle;
    }
    row = middle;
    // Below the tangent of one degree the search ends on row 0. Row 1 is used instead, so that a
    // small nonzero x keeps a sign that SND_fn_fSurroundAngle can tell from zero.
    if (row == 0 && ax != 0.0f) row = 1;
  }
  return x < 0 ? -rows[row].f_Fraction : rows[row].f_Fraction;
}

// d and e are the offset measured along st_Third and st_Fourth. The arctangent covers only half a
// turn, so the sign of e picks the quadrant. With d = -1 and e = 1.5 the ratio is -1.5, the table
// gives -0.1556, and adding 0.5 gives 0.3444 of a turn, about 124 degrees.
float SND_fn_fSurroundAngle(const SND_tdst_Vector* position, const SND_tdst_ToolMicro* m) {
  const float rx = ToFloat(position->x - m->st_Position.x);
  const float ry = ToFloat(position->y - m->st_Position.y);
  const float rz = ToFloat(position->z - m->st_Position.z);
  const float d = rx * ToFloat(m->st_Third.x) + ry * ToFloat(m->st_Third.y) + rz * ToFloat(m->st_Third.z);
  const float e = rx * ToFloat(m->st_Fourth.x) + ry * ToFloat(m->st_Fourth.y) + rz * ToFloat(m->st_Fourth.z);
  // Both axis cases are answered here, before the division, because d = 0 would give no usable
  // ratio.
  if (d == 0.0f) return e > 0 ? 0.25f : (e < 0 ? 0.75f : 0.0f);
  if (e == 0.0f) return d > 0 ? 0.0f : 0.5f;
  const float a = SND_fn_fArcTanFraction(e / d);
  if (a < 0) return e <= 0 ? a + 1.0f : a + 0.5f;
  if (a > 0) return e >= 0 ? a : a + 0.5f;
  return e <= 0 ? 0.0f : 0.5f;
}

extern "C" {

void SND_fn_vSndParToPrivSndPar(const SND_tdst_SndPar* p, SND_tdst_PrivSndPar* q, i32 mode) {
  if (!p || !q) return;
  // A mode outside 0 to 2 keeps the l_Mode already in q, so the caller must have set it in that
  // case.
  if (mode >= 0 && mode <= 2) q->l_Mode = mode;
  if (p->ul_Flags & SND_C_ParNotPositioned) {
    q->r_Volume = p->r_Volume;
    q->r_Pitch = p->r_Pitch;
    if (q->l_Mode == 2) {
      q->l_Angle = 0;
    } else {
      q->st_Pan.uc_Pan = p->uc_Pan;
      if (q->l_Mode == 1) q->st_Pan.uc_Dolby = 0;
    }
    return;
  }
  const SND_tdst_ToolMicro* m = g_stMicros.p_First;
  if (!m) {
    if (!g_bNoMicroReported) {
      g_bNoMicroReported = true;
      SND_fn_vDisplayError(8, "You should define a microphone to play a 3D Sound");
    }
    // With no microphone the sound's own pitch and volume are dropped: it gets factor 1 and 0 dB,
    // centred.
    q->r_Pitch = SND_C_One;
    q->r_Volume = 0;
    SetCentred(q);
    return;
  }
  // Only the first microphone places the sound.
  SetCentred(q);
  // These neutral values remain when the microphone is undefined or not named audible, so the
  // sound then keeps its own volume and pitch.
  SndReal attenuation = 0;
  SndReal doppler = SND_C_One;
  if (!m->b_Undefined && NamesAudible(p, m)) {
    attenuation = DistanceVolume(p, m);
    if (q->l_Mode == 2) {
      q->l_Angle = static_cast<i32>(SND_fn_fSurroundAngle(&p->st_Position, m) * 360.0f);
    } else {
      q->st_Pan.uc_Pan = SND_fn_ucPositionToPan(&p->st_Position, &m->st_Position, &m->st_Third, &m->st_Fourth);
      if (q->l_Mode == 1) q->st_Pan.uc_Dolby = SND_fn_ucPositionToDolby(&p->st_Position, &m->st_Position, &m->st_Third);
    }
    if (!(p->ul_Flags & SND_C_ParNoDoppler))
      doppler = SND_fn_rDopplerPitch(&p->st_Position, &p->st_Speed, &m->st_Position, &m->st_Speed);
  }
  q->r_Pitch = SND_fn_rMulRealRealSnd(doppler, p->r_Pitch);
  // The sum is made in 64 bits so that it cannot wrap before it is clamped. An attenuation of -60
  // dB on a volume of -50 dB gives -110, which is raised to SND_C_MinVolume.
  const i64 volume = i64{attenuation} + p->r_Volume;
  q->r_Volume = volume < SND_C_MinVolume ? SND_C_MinVolume : static_cast<SndReal>(volume > 0x7FFFFFFF ? 0x7FFFFFFF : volume);
}

void SND_fn_vBestConvertionForSndParToPrivSndPar(const SND_tdst_SndPar* p, SND_tdst_PrivSndPar* q, i32 mode,
                                                 const SND_tdst_ToolRes* r) {
  if (!p || !q) return;
  u32 channels = 0;
  if (r && r->l_Kind == SND_C_ResSample) {
    channels = r->uw_Channels;
  } else if (r && r->l_Kind == SND_C_ResMultiTrack) {
    const u32 n = r->ul_TrackCount < SND_C_MaxTracks ? r->ul_TrackCount : SND_C_MaxTracks;
    for (u32 i = 0; i < n; ++i)
      if (r->ast_Track[i].uw_Channels > channels) channels = r->ast_Track[i].uw_Channels;
  }
  i32 m = mode;
  // A sample with several channels falls back to plain pan. So does an unpositioned sound in
  // surround mode, whose uc_Pan would otherwise be lost to an angle of 0.
  if (r && r->l_Kind == SND_C_ResSample && channels > 1) m = 0;
  else if (mode == 2 && (p->ul_Flags & SND_C_ParNotPositioned)) m = 0;
  SND_fn_vSndParToPrivSndPar(p, q, m);
  // A multichannel resource stays centred unless it asks to be panned (the
  // angle of surround mode is left alone).
  if (r && channels >= 2 && !r->b_Pan && q->l_Mode != 2) q->st_Pan.uc_Pan = 64;
}

// Leaves out the sound's own r_Volume: the result is distance volume alone. An unpositioned sound
// answers 0 dB, and one that no defined microphone hears answers SND_C_MinVolume.
SndReal SND_fn_rGetNormeSxd(const SND_tdst_SndPar* p) {
  if (!p || (p->ul_Flags & SND_C_ParNotPositioned)) return 0;
  if (!g_stMicros.p_First) return SND_C_MinVolume;
  SndReal best = SND_C_MinVolume;
  for (const SND_tdst_ToolMicro* m = g_stMicros.p_First; m; m = m->p_Next) {
    SndReal v = SND_C_MinVolume;
    if (!m->b_Undefined && NamesAudible(p, m)) v = DistanceVolume(p, m);
    if (v > best) best = v;
  }
  return best;
}

}  // extern "C"
