/*
 * Drives the fight's animators from one timed sequence started at creation. Each wait counts from
 * the step before it, so 0.05, 1.5, 1.5, 5 and 2 s put the steps at 0.05, 1.55, 3.05, 8.05 and
 * 10.05 s. The figures are changed inside scripted steps labelled with the place they run from.
 */
#include "story/FightingScene.h"

#include "platform/core/Engine.h"
#include "story/Scripted.h"

UW_DESCRIBE(FightingScene, uw::Component) {
    d.field("gangsters", &FightingScene::gangsters)
        .field("player", &FightingScene::player)
        .field("companion", &FightingScene::companion)
        .field("Canvas", &FightingScene::Canvas)
        .seq("Fight", &FightingScene::Fight)
        .op("FadeOut", &FightingScene::FadeOut);
}

void FightingScene::on_create() {
    // Set before the sequence starts, so the companion is told to run ahead of the first wait.
    story::scripted(*this, "create", [this] { companion->set_bool("run", true); });
    start_sequence(Fight(), "Fight");
}

void FightingScene::FadeOut() { Canvas->set_active(true); }

uw::Sequence FightingScene::Fight() {
    co_await uw::wait_seconds(0.05);
    story::scripted(*this, "Fight", [this] { player->set_bool("hurt", true); });

    co_await uw::wait_seconds(1.5);
    for (const uw::Ref<uw::Animator>& gangster : gangsters) {
        story::scripted(*this, "Fight", [&] {
            gangster->set_bool("walk", false);
            gangster->transform().look_at(player->transform().position());
        });
    }

    co_await uw::wait_seconds(1.5);
    story::scripted(*this, "Fight", [this] {
        // Index 1 needs two entries. With fewer, the return leaves only this lambda, so the
        // overlay and the scene's end still follow.
        if (gangsters.size() < 2) {
            uw::log_error(uw::Engine::describe(this) +
                          ": the player figure turns to the second of the "
                          "gangsters, and there are " +
                          std::to_string(gangsters.size()));
            return;
        }
        player->transform().look_at(gangsters[1]->transform().position());
    });

    co_await uw::wait_seconds(5);
    story::scripted(*this, "Fight", [this] { FadeOut(); });

    co_await uw::wait_seconds(2);
    game_object().set_active(false);
}
