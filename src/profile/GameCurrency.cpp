#include "profile/GameCurrency.h"

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

namespace {

GameCurrency* g_currency = nullptr;

uw::SettingsStore& store() { return uw::Engine::current().service<uw::SettingsStore>(); }

[[maybe_unused]] const uw::TypeInfo& g_described = GameCurrency::static_type();

}  // namespace

GameCurrency& GameCurrency::Instance() {
    if (!g_currency) {
        g_currency = new GameCurrency();  // lives as long as the process
        g_currency->Load();
    }
    return *g_currency;
}

void GameCurrency::reload_if_created() {
    if (g_currency) g_currency->Load();
}

void GameCurrency::forget_instance_for_tests() {
    delete g_currency;
    g_currency = nullptr;
}

void GameCurrency::set_Currency(int32_t change) {
    // Signed overflow is undefined; unsigned arithmetic wraps the same way
    // and converts back exactly.
    _currency = static_cast<int32_t>(static_cast<uint32_t>(_currency) + static_cast<uint32_t>(change));
    Save();
}

void GameCurrency::Load() { _currency = store().get_int("COINS_EARNED", 0); }

void GameCurrency::Save() {
    auto& s = store();
    s.set_int("COINS_EARNED", _currency);
    s.flush();
}

UW_DESCRIBE(GameCurrency, uw::NoBase) {
    // A write passes a change, as in the game: `GameCurrency.Currency = 500`
    // adds 500 coins.
    d.property<int32_t>(
         "Currency", [](GameCurrency& c) { return c.Currency(); },
         [](GameCurrency& c, int32_t change) { c.set_Currency(change); })
        .op("Load", &GameCurrency::Load)
        .op("Save", &GameCurrency::Save)
        .singleton(&GameCurrency::Instance);
}
