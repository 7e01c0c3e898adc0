// Rows 421-423 of the model link table: the message sound and the sound
// toggle's store routine (row 420 has neither key nor routine).
#include "models/hero/message_sound/message_sound.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {421, 0x3204b0edu, false, MOD_Native<MessageSound_PlayOnMessage>, "MessageSound_PlayOnMessage"},  // row chosen by key order
    {422, 0x3204b0f1u, false, MOD_Native<MessageSound_Start>, "MessageSound_Start"},
    {423, 0x3204b0f2u, false, MOD_Native<SoundToggle_StoreState>, "SoundToggle_StoreState"},
};

}  // namespace

MOD_LINK_TABLE(MessageSound, kRows);
