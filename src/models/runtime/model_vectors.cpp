/*
 * Builds each length helper on one guarded scaling, and presets the result of the position and
 * sight reads so that a null object simply leaves it in place.
 */
#include "models/runtime/model_vectors.h"

#include "ai/library/ai_obj.h"

namespace modvec {

V WithLength(const V& a, float length) {
  const float n = Length(a);
  // Negated so that a NaN length also leaves here.
  if (!(n > 0.0f)) return a;
  return Scale(a, length / n);
}

V Shortened(const V& a, float length) { return Length(a) > length ? WithLength(a, length) : a; }

V Normalised(const V& a) { return WithLength(a, 1.0f); }

V Finite(const V& a) { return IsFinite(a) ? a : V{0.0f, 0.0f, 0.0f}; }

V Position(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

V SightOf(OBJ_tdst_GameObject* o, const V& otherwise) {
  V s = otherwise;
  if (o) AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}

}  // namespace modvec
