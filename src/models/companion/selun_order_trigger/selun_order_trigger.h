// A trigger that sends the companion an order by message (model
// SelunOrderTrigger): a trigger message starts the delayed order while uses
// remain, a stop message switches to its stop function.
#pragma once
#include "models/runtime/models.h"

namespace SelunOrderTriggerVar {
constexpr u32 f_OrderDelay = 8;     // float: seconds between trigger and order
constexpr u32 i_Uses = 32;          // int: triggers so far
constexpr u32 i_MaxUses = 56;       // int: -1 unlimited
constexpr u32 i_OrderType = 60;     // int: 0-5, the order sent
constexpr u32 o_OrderObject2 = 64;  // object: second object of order type 1
constexpr u32 f_TriggerTime = 72;   // float: game time of the last trigger
constexpr u32 o_OrderTarget = 80;   // object: the object of the order
}  // namespace SelunOrderTriggerVar

extern const MOD_tdst_Model SELUNORDERTRIGGER_gst_Model;

// Rows 682-684 (on the current object).
int SelunOrderTrigger_ReadMessages();
int SelunOrderTrigger_SendOrder();
int SelunOrderTrigger_Init();
