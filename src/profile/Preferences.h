#pragma once
// The player's profile: mission progress, the chosen vehicle, the stock of
// combat aids and the last mission reward, kept in the settings store.
//
// Each property reads through an accessor named like it (`LevelUnlock()`)
// and writes through `set_<Property>(value)`, which stores the value and
// saves the whole profile, flushing the store: a write is never half kept.
// (Writing a field and then calling Save() yourself is the same thing, so
// there is no way around the accessors.)

#include <cstdint>
#include <string>

#include "platform/core/Describe.h"

class Preferences {
    UW_RECORD(Preferences)
public:
    // The one profile, made and loaded on first use, kept until the end.
    static Preferences& Instance();

    int32_t Level() const { return level_; }
    void set_Level(int32_t v) { write(level_, v); }
    int32_t RateUs() const { return rateUs_; }
    void set_RateUs(int32_t v) { write(rateUs_, v); }
    int32_t LevelUnlock() const { return levelUnlock_; }
    void set_LevelUnlock(int32_t v) { write(levelUnlock_, v); }
    int32_t CurrentPlayer() const { return playerno_; }
    void set_CurrentPlayer(int32_t v) { write(playerno_, v); }
    int32_t HeadGard() const { return headGard_; }
    void set_HeadGard(int32_t v) { write(headGard_, v); }
    int32_t LowerGard() const { return lowerGard_; }
    void set_LowerGard(int32_t v) { write(lowerGard_, v); }
    int32_t ShieldValue() const { return shieldvalue_; }
    void set_ShieldValue(int32_t v) { write(shieldvalue_, v); }
    int32_t TimeBucks() const { return timebucks_; }
    void set_TimeBucks(int32_t v) { write(timebucks_, v); }
    int32_t HealthBucks() const { return healthbucks_; }
    void set_HealthBucks(int32_t v) { write(healthbucks_, v); }
    float TotalBucks() const { return totalbucks_; }
    void set_TotalBucks(float v) { write(totalbucks_, v); }
    int32_t AutoHeadShoot() const { return autoHeadShoot_; }
    void set_AutoHeadShoot(int32_t v) { write(autoHeadShoot_, v); }
    int32_t AutoAim() const { return autoAim_; }
    void set_AutoAim(int32_t v) { write(autoAim_, v); }
    int32_t AutoReload() const { return autoReload_; }
    void set_AutoReload(int32_t v) { write(autoReload_, v); }
    int32_t RevivePotion() const { return revivePotion_; }
    void set_RevivePotion(int32_t v) { write(revivePotion_, v); }
    int32_t Life() const { return life_; }
    void set_Life(int32_t v) { write(life_, v); }

    // Every property from its key; a missing key reads as its default.
    void Load();
    // Every property to its key, then a flush.
    void Save();
    // Empties the whole store (coins, item locks, vehicles too), flushes
    // and loads the defaults.
    void Reset();

    // Stored flags: the integer 1 is true, anything else false. Without a
    // default a missing key reads false; with one, a missing key reads as
    // the default. Writing stores 1 or 0 and does not flush.
    static bool GetBool(const std::string& key);
    static bool GetBool(const std::string& key, bool defaultValue);
    static void SetBool(const std::string& key, bool value);

    // Test hook: drops the profile so that the next Instance() makes and
    // loads a new one, as a fresh process would. The game never calls it.
    static void forget_instance_for_tests();

private:
    Preferences() = default;
    template <class V>
    void write(V& field, V v) {
        field = v;
        Save();
    }

    // Until the first load replaces them.
    int32_t level_ = 1;
    int32_t rateUs_ = 1;
    int32_t levelUnlock_ = 1;
    int32_t playerno_ = 0;
    int32_t headGard_ = 0;
    int32_t lowerGard_ = 0;
    int32_t shieldvalue_ = 50;
    int32_t timebucks_ = 0;
    int32_t healthbucks_ = 0;
    float totalbucks_ = 0;
    int32_t autoHeadShoot_ = 0;
    int32_t autoAim_ = 0;
    int32_t autoReload_ = 0;
    int32_t revivePotion_ = 0;
    int32_t life_ = 0;
};
