#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/reflect/Path.h"
#include "platform/store/SettingsStore.h"
#include "support/GameFixture.h"

namespace {

// Remembers the order of writes and flushes.
class RecordingStore : public uw::MemoryStore {
public:
    // Keys in the order they were written, with "<flush>" for a flush. set_string is not
    // overridden, so text writes leave no entry.
    std::vector<std::string> calls;
    // Logs the key, then passes the value on to MemoryStore so that later reads still find it.
    void set_int(const std::string& k, int32_t v) override {
        calls.push_back(k);
        MemoryStore::set_int(k, v);
    }
    void set_float(const std::string& k, float v) override {
        calls.push_back(k);
        MemoryStore::set_float(k, v);
    }
    void flush() override {
        calls.push_back("<flush>");
        MemoryStore::flush();
    }
};

class Profile : public uw::testing::GameTest {
protected:
    // The base fixture takes over the store made here; recording() relies on its being this type.
    Profile() : GameTest(std::make_unique<RecordingStore>()) {}

    // The unchecked cast holds only because the constructor supplied a RecordingStore; with
    // another store type it would be undefined behaviour.
    RecordingStore& recording() { return static_cast<RecordingStore&>(store); }
};

// The order is part of the expectation: one save must write the keys in this sequence. The index
// also sets the sample values in the next but one test, so moving a key changes the numbers
// expected there.
const std::vector<std::string> kProfileKeys = {"level",       "rateUs",       "levelUnlock",   "Playerno",
                                               "headGard",    "lowerGard",    "shieldvalue",   "timebucks",
                                               "healthbucks", "totalbucks",   "autoHeadShoot", "autoAim",
                                               "autoReload",  "revivePotion", "life"};

TEST_F(Profile, AFreshInstallationReadsTheDefaults) {
    const Preferences& p = Preferences::Instance();
    EXPECT_EQ(p.Level(), 1);
    EXPECT_EQ(p.RateUs(), 1);
    EXPECT_EQ(p.LevelUnlock(), 1);
    EXPECT_EQ(p.CurrentPlayer(), 1);
    EXPECT_EQ(p.ShieldValue(), 0) << "the load replaces the initial 50";
    EXPECT_EQ(p.TotalBucks(), 0.0f);
    // The other whole-number fields share the default 0, unlike the four above that start at 1.
    for (int32_t v : {p.HeadGard(), p.LowerGard(), p.TimeBucks(), p.HealthBucks(), p.AutoHeadShoot(),
                      p.AutoAim(), p.AutoReload(), p.RevivePotion(), p.Life()})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(GameCurrency::Instance().Currency(), 0);
    EXPECT_TRUE(store.entries().empty()) << "reading the profile writes nothing";

    const GameManager& g = GameManager::Instance();
    EXPECT_EQ(g.vehicleSelected, 1);
    EXPECT_EQ(g.CurrentLevel, 1);
    EXPECT_FALSE(g.GameStatus.has_value());
    EXPECT_TRUE(g.bikeName.empty());
    EXPECT_EQ(g.CurrentTime, 0.0f);
    EXPECT_EQ(g.Objectives + g.headShootBonus + g.storyNo, 0);
    EXPECT_FALSE(g.car || g.bike || g.isAutoAim || g.isAutoHeadShoot || g.isAutoReload || g.isGameStart);
    // Repeated calls must return the same object, or a change made through one reference would be
    // lost to the next caller.
    EXPECT_EQ(&Preferences::Instance(), &p);
    EXPECT_EQ(&GameManager::Instance(), &g);
}

TEST_F(Profile, TheProfileReadsWhatWasStored) {
    // Each key gets 100 plus its index, so a getter reading the wrong key shows a wrong number:
    // Playerno is index 3 and reads 103, life is index 14 and reads 114. The float key is skipped
    // here and stored as a float below.
    for (size_t i = 0; i < kProfileKeys.size(); ++i)
        if (kProfileKeys[i] != "totalbucks") store.set_int(kProfileKeys[i], static_cast<int32_t>(100 + i));
    store.set_float("totalbucks", 2350.5f);
    // Replaces the 102 that the loop stored, so the getter must give 1 and not 102 or 7.
    store.set_float("levelUnlock", 7.0f);  // the wrong kind reads as the default
    const Preferences& p = Preferences::Instance();
    EXPECT_EQ(p.Level(), 100);
    EXPECT_EQ(p.LevelUnlock(), 1);
    EXPECT_EQ(p.CurrentPlayer(), 103);
    EXPECT_EQ(p.ShieldValue(), 106);
    EXPECT_EQ(p.TotalBucks(), 2350.5f);
    EXPECT_EQ(p.Life(), 114);
}

TEST_F(Profile, AnyWriteStoresTheWholeProfileInOrderAndFlushes) {
    using Write = std::function<void(Preferences&)>;
    // Pairs each setter with the one key it must change. No field loads as -3, so that value marks
    // the changed key.
    const std::vector<std::pair<const char*, Write>> writes = {
        {"level", [](Preferences& p) { p.set_Level(-3); }},
        {"rateUs", [](Preferences& p) { p.set_RateUs(-3); }},
        {"levelUnlock", [](Preferences& p) { p.set_LevelUnlock(-3); }},
        {"Playerno", [](Preferences& p) { p.set_CurrentPlayer(-3); }},
        {"headGard", [](Preferences& p) { p.set_HeadGard(-3); }},
        {"lowerGard", [](Preferences& p) { p.set_LowerGard(-3); }},
        {"shieldvalue", [](Preferences& p) { p.set_ShieldValue(-3); }},
        {"timebucks", [](Preferences& p) { p.set_TimeBucks(-3); }},
        {"healthbucks", [](Preferences& p) { p.set_HealthBucks(-3); }},
        {"totalbucks", [](Preferences& p) { p.set_TotalBucks(-3.0f); }},
        {"autoHeadShoot", [](Preferences& p) { p.set_AutoHeadShoot(-3); }},
        {"autoAim", [](Preferences& p) { p.set_AutoAim(-3); }},
        {"autoReload", [](Preferences& p) { p.set_AutoReload(-3); }},
        {"revivePotion", [](Preferences& p) { p.set_RevivePotion(-3); }},
        {"life", [](Preferences& p) { p.set_Life(-3); }},
    };
    // A full save is the 15 keys followed by a single flush, 16 log entries in all.
    std::vector<std::string> one_save = kProfileKeys;
    one_save.push_back("<flush>");
    for (const auto& [key, write] : writes) {
        SCOPED_TRACE(key);
        // The store is emptied before the instance is dropped and made again; otherwise the new
        // instance would load the -3 saved in the previous round.
        store.delete_all();
        Preferences::forget_instance_for_tests();
        Preferences& p = Preferences::Instance();
        // Cleared after the load, so the log holds just what the setter causes.
        recording().calls.clear();
        write(p);
        EXPECT_EQ(recording().calls, one_save);
        // Stops the test here if keys are missing or extra, before the values are compared one by
        // one.
        ASSERT_EQ(store.entries().size(), kProfileKeys.size());
        for (const auto& k : kProfileKeys) {
            const bool changed = k == key;
            // The fallbacks are chosen so that a missing key fails: 99 matches neither -3 nor 0,
            // and for an unchanged key the fallback -3 is the very value it must not have.
            if (k == "totalbucks")
                EXPECT_EQ(store.get_float(k, 99), changed ? -3.0f : 0.0f);
            else if (changed)
                EXPECT_EQ(store.get_int(k, 99), -3) << k;
            else
                EXPECT_NE(store.get_int(k, -3), -3) << k;
        }
    }
}

TEST_F(Profile, ResetEmptiesTheWholeStore) {
    Preferences& p = Preferences::Instance();
    // Fills the store with profile keys, a balance, flags and keys the profile does not own, so an
    // empty store afterwards proves that more than the profile was cleared.
    p.set_LevelUnlock(6);
    GameCurrency::Instance().set_Currency(900);
    Preferences::SetBool("Pistol1", false);
    Preferences::SetBool("isNotFirstTime", true);
    store.set_int("Vehicle2", 1);
    store.set_string("minimap camera", "ad model's");
    recording().calls.clear();

    p.Reset();
    EXPECT_TRUE(store.entries().empty());
    // One flush and no key: Reset does not write the defaults back after clearing.
    EXPECT_EQ(recording().calls, std::vector<std::string>{"<flush>"});
    // The same instance must already show the defaults, without being dropped and loaded again.
    EXPECT_EQ(p.LevelUnlock(), 1);
    EXPECT_EQ(p.CurrentPlayer(), 1);
    // The stored false is gone, so the fallback true comes through.
    EXPECT_TRUE(Preferences::GetBool("Pistol1", true)) << "an item is locked again";
    EXPECT_EQ(GameCurrency::Instance().Currency(), 0);
    // set_Currency adds to the balance. Had the cached 900 survived the reset, the store would now
    // hold 950 instead of 50.
    GameCurrency::Instance().set_Currency(50);
    EXPECT_EQ(store.get_int("COINS_EARNED", -1), 50) << "no old balance comes back";
}

TEST_F(Profile, StoredFlagsReadTrueOnlyForOne) {
    struct Case {
        const char* name;
        std::function<void(uw::SettingsStore&)> stored;
        // Expected results of GetBool without a fallback, with true and with false. The fallback
        // counts only when the key is missing: a stored 2 reads false even when the fallback is
        // true, and so does a float or text 1.
        bool plain, with_true, with_false;
    };
    const Case cases[] = {
        {"missing", [](uw::SettingsStore&) {}, false, true, false},
        {"1", [](uw::SettingsStore& s) { s.set_int("flag", 1); }, true, true, true},
        {"0", [](uw::SettingsStore& s) { s.set_int("flag", 0); }, false, false, false},
        {"2", [](uw::SettingsStore& s) { s.set_int("flag", 2); }, false, false, false},
        {"-1", [](uw::SettingsStore& s) { s.set_int("flag", -1); }, false, false, false},
        {"the float 1", [](uw::SettingsStore& s) { s.set_float("flag", 1.0f); }, false, false, false},
        {"the text 1", [](uw::SettingsStore& s) { s.set_string("flag", "1"); }, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.delete_all();
        c.stored(store);
        EXPECT_EQ(Preferences::GetBool("flag"), c.plain);
        EXPECT_EQ(Preferences::GetBool("flag", true), c.with_true);
        EXPECT_EQ(Preferences::GetBool("flag", false), c.with_false);
    }
    Preferences::SetBool("flag", true);
    // The fallback -1 tells a flag stored as the integer 0 or 1 from one that was not stored as an
    // integer.
    EXPECT_EQ(store.get_int("flag", -1), 1);
    Preferences::SetBool("flag", false);
    EXPECT_EQ(store.get_int("flag", -1), 0);
}

TEST_F(Profile, TheBalanceTakesSignedChangesIn32BitArithmetic) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        // No value means the key is absent from the store, which must read as a balance of 0.
        std::optional<int32_t> stored;
        int32_t change, want;
    };
    // Sums past either end wrap around: kMax + 1 gives kMin, kMin - 1 gives kMax, and kMax + kMax
    // is 2^32 - 2, which wraps to -2. A balance may also go below zero, as 0 - 1 does.
    const Case cases[] = {
        {1200, -500, 700}, {std::nullopt, 1000, 1000}, {0, -1, -1}, {kMax, 1, kMin},
        {kMin, -1, kMax},  {kMax, kMax, -2},           {-5, 3, -2}, {std::nullopt, kMin, kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.value_or(0)) + " + " + std::to_string(c.change));
        store.delete_all();
        if (c.stored) store.set_int("COINS_EARNED", *c.stored);
        // The balance is kept in the instance, so the stored amount has to be in place before a
        // new instance loads it.
        GameCurrency::forget_instance_for_tests();
        GameCurrency& coins = GameCurrency::Instance();
        EXPECT_EQ(coins.Currency(), c.stored.value_or(0));
        recording().calls.clear();
        coins.set_Currency(c.change);
        EXPECT_EQ(coins.Currency(), c.want);
        EXPECT_EQ(store.get_int("COINS_EARNED", 12345), c.want);
        // A coin change writes its own key and flushes, without saving the profile keys.
        EXPECT_EQ(recording().calls, (std::vector<std::string>{"COINS_EARNED", "<flush>"}));
    }
}

