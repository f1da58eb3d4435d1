/*
 * Keeps the profile's values in memory and copies them whole to and from the engine's settings
 * store under fixed string keys. Getters read the fields, while each setter changes one field and
 * runs Save(), which writes every key and flushes. The single instance is loaded when first asked
 * for, and Reset() empties the store before loading again. The Bool helpers bypass the instance
 * and go straight to the store. The description at the end exposes the same accessors by name.
 */
#include "profile/Preferences.h"

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameCurrency.h"

namespace {

// Null means not loaded yet: Instance() tests for it, and the test hook sets it back to force a
// fresh load.
Preferences* g_profile = nullptr;

// Asked of the current engine at each call and not cached, so no reference is kept across a change
// of engine.
uw::SettingsStore& store() { return uw::Engine::current().service<uw::SettingsStore>(); }

// Scenarios find the profile by name before the game has touched it.
[[maybe_unused]] const uw::TypeInfo& g_described = Preferences::static_type();

}  // namespace

Preferences& Preferences::Instance() {
    if (!g_profile) {
        g_profile = new Preferences();  // lives as long as the process
        g_profile->Load();
    }
    return *g_profile;
}

void Preferences::forget_instance_for_tests() {
    // Deleting null does nothing, so the hook may run before a profile exists. A reference taken
    // earlier from Instance() must not be used afterwards.
    delete g_profile;
    g_profile = nullptr;
}

// The keys must match those in Save() letter for letter, case included, as in "Playerno": a key
// changed on one side alone would read as its default at the next launch.
void Preferences::Load() {
    auto& s = store();
    level_ = s.get_int("level", 1);
    rateUs_ = s.get_int("rateUs", 1);
    levelUnlock_ = s.get_int("levelUnlock", 1);
    playerno_ = s.get_int("Playerno", 1);
    headGard_ = s.get_int("headGard", 0);
    lowerGard_ = s.get_int("lowerGard", 0);
    shieldvalue_ = s.get_int("shieldvalue", 0);
    timebucks_ = s.get_int("timebucks", 0);
    healthbucks_ = s.get_int("healthbucks", 0);
    totalbucks_ = s.get_float("totalbucks", 0.0f);
    autoHeadShoot_ = s.get_int("autoHeadShoot", 0);
    autoAim_ = s.get_int("autoAim", 0);
    autoReload_ = s.get_int("autoReload", 0);
    revivePotion_ = s.get_int("revivePotion", 0);
    life_ = s.get_int("life", 0);
}

// Writes all fifteen fields even when one changed. A value put directly into the store under one
// of these keys is therefore overwritten by the next setter, unless Load() has read it first.
void Preferences::Save() {
    auto& s = store();
    s.set_int("level", level_);
    s.set_int("rateUs", rateUs_);
    s.set_int("levelUnlock", levelUnlock_);
    s.set_int("Playerno", playerno_);
    s.set_int("headGard", headGard_);
    s.set_int("lowerGard", lowerGard_);
    s.set_int("shieldvalue", shieldvalue_);
    s.set_int("timebucks", timebucks_);
    s.set_int("healthbucks", healthbucks_);
    s.set_float("totalbucks", totalbucks_);
    s.set_int("autoHeadShoot", autoHeadShoot_);
    s.set_int("autoAim", autoAim_);
    s.set_int("autoReload", autoReload_);
    s.set_int("revivePotion", revivePotion_);
    s.set_int("life", life_);
    s.flush();
}

void Preferences::Reset() {
    auto& s = store();
    s.delete_all();
    s.flush();
    // With the keys gone, every field falls to the default given in Load(), such as 1 for the
    // level. Without this the next setter would save the old fields back.
    Load();
    // The balance went with the store; a stale one in memory would be
    // written back by the next purchase or reward.
    GameCurrency::reload_if_created();
}

bool Preferences::GetBool(const std::string& key) { return store().get_int(key, 0) == 1; }

bool Preferences::GetBool(const std::string& key, bool defaultValue) {
    auto& s = store();
    // Tells a missing key from a stored 0: with a default of true, a missing key gives true and a
    // stored 0 gives false.
    if (!s.has_key(key)) return defaultValue;
    return s.get_int(key, 0) == 1;
}

void Preferences::SetBool(const std::string& key, bool value) { store().set_int(key, value ? 1 : 0); }

UW_DESCRIBE(Preferences, uw::NoBase) {
    using P = Preferences;
    // The setters here go through the set_ accessors, so a write by name also saves and flushes
    // the whole profile.
    d.property<int32_t>(
         "Level", [](P& p) { return p.Level(); }, [](P& p, int32_t v) { p.set_Level(v); })
        .property<int32_t>(
            "RateUs", [](P& p) { return p.RateUs(); }, [](P& p, int32_t v) { p.set_RateUs(v); })
        .property<int32_t>(
            "LevelUnlock", [](P& p) { return p.LevelUnlock(); },
            [](P& p, int32_t v) { p.set_LevelUnlock(v); })
        .property<int32_t>(
            "CurrentPlayer", [](P& p) { return p.CurrentPlayer(); },
            [](P& p, int32_t v) { p.set_CurrentPlayer(v); })
        .property<int32_t>(
            "HeadGard", [](P& p) { return p.HeadGard(); }, [](P& p, int32_t v) { p.set_HeadGard(v); })
        .property<int32_t>(
            "LowerGard", [](P& p) { return p.LowerGard(); }, [](P& p, int32_t v) { p.set_LowerGard(v); })
        .property<int32_t>(
            "ShieldValue", [](P& p) { return p.ShieldValue(); },
            [](P& p, int32_t v) { p.set_ShieldValue(v); })
        .property<int32_t>(
            "TimeBucks", [](P& p) { return p.TimeBucks(); }, [](P& p, int32_t v) { p.set_TimeBucks(v); })
        .property<int32_t>(
            "HealthBucks", [](P& p) { return p.HealthBucks(); },
            [](P& p, int32_t v) { p.set_HealthBucks(v); })
        .property<float>(
            "TotalBucks", [](P& p) { return p.TotalBucks(); }, [](P& p, float v) { p.set_TotalBucks(v); })
        .property<int32_t>(
            "AutoHeadShoot", [](P& p) { return p.AutoHeadShoot(); },
            [](P& p, int32_t v) { p.set_AutoHeadShoot(v); })
        .property<int32_t>(
            "AutoAim", [](P& p) { return p.AutoAim(); }, [](P& p, int32_t v) { p.set_AutoAim(v); })
        .property<int32_t>(
            "AutoReload", [](P& p) { return p.AutoReload(); }, [](P& p, int32_t v) { p.set_AutoReload(v); })
        .property<int32_t>(
            "RevivePotion", [](P& p) { return p.RevivePotion(); },
            [](P& p, int32_t v) { p.set_RevivePotion(v); })
        .property<int32_t>(
            "Life", [](P& p) { return p.Life(); }, [](P& p, int32_t v) { p.set_Life(v); })
        .op("Load", &P::Load)
        .op("Save", &P::Save)
        .op("Reset", &P::Reset)
        .singleton(&P::Instance);
}
