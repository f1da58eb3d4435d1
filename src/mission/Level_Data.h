#pragma once
// One mission of the mission scene, in mission order: where its content
// lives, where the player starts, how many objectives it has, where its
// clock starts, what its instructions say and the hint its failure
// offers. All of it is scene data.

#include <cstdint>
#include <string>

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"

class Level_Data {
    UW_RECORD(Level_Data)
public:
    uw::Ref<uw::GameObject> Level_Object;      // the mission's content; inactive until it is played
    uw::Ref<uw::GameObject> Spawn_Point;       // its position and rotation place the player
    int32_t Objective = 0;                     // copied into the game state's counter at the start
    float Level_Time = 0;                      // seconds the clock starts from
    uw::Ref<uw::GameObject> WholeInstruction;  // the full-screen instruction panel
    std::string Instruction;                   // the line of the instruction bar
    uw::Ref<uw::GameObject> FailedInfo;        // what "Why?" shows once it is lost; may be absent
};