TEST_F(Profile, ScenariosReadAndWriteTheSingletonsByName) {
    // Looks the type up by name, takes its singleton object and follows the path from there. If
    // the type is not found or is no singleton, the check fails and an empty Place comes back, so
    // nothing is dereferenced through a null type.
    auto place = [](const char* type, const char* path) {
        const uw::TypeInfo* t = uw::TypeRegistry::find(type);
        EXPECT_TRUE(t && t->singleton) << type;
        uw::Place out;
        if (t && t->singleton) {
            const std::string wrong = uw::resolve_path(t->singleton(), *t, path, out);
            EXPECT_EQ(wrong, "") << type << path;
        }
        return out;
    };
    // set returns an error text, and an empty one means success.
    EXPECT_EQ(place("Preferences", ".LevelUnlock").set(uw::Value(int32_t{4})), "");
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 4);
    EXPECT_EQ(store.get_int("levelUnlock"), 4) << "a write through the description saves";
    EXPECT_EQ(place("Preferences", ".LevelUnlock").get().as_int(), 4);

    EXPECT_EQ(place("GameManager", ".CurrentLevel").set(uw::Value(int32_t{3})), "");
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 3);
    EXPECT_EQ(place("GameManager", ".GameStatus").set(uw::Value("Win")), "");
    EXPECT_EQ(GameManager::Instance().GameStatus, "Win");
    // An empty Value clears the optional, which is not the same as storing empty text.
    EXPECT_TRUE(place("GameManager", ".GameStatus").set(uw::Value()).empty());
    EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());

    EXPECT_EQ(place("GameCurrency", ".Currency").set(uw::Value(int32_t{500})), "");
    // Writing Currency by name goes through the adding setter as well: 500 and then -200 leave
    // 300, not -200.
    EXPECT_EQ(place("GameCurrency", ".Currency").set(uw::Value(int32_t{-200})), "");
    EXPECT_EQ(GameCurrency::Instance().Currency(), 300);
    EXPECT_EQ(store.get_int("COINS_EARNED"), 300);
}

