// The binding table: 46 actions x 3 slots of {device, channel}, its
// defaults and its record in the profile (chunk 1).
#include <bit>
#include <cstring>

#include "base/input/dik.h"
#include "base/input/input.h"
#include "base/input/input_host.h"
#include "base/log/log.h"
#include "frontend/profile/memory_buffer.h"

namespace {

// Keyboard defaults in the order they are applied (action, slot, key); the
// mouse ones come first and action 3 slot 1 depends on the mouse.
struct KeyDefault {
  u8 action, slot, key;
};
// Across both key tables and the NUMPAD0 fallback no key appears twice. SetBinding takes a channel
// away from its earlier owner, so a repeated key would silently leave the earlier action unbound.
constexpr KeyDefault kKeyDefaults1[] = {
    {0, 0, DIK_SPACE}, {0, 1, DIK_RCONTROL}, {6, 0, DIK_R},       {6, 1, DIK_RSHIFT},
    {1, 0, DIK_C},     {1, 1, DIK_NUMPAD1},  {4, 0, DIK_Q},       {4, 1, DIK_END},
    {5, 0, DIK_F},     {5, 1, DIK_DELETE},   {3, 0, DIK_E},
};
constexpr KeyDefault kKeyDefaults2[] = {
    {39, 0, DIK_W}, {39, 1, DIK_UP},   {38, 0, DIK_D},      {38, 1, DIK_RIGHT},
    {40, 0, DIK_S}, {40, 1, DIK_DOWN}, {37, 0, DIK_A},      {37, 1, DIK_LEFT},
    {45, 0, DIK_LSHIFT}, {45, 1, DIK_DECIMAL}, {9, 0, DIK_ESCAPE}, {10, 0, DIK_X},
};

// Slot-2 defaults of a gamepad model: action and the record byte holding
// its channel, in the order they are applied.
struct PadDefault {
  // The offset counts from the start of the 31-byte record, whose ids and scale fill the first 8
  // bytes: 8 is auc_Defaults[0] and 30 is auc_Defaults[22].
  u8 action, offset;
};
constexpr PadDefault kPadDefaults[] = {
    {0, 8},   {1, 9},   {2, 10},  {3, 11},  {4, 12},  {5, 13},  {6, 14},
    {7, 15},  {9, 18},  {12, 19}, {13, 20}, {14, 21}, {15, 22}, {39, 23},
    {38, 24}, {40, 25}, {37, 26}, {43, 27}, {42, 28}, {44, 29}, {41, 30},
};

// Looked up from either side, so an action may stand in one pair only; the first match wins.
constexpr u8 kOpposites[][2] = {{12, 14}, {13, 15}, {37, 38}, {39, 40}, {41, 42}, {43, 44}};

// The Put and Get helpers work byte by byte, low byte first, so the profile layout does not depend
// on the machine: version 256 is stored as 00 01.
void PutU16(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
void PutU32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}
u16 GetU16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
u32 GetU32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

}  // namespace

// Limits writing only. Where it gives 2, SetBinding refuses slot 2, while the readers still walk
// all three slots.
u8 InputManagerPC::AllowedSlots() { return INO_GetHost().IsRegionNA() ? 2 : 3; }

// Binding a channel moves it: ClearChannel first removes the pair from whatever action held it, so
// a device channel drives one slot at most. Channel 255 is the "none" marker and is refused, as is
// everything before Init has succeeded.
void InputManagerPC::SetBinding(u8 slot, u8 action, u8 device, u8 channel) {
  if (!m_bInitialised || slot >= AllowedSlots() || action >= INO_kActionCount || channel == 255) return;
  ClearChannel(device, channel);
  bool store = false;
  if (device == INO_kKeyboard) {
    store = true;
  } else if (device == INO_kMouse) {
    store = m_pMouse && channel < m_pMouse->GetChannelCount();
  } else if (device != INO_kNoDevice) {
    // Controllers are checked against what is attached now, so neither a missing device nor a
    // channel beyond its count enters the table.
    PCDevice* joystick = GetDevice(device);
    store = joystick != nullptr && channel < joystick->GetChannelCount();
  }
  if (store) {
    m_pBindings[action][slot][0] = device;
    m_pBindings[action][slot][1] = channel;
  }
}

// On false the outputs are left untouched, so callers must test the result before using them.
bool InputManagerPC::GetBinding(u8 slot, u8 action, u8* device, u8* channel) {
  if (!m_bInitialised || slot >= INO_kSlotCount || action >= INO_kActionCount) return false;
  if (m_pBindings[action][slot][0] == INO_kNoDevice) return false;
  *device = m_pBindings[action][slot][0];
  *channel = m_pBindings[action][slot][1];
  return true;
}

