#include "app/replay/Outcome.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameManager.h"

namespace replay {

namespace {

// The balance as the store holds it: reading it through the balance itself
// would make one, which loads and may save.
int coins(uw::Engine& engine) { return engine.service<uw::SettingsStore>().get_int("COINS_EARNED", 0); }

}  // namespace

Outcome& Outcome::watch(uw::Engine& engine) { return engine.install(std::make_unique<Outcome>(engine)); }

Outcome::Outcome(uw::Engine& engine) : engine_(engine), coins_at_start_(coins(engine)) {}

void Outcome::on_frame_end() {
    const GameManager& game = GameManager::Instance();
    if (game.GameStatus == status_) return;
    status_ = game.GameStatus;
    const bool won = status_ == "Win", lost = status_ == "Loose";
    if (!won && !lost) return;
    if (results_.size() < kNamedResults)
        results_.push_back("mission " + std::to_string(game.CurrentLevel) + (won ? " won" : " lost"));
    else
        ++(won ? more_won_ : more_lost_);
}

std::string Outcome::text() const {
    std::string out;
    for (const std::string& r : results_) out += (out.empty() ? "" : ", ") + r;
    if (out.empty()) out = "no mission won or lost";
    if (more_won_ + more_lost_ > 0)
        out += ", then " + std::to_string(more_won_) + " more won and " + std::to_string(more_lost_) +
               " more lost";
    const int now = coins(engine_);
    const long long more = static_cast<long long>(now) - coins_at_start_;
    out += "; " + std::to_string(now) + " coins (";
    if (more == 0)
        out += "as many as at the start)";
    else
        out +=
            std::to_string(more > 0 ? more : -more) + (more > 0 ? " more" : " fewer") + " than at the start)";
    return out;
}

}  // namespace replay
