/*
 * Supplies two small scenes and the described types that scripts reach by name. In the first scene
 * a FixturePanel on the Manager object holds references to the title, bar and panel, and its
 * operations are called through the strings in its description, by buttons as well as by scripts.
 * Its Count is read from the settings store at start, changed by clicks, input and rewards, and
 * written back only by Save. The registration function at the end makes both the scenes and the
 * types known.
 */
#include "content/ScenarioFixture.h"

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/reflect/Describe.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

// One element of FixturePanel::Items, held by value. It mixes a string, a number and an object
// reference, and the reference may be null.
struct FixtureItem {
    UW_RECORD(FixtureItem)
    std::string name;
    int32_t value = 0;
    uw::Ref<uw::GameObject> target;
};

UW_DESCRIBE(FixtureItem, uw::NoBase) {
    d.field("name", &FixtureItem::name)
        .field("value", &FixtureItem::value)
        .field("target", &FixtureItem::target);
}

// State that belongs to no scene or component. It is reached through the accessor given to
// singleton() in its description.
class FixtureProfile {
    UW_RECORD(FixtureProfile)
public:
    int32_t Coins = 0;
    std::string Name = "Player";
    // The object is built on the first call and lives until the program ends, so Coins and Name
    // carry over from one scene to the next.
    static FixtureProfile& instance() {
        static FixtureProfile p;
        return p;
    }
    void AddCoins(int32_t n) { Coins += n; }
};

UW_DESCRIBE(FixtureProfile, uw::NoBase) {
    d.field("Coins", &FixtureProfile::Coins)
        .field("Name", &FixtureProfile::Name)
        .op("AddCoins", &FixtureProfile::AddCoins)
        .singleton(&FixtureProfile::instance);
}

// Has no constructor arguments: build_fixture adds it to an object and then fills in its
// references, which must be done before an operation uses them.
class FixturePanel : public uw::Component {
    UW_COMPONENT(FixturePanel)
public:
    uw::Ref<uw::Text> Title;
    uw::Ref<uw::Image> Bar;
    uw::Ref<uw::GameObject> Panel;
    // Not assigned by build_fixture, so Break calls through an empty reference.
    uw::Ref<uw::GameObject> Missing;
    int32_t Count = 0;
    float Speed = 1;
    std::string Label;
    std::vector<FixtureItem> Items;
    // Shared by all instances, so it counts starts across scene loads, where Count belongs to one
    // panel.
    static int32_t Visits;

    // The handler is named by string, so "Rewarded" must match the operation in the description
    // below. Subscribing here and unsubscribing in on_disable keeps a disabled panel from being
    // paid.
    void on_enable() override { uw::ads().rewarded_video_completed().subscribe(*this, "Rewarded"); }
    void on_disable() override { uw::ads().rewarded_video_completed().unsubscribe(*this, "Rewarded"); }
    // Replaces the initial Count and Label with the stored values, or with 0 and "unset" if the
    // store has none.
    void on_start() override {
        ++Visits;
        auto& store = uw::engine().service<uw::SettingsStore>();
        Count = store.get_int("FixtureCount", 0);
        Label = store.get_string("FixtureLabel", "unset");
        uw::debug_log("fixture: ready");
    }
    void on_frame() override {
        auto& input = uw::engine().service<uw::Input>();
        // Acts on the release of the virtual button and changes Count directly, without going
        // through Add.
        if (input.button_released("Enter")) {
            ++Count;
            uw::debug_log("fixture: Enter released");
        }
        if (uw::engine().service<uw::Application>().is_android() && input.back_key_held()) {
            uw::ads().show_interstitial(0);
            Panel->set_active(true);
        }
    }

    void Add(int32_t n) { Count += n; }
    void SetSpeed(float s) { Speed = s; }
    void Toggle(bool on) { Panel->set_active(on); }
    void Say(std::string text) { uw::debug_log("fixture: " + text); }
    void Show(uw::Ref<uw::GameObject> o) { o->set_active(true); }
    void Break() { Missing->set_active(true); }
    // Pause and Resume set fixed values instead of stacking, so two pauses are undone by one
    // Resume.
    void Pause() { uw::engine().set_time_scale(0); }
    void Resume() { uw::engine().set_time_scale(1); }
    void LoadNext() { uw::engine().load_scene(kFixtureNextScene); }
    void LoadAsync() { uw::engine().load_scene_async(kFixtureNextScene); }
    // Only asks for the video. The payment comes later, when the completion event calls Rewarded.
    void Reward() { uw::ads().show_rewarded_video(); }
    // Adds 100 to the Count in memory; it reaches the store only if Save runs afterwards.
    void Rewarded() {
        Count += 100;
        uw::debug_log("fixture: reward paid");
    }
    void Rate() {
        uw::design_event("Rated");
        uw::ads().open_store_page();
    }
    void Feedback() { uw::ads().compose_feedback_mail(uw::ads().config().support_email); }
    // The value is set before the flush so that the flush includes it. Label is read at start but
    // not written here.
    void Save() {
        auto& store = uw::engine().service<uw::SettingsStore>();
        store.set_int("FixtureCount", Count);
        store.flush();
    }
    void Fill(float f) { Bar->set_fill_amount(f); }
    void Roll() {
        uw::debug_log("fixture: rolled " + std::to_string(uw::engine().random().range(0, 1000000)));
    }
    // A coroutine: it gives control back at the wait and changes the title one second later, so
    // Title must still be valid then. It is described with seq, not op, for that reason.
    uw::Sequence Countdown() {
        co_await uw::wait_seconds(1);
        Title->text = "Go";
        uw::debug_log("fixture: countdown done");
    }
};

