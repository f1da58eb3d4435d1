// The real mission scene drawn as the player sees it: each mission a few
// seconds in, through the on-foot camera behind the player.
//
// With UW_PICTURES=DIR in the environment the pictures are also written
// there, mission_1.png to mission_10.png, to look at.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "content/Content.h"
#include "mission/LevelManager.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/ui/Button.h"
#include "platform/view/Look.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "support/GameFixture.h"
#include "support/Offscreen.h"

namespace {

constexpr int kWidth = 480, kHeight = 270;

class MissionPictures : public uw::testing::GameTest {
protected:
    MissionPictures() {
        register_content(engine);
        LevelManager::Instance.reset();
    }
    ~MissionPictures() override { LevelManager::Instance.reset(); }

    // Mission n as mission and vehicle selection leave it, its opening
    // story told (the first mission's) and its briefing closed, `seconds`
    // into it, with the set-up of that vehicle.
    void play(int n, double seconds, int vehicle = 1) {
        GameManager::Instance().CurrentLevel = n;
        Preferences::Instance().set_CurrentPlayer(vehicle);
        engine.load_scene(4);
        step_for(1);  // the load, and a story that opens the mission under way
        const std::string briefing = "Canvas/WholeInstruction/Mission" + std::to_string(n);
        // The story's closing lines, each touched on as it shows, until
        // the briefing comes; a day of game time at most.
        for (int tries = 0; tries < 5000 && !active(briefing); ++tries) {
            if (active(kClosingNext)) click(kClosingNext);
            step_for(0.5);
        }
        click(briefing + "/Close");
        step_for(seconds);
    }
    static constexpr const char* kClosingNext = "Levels/Level1/Cutscene/Closing/Screen/ClosingDialog/Next";
    bool active(const std::string& path) {
        const uw::GameObject* o = engine.active_scene()->find_path(path);
        return o && o->active_in_hierarchy();
    }
    void click(const std::string& path) {
        uw::GameObject* button = engine.active_scene()->find_path(path);
        if (!button) throw std::runtime_error("no " + path);
        EXPECT_EQ(button->get_component<uw::Button>()->click(), "") << path;
    }
    void step_for(double seconds) {
        const double until = engine.time() + seconds;
        while (engine.time() < until) engine.step();
    }
    uw::render::Image picture(const std::string& name) {
        uw::render::Image image = pictures.draw(*engine.active_scene());
        if (const char* dir = std::getenv("UW_PICTURES")) {
            std::string error;
            EXPECT_TRUE(uw::render::write_png(std::string(dir) + "/" + name + ".png", image, error)) << error;
        }
        return image;
    }
    uw::testing::Offscreen pictures;
};

// The player's jacket, lit or in the shade: a strong yellow.
bool player_yellow(uw::render::Image::Rgba p) {
    return p.r > 110 && p.g > p.r * 0.65 && p.g < p.r && p.b < p.r * 0.4;
}

int count_in(const uw::render::Image& image, float x0, float x1, float y0, float y1,
             bool (*test)(uw::render::Image::Rgba)) {
    int n = 0;
    for (int y = static_cast<int>(y0 * kHeight); y < static_cast<int>(y1 * kHeight); ++y)
        for (int x = static_cast<int>(x0 * kWidth); x < static_cast<int>(x1 * kWidth); ++x)
            n += test(image.at(x, y));
    return n;
}

TEST_F(MissionPictures, EachMissionShowsThePlayerOverTheShoulderInItsStreet) {
    UW_OPEN_OR_SKIP(pictures, kWidth, kHeight);
    for (int n = 1; n <= 10; ++n) {
        play(n, 2);
        const uw::render::Image image = picture("mission_" + std::to_string(n));
        // The follow camera looks past the player's right shoulder: the
        // figure stands left of the middle, and the crosshair in the middle
        // rests on what lies ahead, not on the player's back.
        const int left = count_in(image, 0.25f, 0.47f, 0.35f, 0.95f, player_yellow);
        EXPECT_GT(left, 40) << "mission " << n;
        EXPECT_GT(left, count_in(image, 0, 1, 0, 1, player_yellow) * 3 / 4)
            << "mission " << n << ": the player's colour is mostly there";
        EXPECT_EQ(count_in(image, 0.48f, 0.52f, 0.45f, 0.55f, player_yellow), 0)
            << "mission " << n << ": the player stands under the crosshair";
        EXPECT_GT(pictures.stats().culled, 0)
            << "mission " << n << ": the city behind the camera is not drawn";
    }
}

// Mostly red, lit or in the shade: a gunman's jacket. Mostly blue: a
// police car's body.
bool gunman_red(uw::render::Image::Rgba p) { return p.r > 90 && p.r > 3 * p.g && p.r > 3 * p.b; }
bool police_blue(uw::render::Image::Rgba p) { return p.b > 70 && p.b > 2 * p.r && p.b > p.g * 3 / 2; }

TEST_F(MissionPictures, TheStorySoFarIsSeenThroughItsScenesOwnCameras) {
    UW_OPEN_OR_SKIP(pictures, kWidth, kHeight);
    GameManager::Instance().CurrentLevel = 1;
    Preferences::Instance().set_CurrentPlayer(1);
    engine.load_scene(4);
    step_for(3);  // the fight, two seconds in: the gangsters have stopped, their rifles on the hero
    const uw::render::Image fight = picture("story_fight");
    EXPECT_GT(count_in(fight, 0, 1, 0, 1, gunman_red), 300) << "the two gangsters";
    EXPECT_GT(count_in(fight, 0, 1, 0, 1, player_yellow), 150) << "the hero";
    step_for(12);  // the chase, five seconds in: the cars pass the camera
    const uw::render::Image chase = picture("story_chase");
    EXPECT_GT(count_in(chase, 0, 1, 0, 1, police_blue), 1000) << "the police cars, close by";
}

// How long the gun drawn in the player's hands is, front to back, from
// the looks on the figure's active objects; 0 when none is, -1 when more
// than one is.
float gun_in_hands(const uw::GameObject& character) {
    float length = 0;
    int guns = 0;
    for (const uw::Look* look : character.get_components_in_children<uw::Look>()) {
        if (!look->is_active_and_enabled()) continue;
        float lo = 1e9f, hi = -1e9f;
        for (size_t i = 0; i < look->parts.size(); ++i) {
            if (look->parts[i].part != "gun") continue;
            const uw::PlacedPart p = look->place(i);
            const uw::Vec3 h = p.size * 0.5f;
            const float reach = std::fabs((p.rotation * uw::Vec3{h.x, 0, 0}).z) +
                                std::fabs((p.rotation * uw::Vec3{0, h.y, 0}).z) +
                                std::fabs((p.rotation * uw::Vec3{0, 0, h.z}).z);
            lo = std::min(lo, p.position.z - reach);
            hi = std::max(hi, p.position.z + reach);
        }
        if (hi < lo) continue;
        ++guns;
        length = hi - lo;
    }
    return guns > 1 ? -1 : length;
}

TEST_F(MissionPictures, TheFigureHoldsTheGunInHand) {
    // The second vehicle's set-up starts with the StG 44 in hand beside
    // the pistol.
    play(2, 1, 2);
    uw::GameObject* character = engine.active_scene()->find_path("Players/Player2/Character");
    ASSERT_NE(character, nullptr);
    auto* inventory = character->get_component<uw::Inventory>();
    ASSERT_NE(inventory, nullptr);
    const struct {
        const char* item_type;
        float shortest, longest;
    } kHeld[] = {{"AssaultRifle", 0.8f, 1.0f}, {"Pistol", 0.15f, 0.35f}, {"AssaultRifle", 0.8f, 1.0f}};
    for (const auto& held : kHeld) {
        ASSERT_TRUE(inventory->equip(held.item_type)) << held.item_type;
        step_for(0.1);
        const float length = gun_in_hands(*character);
        EXPECT_GE(length, held.shortest) << held.item_type << " in hand (-1: more than one gun drawn)";
        EXPECT_LE(length, held.longest) << held.item_type << " in hand";
    }
}

}  // namespace