// SetBinding keeps each pair unique, so the first match is the only one. Ask with a real device
// number: cleared slots keep their old channel byte and could match INO_kNoDevice.
bool InputManagerPC::FindBinding(u8 device, u8 channel, u8* action, u8* slot) {
  for (u32 a = 0; a < INO_kActionCount; ++a) {
    for (u32 s = 0; s < INO_kSlotCount; ++s) {
      if (m_pBindings[a][s][0] == device && m_pBindings[a][s][1] == channel) {
        *action = u8(a);
        *slot = u8(s);
        return true;
      }
    }
  }
  return false;
}

// Only the device byte marks a slot as empty; the channel byte stays behind and means nothing from
// then on.
void InputManagerPC::ClearChannel(u8 device, u8 channel) {
  for (auto& action : m_pBindings) {
    for (auto& binding : action) {
      if (binding[0] == device && binding[1] == channel) binding[0] = INO_kNoDevice;
    }
  }
}

void InputManagerPC::ClearBinding(u8 slot, u8 action) {
  if (slot < INO_kSlotCount && action < INO_kActionCount) m_pBindings[action][slot][0] = INO_kNoDevice;
}

bool InputManagerPC::GetOppositeAction(u8 action, u8* out) {
  for (const auto& pair : kOpposites) {
    if (pair[0] == action || pair[1] == action) {
      *out = pair[0] == action ? pair[1] : pair[0];
      return true;
    }
  }
  return false;
}

bool InputManagerPC::GetOppositeChannel(u8 device, u8 channel, u8* out) {
  PCDevice* d = GetDevice(device);
  return d != nullptr && d->GetOppositeChannel(channel, out);
}

// Takes the snapshot that HasChanged compares with and RestoreState returns to. SetDefaults renews
// it at its end; a successful LoadData does not.
void InputManagerPC::SaveState() {
  std::memcpy(m_pSavedBindings, m_pBindings, sizeof m_pBindings);
  m_fSavedSensitivity = m_fSensitivity;
}

void InputManagerPC::RestoreState() {
  std::memcpy(m_pBindings, m_pSavedBindings, sizeof m_pBindings);
  m_fSensitivity = m_fSavedSensitivity;
}

bool InputManagerPC::HasChanged() {
  return std::memcmp(m_pBindings, m_pSavedBindings, sizeof m_pBindings) != 0 ||
         m_fSensitivity != m_fSavedSensitivity;
}

void InputManagerPC::SetSensitivity(float sensitivity) {
  if (!(sensitivity >= 0.0f)) sensitivity = 0.0f;  // also a NaN
  if (sensitivity > 1.0f) sensitivity = 1.0f;
  m_fSensitivity = sensitivity;
}

// The strongest slot wins and values are not added: a key at 1.0 and a stick at 0.4 give 1.0.
// Slots without a device, or with a channel the device lacks, count as 0.
float InputManagerPC::GetActionValue(u8 action) {
  if (!m_bInitialised || action >= INO_kActionCount) return 0.0f;
  float best = 0.0f;
  for (u32 s = 0; s < INO_kSlotCount; ++s) {
    PCDevice* device = GetDevice(m_pBindings[action][s][0]);
    if (device == nullptr) continue;
    u8 channel = m_pBindings[action][s][1];
    if (channel >= device->GetChannelCount()) continue;
    float v = device->GetValue(channel);
    if (v > best) best = v;
  }
  return best;
}

// Takes the action first, as the default tables list it, and swaps the order for SetBinding, which
// takes the slot first.
void InputManagerPC::ApplyDefaultBinding(u8 action, u8 slot, u8 device, u8 channel) {
  SetBinding(slot, action, device, channel);
}

