#pragma once
// Test hook: forgets the profile, the balance and the game state, so that
// each test starts as a fresh process would. The game never calls it.

#include "profile/GameCurrency.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"

inline void forget_profile_singletons_for_tests() {
    Preferences::forget_instance_for_tests();
    GameCurrency::forget_instance_for_tests();
    GameManager::forget_instance_for_tests();
}
