/*
 * Copies the fixed application name, product name, support contact and store page into one
 * AdConfig for the engine's ad service.
 */
#include "content/GameSettings.h"

#include "platform/core/Engine.h"
#include "platform/services/AdService.h"

void apply_game_settings(uw::Engine& engine) {
    uw::AdConfig config;
    config.application_name = settings::kApplicationName;
    config.product_name = settings::kProductName;
    config.support_email = settings::kSupportEmail;
    config.store_page = settings::kStorePage;
    engine.service<uw::AdService>().set_config(config);
}
