#include "mission/Level_Data.h"

UW_DESCRIBE(Level_Data, uw::NoBase) {
    d.field("Level_Object", &Level_Data::Level_Object)
        .field("Spawn_Point", &Level_Data::Spawn_Point)
        .field("Objective", &Level_Data::Objective)
        .field("Level_Time", &Level_Data::Level_Time)
        .field("WholeInstruction", &Level_Data::WholeInstruction)
        .field("Instruction", &Level_Data::Instruction)
        .field("FailedInfo", &Level_Data::FailedInfo);
}
