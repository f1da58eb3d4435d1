#include "platform/replay/Playback.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/services/AdService.h"
#include "platform/services/Application.h"
#include "platform/services/RecordingAdService.h"
#include "platform/store/DiskStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"

namespace uw::replay {

Header header_of(const Engine& engine, std::string version, uint64_t seed, int start_scene) {
    Header h;
    h.version = std::move(version);
    h.seed = seed;
    h.frame_time = engine.frame_time();
    h.load_time = engine.load_time();
    h.start_scene = start_scene;
    if (const auto* app = engine.find_service<Application>()) h.platform = app->platform();
    if (const auto* ads = dynamic_cast<const RecordingAdService*>(engine.find_service<AdService>()))
        h.ads = Ads{ads->rewarded() == RecordingAdService::Rewarded::Complete, ads->rewarded_after()};
    if (auto* store = engine.find_service<SettingsStore>()) {
        h.settings = store->entries();
        if (auto* disk = dynamic_cast<DiskStore*>(store)) h.store_said = disk->unreported();
    }
    return h;
}

void set_up(Engine& engine, const Header& header) {
    engine.set_frame_time(header.frame_time);
    engine.set_load_time(header.load_time);
    if (header.ads) {
        if (auto* ads = dynamic_cast<RecordingAdService*>(&engine.service<AdService>()))
            ads->set_rewarded(header.ads->rewarded_complete ? RecordingAdService::Rewarded::Complete
                                                            : RecordingAdService::Rewarded::Unavailable,
                              header.ads->rewarded_after);
    }
    if (header.platform) engine.service<Application>().set_platform(*header.platform);
}

void put_settings(SettingsStore& store, const Header& header) {
    for (const auto& [key, value] : header.settings) {
        if (const int32_t* i = std::get_if<int32_t>(&value))
            store.set_int(key, *i);
        else if (const float* f = std::get_if<float>(&value))
            store.set_float(key, *f);
        else
            store.set_string(key, std::get<std::string>(value));
    }
    store.flush();
}

namespace {

class StoreSaid : public Service {
public:
    StoreSaid(Engine& engine, std::vector<std::pair<LogLevel, std::string>> lines)
        : engine_(engine), lines_(std::move(lines)) {}
    void on_frame_begin() override {
        for (auto& [level, text] : lines_) engine_.log().write(level, std::move(text));
        lines_.clear();
    }

private:
    Engine& engine_;
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

}  // namespace

void say_what_the_store_said(Engine& engine, const Header& header) {
    if (!header.store_said.empty()) engine.install(std::make_unique<StoreSaid>(engine, header.store_said));
}

namespace {

std::string click(Engine& engine, const Event& event, GameObject** clicked) {
    const Scene* scene = engine.active_scene();
    if (!scene) return "no scene is running to touch " + word(event.name) + " in";
    GameObject* o = find_namesake(*scene, event.name, event.namesake);
    if (clicked) *clicked = o;
    const std::string which = event.namesake > 1 ? " (the " + std::to_string(event.namesake) + "th)" : "";
    if (!o) return "scene " + std::to_string(scene->build_index()) + " holds no " + word(event.name) + which;
    auto* b = o->get_component<Button>();
    if (!b) return word(event.name) + which + " is no button";
    if (std::string why = b->click(); !why.empty())
        return word(event.name) + which + " does not respond: " + why;
    return {};
}

}  // namespace

std::string feed(Engine& engine, const Event& event, GameObject** clicked) {
    Input& input = engine.service<Input>();
    switch (event.kind) {
        case Event::Kind::Press:
            input.press(event.name);
            break;
        case Event::Kind::Release:
            input.release(event.name);
            break;
        case Event::Kind::KeyDown:
            input.key_down(event.name);
            break;
        case Event::Kind::KeyUp:
            input.key_up(event.name);
            break;
        case Event::Kind::Axis:
            input.set_axis(event.name, static_cast<float>(event.value));
            break;
        case Event::Kind::FrameTime:
            engine.set_frame_time(event.value);
            break;
        case Event::Kind::Click:
            return click(engine, event, clicked);
    }
    return {};
}

int namesake(const Scene& scene, const GameObject& o, std::string_view path) {
    int n = 0, mine = 0;
    scene.for_each_object([&](GameObject* g) {
        if (mine || g->name() != o.name()) return;
        if (g->path() == path) ++n;
        if (g == &o) mine = n;
    });
    return mine;
}

GameObject* find_namesake(const Scene& scene, std::string_view path, int n) {
    GameObject* found = nullptr;
    int seen = 0;
    scene.for_each_object([&](GameObject* g) {
        if (found || !path.ends_with(g->name()) || g->path() != path) return;
        if (++seen == n) found = g;
    });
    return found;
}

void LogDigest::read(const Log& log, uint64_t upto) {
    if (upto <= next_) return;
    const LogLines fresh = log.since(next_);
    if (fresh.missed() > 0) complete_ = false;
    for (const LogLine& l : fresh) {
        if (l.seq >= upto) break;
        add(l);
    }
    next_ = upto;
}

void LogDigest::add(const LogLine& line) {
    ++lines_;
    const std::string text = Log::format(line) + "\n";
    for (unsigned char c : text) {
        hash_ ^= c;
        hash_ *= 1099511628211ull;  // FNV-1a's prime
    }
}

}  // namespace uw::replay
