/*
 * Measures how much of each requested source is visible and draws it with that value. Request
 * enters a source for the frame; Update then polls its queries, draws it and ends the frame. Two
 * maps hold the sets of the current and the previous frame, so a source requested again keeps its
 * queries and last result, while one that was not is dropped. The same set can stand in both maps,
 * so each deletion path takes care to free it once.
 */
#include "gfx/pcrender/pc_occlusion_mgr.h"

#include <vector>

#include "frontend/settings/settings.h"
#include "gfx/pcrender/pc_render_state.h"

gpu::Device* PCOcclusionMgr_gpDevice = nullptr;

namespace {

void ZFunc(u32 cmp) {
  if (PCOcclusionMgr_gpDevice) PCOcclusionMgr_gpDevice->SetRenderState(gpu::kRsZFunc, cmp);
}

void DrawSource(PCOcclusionSource* s, float visibility) {
  if (s && s->pfn_Draw) s->pfn_Draw(s, visibility);
}

}  // namespace

// ---------------------------------------------------------------- one source

PCOcclusionQuery::PCOcclusionQuery(PCOcclusionSource* source) : m_pSource(source) {
  gpu::Device* d = PCOcclusionMgr_gpDevice;
  if (!d) return;
  bool ok = true;
  for (u32 i = 0; i < 3 && ok; ++i) {
    ok = !gpu::Failed(d->CreateQuery(gpu::kQueryOcclusion, &m_apTotal[i])) &&
         !gpu::Failed(d->CreateQuery(gpu::kQueryOcclusion, &m_apVisible[i]));
  }
  if (ok) return;
  // A set whose queries cannot all be made issues and reads nothing; its
  // visibility stays 0.
  for (u32 i = 0; i < 3; ++i) {
    if (m_apTotal[i]) m_apTotal[i]->Release();
    if (m_apVisible[i]) m_apVisible[i]->Release();
    // Clearing every pointer lets Issue and Poll test only the first one to recognise an unusable
    // set.
    m_apTotal[i] = m_apVisible[i] = nullptr;
  }
}

PCOcclusionQuery::~PCOcclusionQuery() {
  for (u32 i = 0; i < 3; ++i) {
    if (m_apTotal[i]) m_apTotal[i]->Release();
    if (m_apVisible[i]) m_apVisible[i]->Release();
  }
}

// Draws the probe twice: with the depth test always passing for the total, then with the normal
// test for the visible part.
void PCOcclusionQuery::Issue() {
  if (!m_apTotal[0]) return;
  PCOcclusionSource* s = m_pSource;
  s->f_DrawSize = s->f_ProbeSize * 0.5f;
  PCRenderState::Get().SetC19(-s->f_DepthOffset);
  ZFunc(gpu::kCmpAlways);
  m_apTotal[m_Write]->Issue(gpu::kIssueBegin);
  DrawSource(s, 0.0f);
  m_apTotal[m_Write]->Issue(gpu::kIssueEnd);
  ZFunc(gpu::kCmpLessEqual);
  m_apVisible[m_Write]->Issue(gpu::kIssueBegin);
  DrawSource(s, 0.0f);
  m_apVisible[m_Write]->Issue(gpu::kIssueEnd);
  // The size is switched back from probe to display for the drawing Update does after the poll.
  s->f_DrawSize = s->f_DisplaySize * 0.5f;
  m_Write = (m_Write + 1) % 3;
  ++m_Pending;
}

void PCOcclusionQuery::Poll() {
  if (!m_apTotal[0]) return;
  // Three pending pairs fill the ring; issuing another would reuse a pair not yet read.
  if (m_Pending < 3) Issue();
  u32 total = 0, visible = 0;
  // A result not ready leaves the visibility and read position alone, so the same pair is tried
  // again at the next poll.
  if (m_apTotal[m_Read]->GetData(&total, 4, 0) != gpu::kOk) return;
  if (m_apVisible[m_Read]->GetData(&visible, 4, 0) != gpu::kOk) return;
  // 100 visible pixels of 400 give 0.25; a probe that covered no pixels counts as hidden.
  m_fVisibility = total ? static_cast<float>(visible) / static_cast<float>(total) : 0.0f;
  --m_Pending;
  m_Read = (m_Read + 1) % 3;
}

// ---------------------------------------------------------------- manager

PCOcclusionMgr& PCOcclusionMgr::Get() {
  static PCOcclusionMgr s;
  return s;
}

PCOcclusionMgr::~PCOcclusionMgr() { ReleaseDeviceObjects(); }

bool PCOcclusionMgr::Active() {
  const GameSettingsMgr& settings = GSM_Get();
  return settings.GetVideoOption(6) && (settings.GetCaps() & GSM_kCapsOcclusionQueries);
}

void PCOcclusionMgr::Init(gpu::Device* device) {
  m_pDevice = device;
  PCOcclusionMgr_gpDevice = device;
}

PCOcclusionQuery* PCOcclusionMgr::Request(PCOcclusionSource* source) {
  if (!source) return nullptr;
  // A second request in the same frame finds the set it entered.
  auto cur = m_pCurrent->find(source);
  if (cur != m_pCurrent->end()) return cur->second;
  auto prev = m_pPrevious->find(source);
  // A set taken over from the previous frame is shared by both maps until EndFrame clears one.
  PCOcclusionQuery* q = prev != m_pPrevious->end() ? prev->second : new PCOcclusionQuery(source);
  (*m_pCurrent)[source] = q;
  return q;
}

void PCOcclusionMgr::Forget(PCOcclusionSource* source) {
  PCOcclusionQuery* gone = nullptr;
  for (Map* map : {m_pCurrent, m_pPrevious}) {
    auto it = map->find(source);
    if (it == map->end()) continue;
    // Both maps may hold the same set; remembering the first one deleted prevents a second delete.
    if (it->second != gone) delete it->second;
    gone = it->second;
    map->erase(it);
  }
}

void PCOcclusionMgr::Update() {
  if (m_pCurrent->empty()) return;
  PCRenderState::Get().SetOcclusionMode(true);
  for (auto& [source, q] : *m_pCurrent) {
    q->Poll();
    // Set again for each source, because Poll may issue queries and leave the less-equal test
    // behind.
    ZFunc(gpu::kCmpAlways);
    DrawSource(source, q->m_fVisibility);
  }
  EndFrame();
}

void PCOcclusionMgr::EndFrame() {
  PCRenderState::Get().SetOcclusionMode(false);
  ZFunc(gpu::kCmpLessEqual);
  // Sources not requested this frame lose their sets here, before the swap; survivors are also in
  // the current map, so clearing the old one afterwards leaks nothing.
  for (auto it = m_pPrevious->begin(); it != m_pPrevious->end();) {
    if (!m_pCurrent->count(it->first)) {
      delete it->second;
      it = m_pPrevious->erase(it);
    } else {
      ++it;
    }
  }
  std::swap(m_pCurrent, m_pPrevious);
  m_pCurrent->clear();
}

void PCOcclusionMgr::ReleaseDeviceObjects() {
  // A set may sit in both maps: each is destroyed once.
  for (auto& [source, q] : m_MapA) {
    auto b = m_MapB.find(source);
    // Removing the shared entry from B leaves the second loop only sets that A did not hold.
    if (b != m_MapB.end() && b->second == q) m_MapB.erase(b);
    delete q;
  }
  for (auto& [source, q] : m_MapB) delete q;
  m_MapA.clear();
  m_MapB.clear();
}
