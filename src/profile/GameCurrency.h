#pragma once
// The coin balance ("bucks"), kept in the settings store under
// "COINS_EARNED". Every reward and every purchase goes through it.

#include <cstdint>

#include "platform/core/Describe.h"

class GameCurrency {
    UW_RECORD(GameCurrency)
public:
    // The one balance, made and loaded on first use, kept until the end.
    static GameCurrency& Instance();

    int32_t Currency() const { return _currency; }
    // Takes a signed change, never a new total: plus a reward, minus a
    // price. Adds it in 32-bit arithmetic (a sum past the largest balance
    // wraps round, as the game has always done), then saves and flushes.
    void set_Currency(int32_t change);

    void Load();
    void Save();

    // Reloads the balance if it exists, after the store was emptied.
    static void reload_if_created();
    // Test hook: drops the balance so that the next Instance() makes and
    // loads a new one, as a fresh process would. The game never calls it.
    static void forget_instance_for_tests();

private:
    GameCurrency() = default;
    int32_t _currency = 0;
};