// Needs an initialised manager, because SetBinding ignores calls before that and the table would
// stay empty.
void InputManagerPC::SetDefaults() {
  ClearTable();
  u32 mouseChannels = m_pMouse ? m_pMouse->GetChannelCount() : 0;
  if (mouseChannels > 0) ApplyDefaultBinding(2, 0, INO_kMouse, 0);
  if (mouseChannels > 1) ApplyDefaultBinding(7, 0, INO_kMouse, 1);
  for (const KeyDefault& d : kKeyDefaults1) ApplyDefaultBinding(d.action, d.slot, INO_kKeyboard, d.key);
  // Channel 2 is the third button, so it exists only when the count is above 2; otherwise a key
  // fills the slot.
  if (m_pMouse && m_pMouse->ButtonCount() > 2) {
    ApplyDefaultBinding(3, 1, INO_kMouse, 2);
  } else {
    ApplyDefaultBinding(3, 1, INO_kKeyboard, DIK_NUMPAD0);
  }
  for (const KeyDefault& d : kKeyDefaults2) ApplyDefaultBinding(d.action, d.slot, INO_kKeyboard, d.key);

  // Controller defaults go to slot 2, which SetBinding refuses in the NA region.
  if (!INO_GetHost().IsRegionNA()) {
    u8 device = INO_kNoDevice;
    if (const INO_tdst_GamepadModel* model = FindKnownGamepad(&device)) {
      for (const PadDefault& d : kPadDefaults) {
        // For action 39 the offset 23 reads auc_Defaults[15].
        u8 channel = model->auc_Defaults[d.offset - 8];
        if (channel != 255) ApplyDefaultBinding(d.action, 2, device, channel);
      }
    }
  }
  m_fSensitivity = 0.44f;
  SaveState();
}

// Reads a u16 version, a u32 record count, the 8-byte records and the sensitivity as float bits.
// The table is cleared first, so an action without a record stays unbound. A short read at any
// point drops what was loaded and falls back to the defaults.
void InputManagerPC::LoadData(MemoryReadBuffer& stream) {
  ClearTable();
  u8 word[4];
  if (!stream.Read(word, 2)) {
    LOG_Printf("[Error] InputManagerPC::LoadData() - Unable to read the input manager information\n");
    SetDefaults();
    return;
  }
  u16 version = GetU16(word);
  if (version != INO_kDataVersion) {
    LOG_Printf("[Warning] InputManagerPC::LoadData() - Unknown data version %hu\n", version);
    SetDefaults();
    return;
  }
  bool ok = stream.Read(word, 4);
  u32 count = ok ? GetU32(word) : 0;
  // The count sizes no memory; one that is too large just ends in a failed read.
  for (u32 i = 0; ok && i < count; ++i) {
    u8 record[8];
    if (!stream.Read(record, sizeof record)) {
      ok = false;
      break;
    }
    u8 action = record[0], slot = record[1], type = record[2], channel = record[7];
    // A record that names no action, slot or device kind of this table is
    // skipped; the others still load.
    if (action >= INO_kActionCount || slot >= INO_kSlotCount || type > 2) continue;
    u8 device = type;
    if (type == 2) {
      // Controllers are saved by vendor and product id, and the ids are turned back into the
      // device number of this session.
      device = FindJoystick(GetU16(record + 3), GetU16(record + 5));
      if (device == INO_kNoDevice) continue;  // that controller is not attached
    }
    SetBinding(slot, action, device, channel);
  }
  if (ok) ok = stream.Read(word, 4);
  if (!ok) {
    LOG_Printf("[Error] InputManagerPC::LoadData() - Unable to read the input manager information\n");
    SetDefaults();
    return;
  }
  // Goes through the setter so that a stored value outside 0 to 1 is clamped.
  SetSensitivity(std::bit_cast<float>(GetU32(word)));
}

void InputManagerPC::SaveData(MemoryWriteBuffer& stream) {
  u8 word[4];
  PutU16(word, INO_kDataVersion);
  stream.Write(word, 2);
  u32 count = 0;
  for (const auto& action : m_pBindings) {
    // The count precedes the records, so this test must match the one in the writing loop, or
    // LoadData would read the sensitivity from the wrong place.
    for (const auto& binding : action) count += binding[0] != INO_kNoDevice ? 1 : 0;
  }
  PutU32(word, count);
  stream.Write(word, 4);
  for (u32 a = 0; a < INO_kActionCount; ++a) {
    for (u32 s = 0; s < INO_kSlotCount; ++s) {
      u8 device = m_pBindings[a][s][0];
      if (device == INO_kNoDevice) continue;
      // Bytes are action, slot, kind, vendor (3-4), product (5-6) and channel. W on action 39,
      // slot 0 gives 27 00 00 00 00 00 00 11 in hex; the ids stay 0 for keyboard and mouse.
      u8 record[8] = {u8(a), u8(s), u8(device < INO_kFirstJoystick ? device : 2), 0, 0, 0, 0,
                      m_pBindings[a][s][1]};
      if (device >= INO_kFirstJoystick) {
        auto* joystick = static_cast<PCDeviceJoystick*>(GetDevice(device));
        if (joystick != nullptr) {
          PutU16(record + 3, joystick->m_uwVendorId);
          PutU16(record + 5, joystick->m_uwProductId);
        }
      }
      stream.Write(record, sizeof record);
    }
  }
  PutU32(word, std::bit_cast<u32>(m_fSensitivity));
  stream.Write(word, 4);
}
