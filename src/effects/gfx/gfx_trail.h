// Effect type 12, the ribbon trail: a ring of cross-sections laid down one
// per frame in a frame of axes that the script moves, joined edge by edge
// into strips; older points keep moving on their own and fade out.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

// One point of the cross-section's shape.
struct GFX_tdst_TrailSource {
  MATH_tdst_Vector st_Offset;        // 12200
  MATH_tdst_Vector st_Speed;         // 12201
  MATH_tdst_Vector st_OffsetJitter;  // 12207
  MATH_tdst_Vector st_SpeedJitter;   // 12208
  float f_Floor;                     // 12003: lowest z of its points
  u32 ul_Color;                      // 12109
  i32 l_Reserved;                    // 12110
};

// A strip between two sources.
struct GFX_tdst_TrailEdge {
  u16 uw_A;         // 12106
  u16 uw_B;         // 12107
  u16 uw_Reserved;  // 12108
  float f_V0;       // 12001: second texture coordinate at end A
  float f_V1;       // 12002: at end B
};

struct GFX_tdst_TrailPoint {
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_Speed;
  MATH_tdst_Vector st_Normal;
  u32 ul_Color;
  float f_Floor;
};

struct GFX_tdst_Trail {
  float f_Gravity;             // 12000
  MATH_tdst_Vector st_Damping;  // 12202
  i32 b_Ready;                 // the arrays exist
  float f_MinStep;             // 12004
  i32 l_NbRows;                // 12111: cross-sections per texture repeat
  i32 l_NbSources;             // 12100
  GFX_tdst_TrailSource* dst_Sources;
  i32 l_NbEdges;  // 12101
  GFX_tdst_TrailEdge* dst_Edges;
  i32 l_NbSections;  // 12102
  i32 l_Head;        // ring index of the newest cross-section
  i32* dl_Sections;  // 0: no cross-section there; in a draw, 2 x point base + 1
  GFX_tdst_TrailPoint* dst_Points;  // sections x sources, cross-section by cross-section
  i32 l_NbTriangles, l_NbPoints, l_NbUVs;  // of the last draw
  MATH_tdst_Vector st_AxisX, st_AxisY, st_AxisZ;  // 12203 - 12205
  MATH_tdst_Vector st_Origin;                     // 12206
  i32 l_CurSource;  // 12104
  i32 l_CurEdge;    // 12105
  i32 b_Reuse;      // the last cross-section was too close: overwritten next
};

// Its parameter entries: floats 12000-12019 (12000-12015 by the setter),
// integers 12100-12119 (12100-12114 by the setter), vectors 12200-12219 (by
// the setter); the rest ignored.
struct GFX_tdst_ParamEntry;
extern const GFX_tdst_ParamEntry GFX_gast_TrailFloats[20];
extern const GFX_tdst_ParamEntry GFX_gast_TrailInts[20];
extern const GFX_tdst_ParamEntry GFX_gast_TrailVectors[20];
