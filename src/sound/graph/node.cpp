/*
 * Holds the format and pause rules that nodes inherit, the connection rules for nodes with one
 * input, and the teardown of nodes built in engine memory.
 */
#include "sound/graph/node.h"

#include <cstring>

bool TNode::IsValidFormat(const TFormat* format) {
  return format && format->ul_Encoding != 0 && format->uw_Bits == 16 &&
         (format->uw_Channels == 1 || format->uw_Channels == 2);
}

bool TNode::SetFormat(const TFormat* format) {
  if (!IsValidFormat(format)) return false;
  m_stFormat = *format;
  return true;
}

i32 TNode::Pause() {
  i32 previous = m_lState;
  // An ended node stays ended, so a later Resume cannot restart it.
  if (m_lState == NODE_RUNNING) m_lState = NODE_PAUSED;
  return previous;
}

void TNode::Resume() {
  if (m_lState == NODE_PAUSED) m_lState = NODE_RUNNING;
}

i32 TSingleInputNode::Connect(TNode* input) {
  if (!input || m_pInput || !AcceptsInputFormat(&input->m_stFormat)) return -1;
  m_pInput = input;
  m_lInputCount = 1;
  OnConnected();
  return 0;
}

bool TSingleInputNode::Disconnect(i32 id) {
  if (id != 0 || !m_pInput) return false;
  m_pInput = nullptr;
  m_lInputCount = 0;
  return true;
}

bool TSingleInputNode::Reconnect(TNode* input, i32 oldId) {
  TNode* previous = m_pInput;
  // Connect refuses while an input is set, so the old one has to go first. A wrong id leaves it in
  // place and the call fails; a refused new input brings it back, running OnConnected again.
  Disconnect(oldId);
  if (Connect(input) >= 0) return true;
  if (previous && !m_pInput) Connect(previous);
  return false;
}

void TNode_Destroy(TNode** node) {
  if (!node || !*node) return;
  TNode* n = *node;
  n->~TNode();
  SND_fn_vFreeSnd(n);
  *node = nullptr;
}

u32 SND_fn_ulOwnerResourceId(const void* owner) {
  if (!owner) return 0;
  u32 id;
  std::memcpy(&id, owner, 4);
  return id;
}
