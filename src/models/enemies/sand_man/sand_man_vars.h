// The sand soldier's variable block: every variable its functions use, at the
// byte position the model's variables file gives it. The positions are part
// of the data format; at binding the variables file must declare each with
// the type below (arrays with their header words), or the soldier's
// routines do nothing on that instance.
//
// Types: int, float, bool (an int 0/1), object (a 4-byte reference word:
// 0 none, 1 and 2 the actor slots), key (an int), vec (three floats), msg
// (one 52-byte message). An array holds its header words first; element i
// of a one-dimensional array lies at its position + 4 + i x the element
// size. A few names are words inside a message variable.
#pragma once
#include "models/runtime/models.h"

namespace SandManVar {

constexpr u32 v_PushDir = 0;  // vec: horizontal unit direction of the current push
constexpr u32 f_SideThreshold = 12;  // float: band of the absolute value of f_LayoutFraction: 0.2, 0.35, 9999 or -1
constexpr u32 i_CounterCount2 = 16;  // int: counter-attacks made after a guard break (compared with i_CounterLimit2)
constexpr u32 b_OrderedAttack = 24;  // bool: an attack ordered by the actor list has been started
constexpr u32 f_StanceDuration = 28;  // float: seconds the current stance lasts (drawn by SandMan_fn_GetStanceDuration)
constexpr u32 f_SightRayTime = 32;  // float: time of the last line-of-sight ray
constexpr u32 a_msg_Received = 36;  // msg[5]: five stored 52-byte messages, cleared at initialisation
constexpr u32 b_Type9Off = 148;  // bool: inside a_msg_Received (the object word of its third message); parameter: row 617 switches type-9 modifiers off
constexpr u32 i_DeathState = 300;  // int: 0 alive; 1 dead (message loop only empties the box; per-frame update stops)
constexpr u32 f_AnimSpeedFactor = 304;  // float: factor of the animation speed; reset to 1.0 every frame by the update
constexpr u32 f_SwaySpeed = 308;  // float: sway speed (sign = direction)
constexpr u32 i_Mode = 312;  // int: mode word, 2 at initialisation (2 = combat mode: hurt / re-target handling depends on it)
constexpr u32 f_SpecialStateTime = 328;  // float: time the special state 2 was entered or a retrieve was requested / started
constexpr u32 f_ActionStartTime = 332;  // float: time the current single action started
constexpr u32 a_HitObjects = 336;  // object[10]: objects already hit by the current attack (the hit list)
constexpr u32 a_ReactingAllies = 380;  // object[5]: objects whose weapon-hit reaction ran during the current sweep
constexpr u32 i_EngageCount = 404;  // int: cleared when an attack, a move of actions 18-21 or a behaviour 150 of actions 122/126 starts
constexpr u32 o_Target = 408;  // object: current target (0 none); set only through SandMan_fn_SetTarget
constexpr u32 v_JumpStart = 412;  // vec: position at the start of a jump or fall (set by the jump start of the behaviour selection)
constexpr u32 v_WallNormal = 424;  // vec: normal of the last wall contact (collision report 128); written by the per-frame update
constexpr u32 i_StateFlags = 436;  // int: state bits: those of the per-frame movement update and those of the behaviours (0x2000/0x4000 pending quick turns, 0x8000-0x20000 states in which hurts are ignored, 0x40000, 0xf00)
constexpr u32 i_TeleportFxState = 440;  // int: teleport glow state 0-7
constexpr u32 b_MoundActive = 444;  // bool: the sand mound runs
constexpr u32 f_TimeScale = 448;  // float: time scale last applied by the time-scale stack (read by other models as the soldier speed)
constexpr u32 v_TargetCell = 452;  // vec: centre of the grid cell that holds the target position
constexpr u32 f_PushStartTime = 468;  // float: time the last pushing soldier first touched the soldier
constexpr u32 f_SlotCos = 472;  // float: cosine between the direction slot-point-to-target and the direction soldier-to-target
constexpr u32 i_HurtEffect = 476;  // int: bits 4-7 of the last hurt type word (effect selector; a soldier hit sends 1)
constexpr u32 i_HitSequence = 480;  // int: hit-sequence word, cleared when a behaviour starts
constexpr u32 b_AttackAllowed = 484;  // bool: attacks are allowed (set by the attack history)
constexpr u32 b_Action34Busy = 488;  // bool: cleared when action 34 or 35 ends
constexpr u32 i_OrderCount = 492;  // int: queued orders
constexpr u32 i_LinkFlags = 496;  // int: flag word of the current network link (0x40/0x80 entry speed, 0x400/0x800/0x1000/0x2000 waits of 2/5/8/11 s)
constexpr u32 i_Transition = 500;  // int: kind of the last transition started (0 none)
constexpr u32 i_FreqItem = 504;  // int: action item index seen by the frequency bookkeeping
constexpr u32 i_TimeScaleCount = 508;  // int: number of entries of the time-scale stack, 0 to 6
constexpr u32 f_MoveThreshold = 512;  // float: data value (-1 none) that the movement choice compares with 0.2 and 0.35
constexpr u32 i_HurtZone = 516;  // int: bits 4-7 of the last hurt's value word (1, 2 or 3; matched with defence bits 0x1000, 0x400, 0x800)
constexpr u32 f_HurtDamage = 520;  // float: damage of the last hurt message (float 1); 1000 kills
constexpr u32 f_DamageScale = 524;  // float: factor of the damage sent with the soldier's own hits (1.0 at initialisation)
constexpr u32 i_Action = 532;  // int: current action word (low 16 bits action number, high byte action flags); -1 at initialisation
constexpr u32 v_WallPoint = 536;  // vec: contact point of the last wall contact (collision report 128)
constexpr u32 f_LandTime = 548;  // float: time of the last ground contact
constexpr u32 b_LinkDirect = 552;  // bool: bit 0 of the current network link's flags: go straight to the destination, no grid path
constexpr u32 b_OwnerReleased = 560;  // bool: the owner slot was given back (set once; the removal reflex then leaves the owner alone)
constexpr u32 f_DeathTime = 564;  // float: time of death (now minus 15 s for a death at once); the dead routine destroys the object 15 s later
constexpr u32 f_AttackChance = 572;  // float: percent added to the attack accumulator per tick
constexpr u32 f_IdleChangeTime = 580;  // float: time at which the idle variant may change (idle choice)
constexpr u32 b_TurnDuringAction = 584;  // bool: current action's item flag 1: keep turning while the action plays
constexpr u32 b_StopOnBlock = 588;  // bool: row 614 acts only when set
constexpr u32 v_TeleportScreenPos = 596;  // vec: pelvis position projected on the screen at the teleport start
constexpr u32 b_TeleportNoHold = 612;  // bool: f_TeleportHold applies only when clear
constexpr u32 f_FastForwardDelay = 616;  // float: seconds left before a pending fast-forward starts (0 none)
constexpr u32 i_HurtPower = 620;  // int: bits 10-11 of the last hurt's value word (power of the hit)
constexpr u32 b_OrderedAttackOver = 624;  // bool: the ordered attack has ended
constexpr u32 b_Action51 = 628;  // bool: set when action 51 starts
constexpr u32 v_LookPoint = 632;  // vec: point given to SandMan_fn_LookAtPoint
constexpr u32 f_AnimTargetFreq = 648;  // float: frequency the animation moves towards
constexpr u32 f_SwayOffset = 652;  // float: sway offset -0.25..0.25
constexpr u32 f_ScreenPulseTime = 656;  // float: time into the screen pulse (>= 0.5 off)
constexpr u32 v_ToAttacker = 664;  // vec: normalised direction from the soldier to the attacker
constexpr u32 a_WeaponActive = 676;  // bool[3]: weapon i is active (its blade hits)
constexpr u32 i_BlockCount = 692;  // int: blocks counted against i_BlockLimit
constexpr u32 v_AimDir = 696;  // vec: horizontal unit direction handed to the turning
constexpr u32 f_TurnTime = 708;  // float: seconds of forced turning left (counts down by dt)
constexpr u32 i_PrevAction = 712;  // int: previous action word (set when an action starts)
constexpr u32 f_AirTime = 716;  // float: time between the last two ground contacts
constexpr u32 i_NextItemFlags = 720;  // int: flags of the next item of the current action (copied while an attack plays)
constexpr u32 f_AnimFreq = 724;  // float: frequency applied to animation layer 0
constexpr u32 f_PushRamp = 728;  // float: push ramp 0..1
constexpr u32 i_HurtReaction = 732;  // int: bits 8-10 of the last hurt's type word (0 normal; 3, 6, 7 special reactions)
constexpr u32 f_BlockTickTime = 740;  // float: time of the last block tick
constexpr u32 b_WasHurt = 744;  // bool: set by every hurt taken into account; cleared when the soldier enters its spawn zone; read by the navigation track
constexpr u32 f_TurnAccel = 760;  // float: turn acceleration of the current action (times f_TurnFactor)
constexpr u32 msg_PendingOrder = 764;  // msg: pending order: picked from the queue, not yet applied (its id, at byte 812, is 0 when none)
constexpr u32 msg_Order = 816;  // msg: current combat order message (id 2048); its type word lies at byte 856, its object at byte 820
constexpr u32 f_ZoneEnterTime = 868;  // float: time the soldier entered its home zone (0 outside)
constexpr u32 b_TeleportRequested = 872;  // bool: a teleport has been requested and waits for its delay
constexpr u32 a_TimeScaleDurations = 876;  // float[6]: duration of each time-scale entry in seconds (100,000,000 = until fast-forward is switched off)
constexpr u32 i_SpecialState = 908;  // int: special state of the soldier (0 normal; 1, 2, 3, 8, 9, 10, 11 special reactions; 6 dead)
constexpr u32 i_CutState = 912;  // int: step of the cut-in-two death routine (0 not started, 1 split, 2 animate, 3 dissolve, 4 die)
constexpr u32 i_HurtSource = 916;  // int: bits 0-3 of the last hurt's value word (1 or 2: counted as hit-sequence step 32)
constexpr u32 i_HurtType = 920;  // int: bits 0-3 of the last hurt's type word (1 lethal, 2 and 6 sand strikes, 4 hit; 0 none)
constexpr u32 f_BlockReadyTime = 924;  // float: time from which a new block may be held (set after blocks and guard breaks)
constexpr u32 f_BlockStartTime = 928;  // float: time the last block started
constexpr u32 f_HitSequenceTime = 932;  // float: time i_HitSequence was last cleared or changed
constexpr u32 i_InterruptOnReport = 940;  // int: bit 0: a collision report with flag 0x80 lowers the interruption level to 5; bit 1: flag 0x40 does the same; bit 2: reports "Error"
constexpr u32 i_LifeReserve = 944;  // int: second life counter
constexpr u32 msg_PrevOrder = 948;  // msg: previous combat order message; its type word lies at byte 988
constexpr u32 b_LeftRecorder = 1000;  // bool: the actor was removed from the time recorder
constexpr u32 b_PushActive = 1004;  // bool: a push is running
constexpr u32 b_CollapseFxPending = 1008;  // bool: mid-animation collapse effect pending
constexpr u32 f_TeleportRequestTime = 1012;  // float: game time of the teleport request (0 when none)
constexpr u32 f_MoundStart = 1016;  // float: mound start time
constexpr u32 a_WoundSlots = 1020;  // int[6]: six pelvis flash slot words (state bits 0-2, mark 0x10); the routines address element i at 1024 + 4i directly
constexpr u32 f_LayoutDistance = 1048;  // float: signed distance to the soldier's layout position
constexpr u32 f_TargetDistXY = 1052;  // float: horizontal distance to v_TargetPos
constexpr u32 f_CollapseTime = 1056;  // float: time the collapse state (special state 2) or a knock-down or recovery behaviour began
constexpr u32 a_HitStates = 1060;  // int[5]: interaction states of actors hit by the weapons (array header; the routines index elements 1064-1080 directly); message 115 zeroes entries equal to 70
constexpr u32 f_BlockSideBonus = 1084;  // float: percent added to the block chance on the current side
constexpr u32 b_OrderedAttackHit = 1088;  // bool: the ordered attack ended by a hit
constexpr u32 f_LastAttackTime = 1092;  // float: time the last attack behaviour started
constexpr u32 i_ItemFlags = 1096;  // int: flags of the current item of the current action (copied while an attack plays)
constexpr u32 f_AnimBaseFreq = 1100;  // float: the action's own frequency when it started (0 = not yet recorded)
constexpr u32 f_SliceBeamStart = 1104;  // float: slice beam start time (0 off)
constexpr u32 a_TimeScaleStarts = 1108;  // float[6]: game time at which each time-scale entry began
constexpr u32 f_VanishTime = 1136;  // float: time the actor was hidden
constexpr u32 o_LastPusher = 1140;  // object: last other soldier whose contact pushed the soldier
constexpr u32 i_AttackCount = 1144;  // int: number of used attack slots (a_AttackActions)
constexpr u32 v_TargetDirAvg = 1148;  // vec: mean of the last five horizontal vectors to the target
constexpr u32 i_NavFlags = 1160;  // int: navigation bits: 0x2 = the actor must have a path to walk; 0x1 cleared when a new target is taken (both set at initialisation)
constexpr u32 o_Attacker = 1164;  // object: sender of the last hurt message (or the object that stands for it)
constexpr u32 b_SecondActionSet = 1168;  // bool: when set, action numbers are used +150 (second action bank)
constexpr u32 i_PrevAction2 = 1172;  // int: the action word before i_PrevAction
constexpr u32 b_CheckNeighbours = 1180;  // bool: the neighbour query (actors of collision tag 1/2 around) runs every frame
constexpr u32 f_SandLeft = 1184;  // float: copy of f_Disintegrate taken at initialisation; above 0 a cancelled retrieve plays the end action 88; zeroed when the sand is taken and by a fall death
constexpr u32 b_OnSurface53 = 1188;  // bool: the last ground contact was on surface id 53
constexpr u32 f_LayoutSide = 1192;  // float: side value of the layout position; below -0.75 right, above 0.75 left
constexpr u32 f_TargetHeightDiff = 1196;  // float: absolute height difference to v_TargetPos
constexpr u32 i_CounterCount = 1200;  // int: counter-attacks made (compared with i_CounterLimit)
constexpr u32 f_AttackAccumulator = 1208;  // float: attack accumulator
constexpr u32 i_LastAttack = 1212;  // int: action number of the last attack started
constexpr u32 o_PrevTarget = 1216;  // object: target before the last re-target
constexpr u32 b_OrderClearsNavBits = 1220;  // bool: parameter: a new kind of order clears navigation bits 0x3 instead of setting them
constexpr u32 b_WatchTarget = 1224;  // bool: line-of-sight tests to the target run
constexpr u32 i_Decision = 1232;  // int: decision category of the last choice
constexpr u32 i_Behavior = 1236;  // int: behaviour number set by SandMan_fn_SetBehaviorForAction
constexpr u32 i_BehaviorClass = 1240;  // int: class bit of the behaviour
constexpr u32 v_PushPoint = 1244;  // vec: contact point of the last soldier contact
constexpr u32 v_PushNormal = 1256;  // vec: contact normal of the last soldier contact
constexpr u32 v_AttackerPos = 1268;  // vec: position of o_Attacker when the hurt arrived
constexpr u32 i_HurtDirection = 1280;  // int: bits 12-14 of the last hurt's type word (1 to 7; 3 when the message had none)
constexpr u32 i_AttackStep = 1284;  // int: step counter of the current attack sequence
constexpr u32 f_BlockChance = 1288;  // float: percent added to the block accumulator per tick
constexpr u32 f_BlockAccumulator = 1292;  // float: block accumulator
constexpr u32 f_CooldownStart = 1296;  // float: start of the pause of SandMan_fn_TryCooldown
constexpr u32 i_PrevStateFlags = 1304;  // int: copy of i_StateFlags taken before the per-frame movement flags are recomputed
constexpr u32 f_LinkTime = 1308;  // float: time at which i_LinkFlags was read
constexpr u32 f_PushSpeed = 1312;  // float: push speed
constexpr u32 i_LayoutSlot = 1316;  // int: the soldier's slot in the layout around its target (-1 none)
constexpr u32 b_FastForward = 1320;  // bool: the soldier is slowed by the hero fast-forward
constexpr u32 a_WeaponFadeKinds = 1324;  // int[3]: weapon fade kinds (0 none, 1 in, 2 out); element i at 1328 + 4i, addressed directly
constexpr u32 f_StanceTime = 1344;  // float: time the current stance started
constexpr u32 f_WantedSightAngle = 1348;  // float: absolute signed angle between v_Sight and v_WantedSight (radians)
constexpr u32 v_WantedSight = 1352;  // vec: direction the actor turns towards
constexpr u32 i_Life = 1364;  // int: life points, 0 = dead
constexpr u32 b_OrderApplied = 1368;  // bool: set when SandMan_fn_ProcessOrder promoted an order this call
constexpr u32 b_UnfreezeDeferred = 1372;  // bool: a release arrived while a freeze order is still to be played (cleared each message-loop frame)
constexpr u32 f_PushTime = 1376;  // float: seconds of push left
constexpr u32 f_TeleportFxTime = 1380;  // float: start of the current teleport glow phase
constexpr u32 a_WoundSlotTimes = 1384;  // float[6]: phase start times of the flash slots
constexpr u32 a_TimeScaleTargets = 1412;  // float[6]: time scale that each entry blends to
constexpr u32 v_SlotCross = 1440;  // vec: cross product of the slot-to-target direction and v_ToTargetDir (z tells the side)
constexpr u32 f_LayoutFraction = 1452;  // float: where the actor stands inside its slot's segment, 0 to 1
constexpr u32 a_WeaponFadeTimes = 1456;  // float[3]: weapon fade start times
constexpr u32 b_Blocked = 1472;  // bool: the soldier blocks now: kept up by the block wish, set when a hurt is blocked, cleared when one is not
constexpr u32 f_AttackTickTime = 1476;  // float: time of the last attack tick
constexpr u32 v_GoalPos = 1484;  // vec: position of o_Goal (z = own z) stored when the goal is set
constexpr u32 b_DropOldOrders = 1496;  // bool: designer switch: queued orders older than 10 s are dropped
constexpr u32 b_WoundPending = 1504;  // bool: a flash may be marked
constexpr u32 v_PrevTargetCell = 1508;  // vec: previous value of v_TargetCell
constexpr u32 f_LayoutRadial = 1520;  // float: the layout's radial offset of the actor minus 0.5
constexpr u32 i_HurtBits = 1524;  // int: bits 8-9 of the last hurt's value word
constexpr u32 i_HurtBreak = 1528;  // int: bits 20-21 of the last hurt's type word (1 breaks the guard when blocked, 2 cannot be blocked)
constexpr u32 o_NextTarget = 1532;  // object: target chosen for the next re-target (track 4 applies it)
constexpr u32 f_FaceContactTime = 1536;  // float: time of the last face-to-face contact with the target without a push
constexpr u32 f_OrderWaitUntil = 1540;  // float: the order track waits until this game time (random 0-1 s after start); 0 when done
constexpr u32 b_ActionDone = 1544;  // bool: 1 when the current action may be replaced (finished or interruptible); 0 while it must play on
constexpr u32 f_LastWallTime = 1548;  // float: game time of the last wall contact (collision report 128)
constexpr u32 msg_GotoOrder = 1552;  // msg: stored move order (message id 9345, type 6235): vector 1 (offset 1560) is the destination
constexpr u32 v_GotoPoint = 1560;  // vec: vector 1 of msg_GotoOrder; destination of the move order (vector 1 of msg_GotoOrder)
constexpr u32 i_GotoOrderType = 1592;  // int: type word of msg_GotoOrder; type word of msg_GotoOrder (6235)
constexpr u32 i_GotoOrderId = 1600;  // int: id of msg_GotoOrder; id of msg_GotoOrder (9345)
constexpr u32 b_GotoActive = 1604;  // bool: a move order is being followed (turning aims at v_GotoPoint)
constexpr u32 i_CrowdRule = 1608;  // int: rating of what the target is doing (ActorModels_GetActionFromHero; 50 = attacking), stored by the decision choice and the guard routine; passed as the rule of the crowd factor
constexpr u32 i_ActionFlags = 1612;  // int: high byte (flags) of the current action word (0x1000000, 0x2000000, 0x4000000, 0x8000000 ...)
constexpr u32 b_AnimFollowsSpeed = 1616;  // bool: the behaviour scales the animation frequency with the move speed
constexpr u32 b_InSpawnZone = 1620;  // bool: inside the zone named by the spawn order (notifications 527/528)
constexpr u32 i_PathIndex = 1624;  // int: index into a_PathPoints of the way point being walked to; -1 = no path
constexpr u32 f_LastMoveTime = 1628;  // float: last time the soldier moved or did not need to
constexpr u32 f_TargetDistAvg = 1632;  // float: mean length of the horizontal vector to the target over the last five samples
constexpr u32 v_TargetSpeedAvg = 1636;  // vec: average of the target's last five speeds
constexpr u32 f_AttackSideBonus = 1648;  // float: percent added to the attack chance on the current side
constexpr u32 i_RetreatCount = 1652;  // int: cleared when most behaviours start
constexpr u32 b_OrderQueued = 1668;  // bool: set to 1 whenever an order is added to the queue
constexpr u32 o_Goal = 1672;  // object: goal object (way point or network) of the current move (spawn order / goto)
constexpr u32 b_Frozen = 1676;  // bool: the soldier is frozen by a control message (id 7)
constexpr u32 i_FreqAction = 1680;  // int: action number seen by the frequency bookkeeping
constexpr u32 v_LastFreePos = 1684;  // vec: position of the previous frame, kept while the soldier stands on a marked grid cell
constexpr u32 v_TargetPos = 1696;  // vec: target position (refreshed by SandMan_fn_SetTarget)
constexpr u32 b_AllowOrderKind2 = 1712;  // bool: parameter: the soldier may give itself combat orders of kind 2
constexpr u32 b_ZoneFight = 1716;  // bool: parameter: SandMan_fn_MayFightInZone answers 0 when clear
constexpr u32 i_FreezeAction = 1724;  // int: action word allowed as action 130 while frozen (from the freeze order value word; -1 none)
constexpr u32 f_RushMinRange = 1728;  // float: parameter of SandMan_fn_MayRush
constexpr u32 f_ApproachRange = 1732;  // float: parameter of SandMan_fn_MayApproach
constexpr u32 b_TeleportAttack = 1736;  // bool: designer switch: attack the target on reappearing
constexpr u32 b_GuardBroken = 1740;  // bool: the last hurt broke the guard
constexpr u32 i_Defence = 1744;  // int: designer defence bits (which hit-sequence steps are blocked or not, guard breaks, counters)
constexpr u32 i_AttackStepLimit = 1748;  // int: counter-hits against a walling attack stop when i_AttackStep reaches it
constexpr u32 b_CountsLife = 1752;  // bool: parameter: the soldier dies when i_Life and i_LifeReserve run out (else only a hit of damage 1000 kills)
constexpr u32 f_ObstacleBehindDist = 1780;  // float: distance to the obstacle found by the backward ray
constexpr u32 b_FastForwardFx = 1784;  // bool: parameter: fast-forward also drives the disintegration modifier of o_Pelvis
constexpr u32 b_CanTeleport = 1792;  // bool: must be 1 for the teleport action 94
constexpr u32 f_TurnMaxNormal = 1796;  // float: maximum turn speed outside the special cases (data)
constexpr u32 f_NoActionTime = 1800;  // float: start of the current period in which no action could be chosen (0 none)
constexpr u32 o_Owner = 1804;  // object: object that owns the soldier (the spawner that sent its spawn order, or the group object that adopted it); hurts are ignored without it; told when the soldier goes
constexpr u32 i_Properties = 1808;  // int: designer property bits of the soldier (data): 0x2, 0x400 no teleport, 0x800, 0x4000, 0x8000, 0x20000, 0x1000000 run on direct links, 0x10000000 idle without target, 0x20000000/0x40000000/0x80000000 spawn delays
constexpr u32 f_FreezeWeight = 1812;  // float: layer-0 weight of the freeze order's action (float 2 of the order; 0 = unchanged)
constexpr u32 b_HitWithoutInteraction = 1900;  // bool: weapon hits do not ask the victim's model to start an interaction
constexpr u32 f_DisintegrationIn = 1908;  // float: parameter: disintegration rise time
constexpr u32 b_Mound2Follows = 1912;  // bool: parameter: o_Mound2 follows the soldier
constexpr u32 f_TeleportFxRise = 1916;  // float: teleport glow rise time
constexpr u32 v_TargetSight = 1920;  // vec: target sight direction
constexpr u32 o_Pelvis = 1932;  // object: pelvis object of the shape
constexpr u32 b_AllowOrderKind7 = 1936;  // bool: parameter: order kind 7 allowed
constexpr u32 b_FreezeActionStarted = 1940;  // bool: the freeze order's action has been started
constexpr u32 i_ActionWordCount = 1944;  // int: number of entries of a_ActionWords
constexpr u32 b_BlendTurnWalk = 1948;  // bool: data: while walking forward (action 19) the turn-walk animation blend follows the wanted turn
constexpr u32 f_BlockBonusBack = 1952;  // float: block chance bonus at the back, used in the block behaviour (designer value)
constexpr u32 b_Flag1956 = 1956;  // int: allows the cut-in-two reaction of special state 9 (read by the hurt choice)
constexpr u32 b_KeepBodyVisible = 1960;  // bool: parameter: a soldier that dies is not hidden
constexpr u32 i_WaypointCell = 1980;  // int: grid cell value at the current way point
constexpr u32 o_Mound = 1984;  // object: the mound object
constexpr u32 o_TeleportMark = 1988;  // object: object placed 5 units in front of the pelvis by the glow
constexpr u32 b_DebugChoice = 1992;  // bool: debug switch of the best-action procedure (reports only)
constexpr u32 i_ResumeAction = 2000;  // int: action to restart after a pause (-1 none)
constexpr u32 f_AttackDeltaZMax = 2004;  // float: parameter: greatest height difference for an attack
constexpr u32 f_AttackBonusBack = 2008;  // float: attack chance bonus at the back (designer value)
constexpr u32 i_RetreatLimit = 2012;  // int: parameter: limit for i_RetreatCount (retreat and ordered-attack tests)
constexpr u32 f_BlockBonusFlank = 2016;  // float: block chance bonus on the flank, used in the block behaviour (designer value)
constexpr u32 b_Hurtable = 2020;  // bool: hurt messages are handled only while set
constexpr u32 a_Weapons = 2024;  // object[3]: the weapon objects (0 = none); element i at 2028 + 4i, addressed directly
constexpr u32 o_LinkedPelvis = 2040;  // object: pelvis object of o_Linked
constexpr u32 a_AttackHistory = 2044;  // int[2][11]: pair i = (element [0][i]: attack action number or -1, element [1][i]: 0), reached through the array-element routine of
constexpr u32 v_ObstacleBehind = 2140;  // vec: hit point of the backward ray
constexpr u32 b_HasDisintegration = 2152;  // bool: the pelvis carries a disintegration (type 28) modifier
constexpr u32 i_Mark2156 = 2156;  // int: cleared by SandMan_fn_ResetMark2156; no soldier routine reads it
constexpr u32 o_Mound2Template = 2160;  // object: parameter: second mound object template
constexpr u32 o_SliceBeam = 2164;  // object: slice beam in use
constexpr u32 b_HasTeleportFx = 2168;  // bool: parameter: teleport glow used
constexpr u32 f_TurnAccelRange = 2172;  // float: parameter: turn acceleration while the approach test answers 1
constexpr u32 i_SpecialMode = 2176;  // int: parameter: mode word, also read by other models through SandMan_fn_GetSpecialMode (2: never ready for an ordered attack; 4: no fast-forward by distance)
constexpr u32 b_WeaponsDrawn = 2180;  // bool: the weapons were drawn once (set on the first engagement, after SandMan_fn_DrawWeapons)
constexpr u32 v_ToTargetDirXY = 2184;  // vec: v_ToTarget normalised in the horizontal plane
constexpr u32 b_HitsCostLife = 2204;  // bool: designer switch: ordinary hits (hurt type 4) cost life; also lets the soldier give itself combat orders of kind 10
constexpr u32 f_SavedLayerWeight = 2208;  // float: layer-0 weight saved before the freeze order's weight was applied
constexpr u32 f_CooldownRange = 2212;  // float: parameter: SandMan_fn_TryCooldown fires only for values below it
constexpr u32 f_AttackBonusFlank = 2216;  // float: attack chance bonus on the flank (designer value)
constexpr u32 b_Debug = 2236;  // bool: debug display switch (only calls the empty report routine)
constexpr u32 v_Position = 2240;  // vec: own position (refreshed every frame)
constexpr u32 i_PelvisChannel = 2252;  // int: parameter: animation channel whose bone becomes o_Pelvis at initialisation
constexpr u32 a_AllyTimes = 2256;  // float[20]: time ally i was last listed
constexpr u32 f_TurnSpeedMax = 2340;  // float: maximum turn speed of the current action (times f_TurnFactor)
constexpr u32 a_AttackDistances = 2344;  // float[10]: ideal distance of each attack slot
constexpr u32 a_AttackDelays = 2388;  // float[10]: seconds handed to the actor list when attack i starts
constexpr u32 f_BlockAbility = 2432;  // float: above 0: the soldier can block
constexpr u32 f_BlockTickPeriod = 2436;  // float: seconds between block ticks
constexpr u32 i_CounterLimit2 = 2440;  // int: counter-attacks allowed after guard breaks (-1 none)
constexpr u32 b_CellMarked = 2448;  // bool: the actor has written 32 into the grid cell it stands on
constexpr u32 a_OptionalChannels = 2452;  // int[5]: visual channels of optional body parts; each is hidden with a chance of one half at spawn
constexpr u32 a_ShapeChannels = 2476;  // int[4][6]: parameter: four channels of bones hidden for each of six shapes
constexpr u32 f_TurnMaxAttack = 2596;  // float: maximum turn speed during attacks (data)
constexpr u32 f_TurnMaxRange = 2600;  // float: parameter: maximum turn speed while the approach test answers 1
constexpr u32 f_TurnFactor = 2604;  // float: turn speed factor (1, 1.1, 1.2, 1.3, 1.5 or 2)
constexpr u32 b_Signal111 = 2608;  // bool: set by message 111; cleared at registration
constexpr u32 o_Self = 2612;  // object: the actor itself (set at initialisation)
constexpr u32 k_HomeZone = 2616;  // key: key of the zone named by the spawn order (value word)
constexpr u32 f_FreezeTime = 2620;  // float: freeze duration from the freeze order; becomes the end time when the freeze starts
constexpr u32 i_FreezeStartAction = 2624;  // int: action started when the freeze starts (x of vector 1 of the freeze order, rounded)
constexpr u32 a_AttackFlags = 2628;  // int[10]: flag word of each attack slot (bit 0x1, 0x2, 0x10, 0x200 masks; 0x20 needs the level state flag)
constexpr u32 f_BlockHold = 2676;  // float: how long a block is held (seconds)
constexpr u32 f_BlockDelay = 2680;  // float: delay before the next block (seconds)
constexpr u32 i_BlockLimit = 2684;  // int: blocks allowed in a row (-1 unlimited)
constexpr u32 f_DamageScaleBack = 2688;  // float: damage factor used at the back (designer value)
constexpr u32 o_HalfTemplate = 2696;  // object: designer object duplicated as the second half of a soldier cut in two
constexpr u32 b_DodgeMove = 2700;  // bool: a strafe or jump-forward move order is running
constexpr u32 f_GroundBehindDist = 2704;  // float: distance to the ground point found 2 units behind
constexpr u32 b_WeaponFxStill = 2708;  // bool: parameter: fade kinds kept but the per-frame fade does not run
constexpr u32 b_HasWounds = 2712;  // bool: parameter: the shape has the six flash slots
constexpr u32 f_TurnAccelAttack = 2720;  // float: turn acceleration during attacks (data)
constexpr u32 b_AllowOrderKind4 = 2728;  // bool: parameter: order kind 4 allowed
constexpr u32 b_HasFreezeOrder = 2736;  // bool: a freeze order (control message id 7, type 9) is stored
constexpr u32 i_LifeMax = 2740;  // int: hit count given by the data or by notification 556 (i_Life starts from it)
constexpr u32 f_CooldownTime = 2744;  // float: parameter: seconds between two answers 1 of SandMan_fn_TryCooldown
constexpr u32 a_IdleActions = 2748;  // int[3]: the three idle action numbers (first = default idle)
constexpr u32 f_AttackInterval = 2768;  // float: designer seconds between two attacks
constexpr u32 f_DamageScaleFlank = 2776;  // float: damage factor used on the flank (designer value)
constexpr u32 a_PathPoints = 2780;  // vec[100]: way points of the current path (array header word at this offset, elements from +4, 12 bytes each); index 0 = destination, walked from high index down to 0
constexpr u32 i_ActorType = 3988;  // int: actor type for the actor list registration
constexpr u32 a_Allies = 3992;  // object[20]: objects touching the actor (the allies list, also called the communication stack)
constexpr u32 a_ActionWords = 4076;  // int[]: the model's action words (flags in the high byte); looked up by action number
constexpr u32 f_EntrySpeed = 4960;  // float: speed of the entry move after a spawn (2, 3 and 5 added for property bits 29, 30, 31)
constexpr u32 b_NoRise = 4964;  // bool: parameter: action 90 after the collapse instead of staying buried
constexpr u32 b_UseGrid = 4972;  // bool: grid bookkeeping on (set at initialisation when the world has a grid)
constexpr u32 b_GroundBehind = 4976;  // bool: the ray down from 2 units behind found ground
constexpr u32 f_MoundGro33 = 4980;  // float: parameter: graphic parameter 33 of o_MoundBone3
constexpr u32 b_ScreenPulse = 4984;  // bool: parameter: screen pulse used
constexpr u32 f_TeleportFxFade = 4988;  // float: teleport glow fade time
constexpr u32 b_AllowOrderKind5 = 4992;  // bool: parameter: order kind 5 allowed
constexpr u32 f_TurnSpeed = 4996;  // float: current turn speed
constexpr u32 a_AttackActions = 5004;  // int[10]: the attack action numbers (0 = empty)
constexpr u32 f_AttackReach = 5048;  // float: largest attack distance of the used attack slots less 0.5, not below 0 (set at initialisation)
constexpr u32 f_Damage = 5060;  // float: damage sent with the soldier's own hits (times f_DamageScale)
constexpr u32 b_Flag5064 = 5064;  // int: allows the recovery reaction 95 (read by the hurt choice)
constexpr u32 b_DodgeRight = 5068;  // bool: while b_DodgeMove is set the best action is a move 21
constexpr u32 f_SandStrikeDuration = 5072;  // float: duration of the disintegration envelope and fast-forward started by a type-6 sand strike
constexpr u32 o_ExtraFx = 5088;  // object: effect object destroyed with the soldier effects
constexpr u32 f_MoundGro34 = 5092;  // float: parameter: graphic parameter 34 of o_MoundBone3
constexpr u32 f_MoundHold = 5096;  // float: parameter: mound fade start after its start
constexpr u32 v_ToTargetDir = 5100;  // vec: v_ToTarget normalised
constexpr u32 i_AttackSide = 5112;  // int: side of the target the actor stands on: 1 front, 2 flank, 3 back
constexpr u32 f_AnimRatio = 5116;  // float: animation ratio of the actor (divisor of the message-552 turn time)
constexpr u32 f_AttackBonusFront = 5120;  // float: attack chance bonus on the front side (designer value)
constexpr u32 a_WeaponTips = 5124;  // vec[3]: local point on weapon i
constexpr u32 a_SpeedHistory = 5164;  // vec[5]: the target's last five speed samples
constexpr u32 i_CellHere = 5228;  // int: grid cell value at v_Position
constexpr u32 o_SparkObject = 5232;  // object: object whose graphic-element list receives impact elements (0 none)
constexpr u32 a_ExtraChannels = 5236;  // int[25]: parameter: channels whose bones show another object graphics; element i at 5240 + 4i, addressed directly
constexpr u32 f_TurnAccelNormal = 5348;  // float: turn acceleration outside the special cases (data)
constexpr u32 o_Channel2Bone = 5360;  // object: own bone of channel 2 (set at initialisation)
constexpr u32 f_Disintegrate = 5364;  // float: above 0: the soldier turns to sand when it dies (death action 95 instead of 87)
constexpr u32 f_Action41Chance = 5372;  // float: parameter: chance in percent tested by SandMan_fn_TestChance
constexpr u32 f_AttackDeltaZMin = 5376;  // float: parameter: smallest height difference for an attack
constexpr u32 f_BlockBonusFront = 5384;  // float: block chance bonus on the front side, used in the block behaviour (designer value)
constexpr u32 i_ActionsSinceMove = 5396;  // int: counters of SandMan_fn_CountAction: actions counted since the last action of kind 0 (moves), 1 and 2 (attacks)
constexpr u32 i_ActionsSinceKind1 = 5400;  // int: counters of SandMan_fn_CountAction: actions counted since the last action of kind 0 (moves), 1 and 2 (attacks)
constexpr u32 i_ActionsSinceAttack = 5404;  // int: counters of SandMan_fn_CountAction: actions counted since the last action of kind 0 (moves), 1 and 2 (attacks)
constexpr u32 i_SavedCellValue = 5408;  // int: value the marked cell held before the actor wrote 32 into it
constexpr u32 i_CellFront = 5412;  // int: grid cell value one sight length in front
constexpr u32 i_CellBack = 5416;  // int: grid cell value one sight length behind
constexpr u32 i_CellLeft = 5420;  // int: grid cell value one unit to the left
constexpr u32 i_SkinModifierFirst = 5424;  // int: parameter: first type-23 data id switched off at the sand appearance
constexpr u32 v_ToTarget = 5448;  // vec: target position minus own position
constexpr u32 b_AllowOrderKind1 = 5460;  // bool: parameter: the soldier may give itself combat orders of kind 1
constexpr u32 b_TwoStances = 5468;  // bool: parameter: second stance shown by modifiers 9/10 and the sway
constexpr u32 f_AttackTickPeriod = 5472;  // float: seconds between attack ticks
constexpr u32 i_GuardAfterEngages = 5480;  // int: parameter: engagements after which the soldier guards (0 never)
constexpr u32 a_ToTargetHistory = 5484;  // vec[5]: the last five horizontal v_ToTarget samples
constexpr u32 b_WeaponFx = 5548;  // bool: parameter: weapons fade
constexpr u32 i_SkinModifierLast = 5552;  // int: parameter: last such data id
constexpr u32 f_MoundGro1 = 5568;  // float: parameter: graphic parameter 1 of o_MoundBone3
constexpr u32 o_MoundTemplate = 5572;  // object: parameter: object duplicated as the mound
constexpr u32 o_MoundBone2 = 5576;  // object: mound channel-2 bone (type-23 data id 0)
constexpr u32 o_SandTrail1 = 5584;  // object: first of three trail objects that get one element each when the soldier dies as sand (with b_CountsLife)
constexpr u32 o_SandTrail2 = 5588;  // object: second sand trail object
constexpr u32 o_SandTrail3 = 5592;  // object: third sand trail object
constexpr u32 i_Power = 5724;  // int: power of the soldier's own hits (sent as i_HurtPower)
constexpr u32 b_CheckEveryFrame = 5728;  // bool: designer parameter: probes and checks that normally run every 2nd or 5th frame run every frame
constexpr u32 a_AllySeen = 5736;  // int[20]: set to 1 for each listed ally
constexpr u32 i_MoveRequest = 5820;  // int: requested move direction (1 right, 2 left, 3 forward, 4 back; 0 none)
constexpr u32 f_MoveRequestTime = 5824;  // float: time the move request was last served (served at most every 0.5 s)
constexpr u32 i_LifeReserveStart = 5828;  // int: parameter: start value of i_LifeReserve (restored at initialisation and on recovery)
constexpr u32 f_AttackThreshold = 5832;  // float: parameter: an attack needs a threshold value above it (SandMan_fn_CanAttackNow)
constexpr u32 b_CanLeap = 5836;  // bool: parameter: action 7 and the jump are allowed
constexpr u32 f_ZoneReachMargin = 5840;  // float: parameter: distance added to f_AttackReach
constexpr u32 o_Linked = 5844;  // object: copy showing the other half of a soldier cut in two (made by the cut-in-two death); runs at the soldier time scale, destroyed with the soldier effects
constexpr u32 v_LayoutSlotPos = 5848;  // vec: position of the actor's slot in the target's layout (0 = none)
constexpr u32 v_MarkedCell = 5860;  // vec: centre of the grid cell the actor marked (the raw position right after initialisation)
constexpr u32 i_CellRight = 5876;  // int: grid cell value one unit to the right
constexpr u32 b_ObstacleBehind = 5880;  // bool: the backward ray hit something
constexpr u32 f_DisintegrationOut = 5884;  // float: parameter: disintegration fall time
constexpr u32 o_Mound2 = 5888;  // object: second mound object (messages 110/111)
constexpr u32 i_TeleportHurtKind = 5892;  // int: first hurt field of the teleport attack
constexpr u32 f_TurnAccelRun = 5896;  // float: turn acceleration when running on a direct link (data)
constexpr u32 f_HeightMin = 5908;  // float: lowest height above the goal at which the soldier fights (set by the group object)
constexpr u32 v_FreezePos = 5916;  // vec: position of the freeze order (vector 2 of the order)
constexpr u32 i_AllyCount = 5928;  // int: entries of a_Allies
constexpr u32 f_DamageScaleFront = 5932;  // float: damage factor used on the front side (designer value)
constexpr u32 b_CanRetrieveStanding = 5936;  // bool: designer switch: the standing retrieve is allowed
constexpr u32 v_StartPos = 5940;  // vec: position at initialisation
constexpr u32 b_DodgeLeft = 5952;  // bool: while b_DodgeMove is set the best action is a move 20
constexpr u32 v_GroundBehind = 5956;  // vec: that ground point
constexpr u32 o_MoundBone3 = 5980;  // object: mound channel-3 bone (particle graphic)
constexpr u32 v_Sight = 5988;  // vec: own sight direction (refreshed every frame)
constexpr u32 v_FromTargetDirXY = 6000;  // vec: v_FromTarget normalised in the horizontal plane
constexpr u32 f_HeightMax = 6012;  // float: highest height above the goal at which the soldier fights (set by the group object)
constexpr u32 f_TargetSpeed = 6016;  // float: speed of the target
constexpr u32 a_AttackFollowUps = 6020;  // int[10]: action to play after attack i connects; values below 1 mean none
constexpr u32 a_WeaponChannels = 6064;  // int[3]: bone channel of the actor's shape that carries weapon i
constexpr u32 o_MoundBone1 = 6088;  // object: mound channel-1 bone (rises)
constexpr u32 f_TeleportHold = 6092;  // float: parameter of SandMan_fn_MayTeleportTo
constexpr u32 f_TurnBlend = 6104;  // float: this frame's turn fraction (dt x turn speed, at most 1)
constexpr u32 v_FromTarget = 6108;  // vec: own position minus target position
constexpr u32 v_FromTargetDir = 6120;  // vec: v_FromTarget normalised
constexpr u32 o_RefPointBone = 6132;  // object: bone object of animation channel 30 (set at initialisation); its position is the actor's reference point
constexpr u32 b_NoRushAfter51 = 6136;  // bool: parameter: no rush while b_Action51 is set
constexpr u32 i_SpawnModeFlags = 6140;  // int: flags set from the spawn order
constexpr u32 f_AttackChanceBase = 6144;  // float: designer attack chance
constexpr u32 i_BlockRetreatLimit = 6148;  // int: parameter: blocking needs i_RetreatCount of at least this value
constexpr u32 i_CounterLimit = 6152;  // int: counter-attacks allowed (-1 none)
constexpr u32 a_WeaponTemplates = 6156;  // object[3]: template object of weapon i, 0 = no weapon i
constexpr u32 f_BuriedDuration = 6172;  // float: seconds buried after a collapse
constexpr u32 f_TurnMaxRun = 6176;  // float: maximum turn speed when running on a direct link (data)

// Words of the stored messages read one by one.
constexpr u32 i_PendingOrderId = 812;  // int: id of msg_PendingOrder (0 none)
constexpr u32 o_OrderObject = 820;     // object: object of msg_Order
constexpr u32 i_OrderType = 856;       // int: type word of msg_Order
constexpr u32 i_PrevOrderType = 988;   // int: type word of msg_PrevOrder

// Element counts of the arrays the frame walks.
constexpr i32 C_NbReceived = 5;
constexpr i32 C_NbAttackSlots = 10;
constexpr i32 C_NbHitStates = 5;
constexpr i32 C_NbWeapons = 3;
constexpr i32 C_NbTimeScales = 6;
constexpr i32 C_NbAllies = 20;
constexpr i32 C_NbActionWords = 220;

}  // namespace SandManVar

// The soldier model: its name and the layout its variables file must fit.
extern const MOD_tdst_Model SANDMAN_gst_Model;