// Stands in for the mission manager, which puts in the game state's way
// of reaching it as this one does.
class LevelManager : public uw::Component {
    UW_COMPONENT(LevelManager)
public:
    int checks = 0;
    void LevelCheck() { ++checks; }
    void on_create() override {
        GameManager::set_level_checker([](uw::GameObject& controller) {
            auto* m = controller.get_component<LevelManager>();
            if (m) m->LevelCheck();
            return m != nullptr;
        });
    }
};
// Registers the method as a named operation under the type's name.
UW_DESCRIBE(LevelManager, uw::Component) { d.op("LevelCheck", &LevelManager::LevelCheck); }

TEST_F(Profile, LevelCheckCallsTheManagerOnTheGameController) {
    struct Case {
        const char* name;
        const char* tag;
        bool active, with_manager;
        int checks;
    };
    const Case cases[] = {
        {"tagged object with the manager", "GameController", true, true, 1},
        {"no tagged object", "Untagged", true, true, 0},
        {"the tagged object is inactive", "GameController", false, true, 0},
        {"no manager on it", "GameController", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.log().clear();
        auto scene = std::make_unique<uw::Scene>(4, "Mission");
        // Also guards against a search by component type alone: that would find this manager and
        // log no error in the rows that expect one.
        scene->create_object("Decoy").add_component<LevelManager>();  // untagged: never called
        uw::GameObject& controller = scene->create_object("Manager");
        controller.set_tag(c.tag);
        controller.set_active(c.active);
        // Stays null in the row without a manager, which is then judged by the log alone.
        LevelManager* manager = c.with_manager ? &controller.add_component<LevelManager>() : nullptr;
        engine.run_scene(std::move(scene));
        GameManager::Instance().LevelCheck();
        if (manager) {
            EXPECT_EQ(manager->checks, c.checks);
        }
        // A failed lookup logs exactly one error, and a successful call logs none.
        EXPECT_EQ(engine.log().error_count(), c.checks == 1 ? 0u : 1u);
        if (c.checks == 0) {
            EXPECT_TRUE(engine.log().contains(
                "GameManager.LevelCheck: no LevelManager on an object tagged \"GameController\""));
        }
    }
}

}  // namespace