int32_t FixturePanel::Visits = 0;

// These strings are what bindings, subscriptions and scripts look up. The compiler does not
// compare them with their users, so a renamed entry must also be changed in the bind and subscribe
// calls.
UW_DESCRIBE(FixturePanel, uw::Component) {
    d.field("Title", &FixturePanel::Title)
        .field("Bar", &FixturePanel::Bar)
        .field("Panel", &FixturePanel::Panel)
        .field("Missing", &FixturePanel::Missing)
        .field("Count", &FixturePanel::Count)
        .field("Speed", &FixturePanel::Speed)
        .field("Label", &FixturePanel::Label)
        .field("Items", &FixturePanel::Items)
        .static_field("Visits", &FixturePanel::Visits)
        .op("Add", &FixturePanel::Add)
        .op("SetSpeed", &FixturePanel::SetSpeed)
        .op("Toggle", &FixturePanel::Toggle)
        .op("Say", &FixturePanel::Say)
        .op("Show", &FixturePanel::Show)
        .op("Break", &FixturePanel::Break)
        .op("Pause", &FixturePanel::Pause)
        .op("Resume", &FixturePanel::Resume)
        .op("LoadNext", &FixturePanel::LoadNext)
        .op("LoadAsync", &FixturePanel::LoadAsync)
        .op("Reward", &FixturePanel::Reward)
        .op("Rewarded", &FixturePanel::Rewarded)
        .op("Rate", &FixturePanel::Rate)
        .op("Feedback", &FixturePanel::Feedback)
        .op("Save", &FixturePanel::Save)
        .op("Fill", &FixturePanel::Fill)
        .op("Roll", &FixturePanel::Roll)
        .seq("Countdown", &FixturePanel::Countdown);
}

// Shortens add_component and returns the new component, so a property can be set in the same
// statement.
template <class T>
T& with(uw::GameObject& o) {
    return o.add_component<T>();
}

void build_fixture(uw::Scene& scene) {
    auto& canvas = scene.create_object("Canvas");
    with<uw::Canvas>(canvas);
    with<uw::ControlGroup>(canvas);
    auto& title = scene.create_object("Title", &canvas);
    with<uw::Text>(title).text = "Hello";
    with<uw::UiRect>(title).anchored_position = {0, 300};
    auto& bar = scene.create_object("Bar", &canvas);
    with<uw::Image>(bar).set_fill_amount(0);
    auto& volume = scene.create_object("Volume", &canvas);
    with<uw::Slider>(volume).set_value(0.5f);

    auto& panel = scene.create_object("Panel", &canvas);
    with<uw::Text>(scene.create_object("Message", &panel)).text = "Panel open";
    // Starts hidden, and the Open button shows it. Close is a child of this panel, so it appears
    // and disappears with it.
    panel.set_active(false);

    auto& manager = scene.create_object("Manager");
    auto& fp = with<FixturePanel>(manager);
    // The Text and Image were added above; these lookups depend on that order.
    fp.Title = title.get_component<uw::Text>();
    fp.Bar = bar.get_component<uw::Image>();
    fp.Panel = panel;
    // The second item has a null target, so both a set and an empty reference are present in the
    // list.
    fp.Items = {{"first", 1, uw::Ref<uw::GameObject>(title)}, {"second", 2, nullptr}};

    auto& menu = scene.create_object("Menu", &canvas);
    auto& play = with<uw::Button>(scene.create_object("Play", &menu));
    // Two bindings on one button: a click adds 1 to Count and also logs "fixture: played". The
    // int32_t matches the parameter of Add.
    play.bind(manager, "FixturePanel", "Add", uw::Value(int32_t{1}))
        .bind(manager, "FixturePanel", "Say", uw::Value("played"));
    with<uw::Button>(scene.create_object("Locked", &menu)).interactable = false;
    with<uw::Button>(scene.create_object("Open", &menu))
        .bind(panel, "GameObject", "SetActive", uw::Value(true));
    with<uw::Button>(scene.create_object("Close", &panel))
        .bind(panel, "GameObject", "SetActive", uw::Value(false));
}

void build_fixture_next(uw::Scene& scene) {
    with<uw::Text>(scene.create_object("Next")).text = "Second scene";
}

}  // namespace

// Hands over the builders as functions under their scene numbers. LoadNext and LoadAsync ask for
// the second scene by number, so this has to run before them.
void register_scenario_fixtures(uw::SceneRegistry& scenes) {
    scenes.add(kFixtureScene, "Fixture", build_fixture);
    scenes.add(kFixtureNextScene, "FixtureNext", build_fixture_next);
    // Named by scripts before any instance exists.
    FixtureProfile::static_type();
    FixturePanel::static_type();
}
