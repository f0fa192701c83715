// The background manager's choice, stepped through the real loop: hero on show (the home screen's
// preview, else the loaded level's hero) by skin id, the selected hero's skin as the default, and the
// cases that leave every backdrop off or change nothing at all.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Template.h"
#include "level/BgManager.h"
#include "level/LevelManager.h"
#include "level/RegisterBackground.h"
#include "level/RegisterFigures.h"
#include "level/characters/Duskhand.h"
#include "level/characters/Hero.h"
#include "support/Frames.h"

namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using Manager::BgManager;

// Stands in for the Voltclad hero until its class is registered: the manager knows it by that name.
class VoltcladStandIn : public Characters::Hero {
public:
    void PrepareWeapon() override {}
};

// Each test gets seven backdrops, D0 to D2, V0 to V2 and L, all held by one BgManager, and the
// fixture keeps its own raw pointers to them so that On() can read the result without asking the
// manager. The tests steer the choice through three inputs: home_, level_->currentHero and the
// saved game data.
class BackgroundTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        RegisterFigureComponents();
        RegisterBackgroundComponents();
        if (!engine::ComponentRegistry::Find("Voltclad")) engine::Reflect<VoltcladStandIn>("Voltclad").Base<Characters::Hero>();
        // The game data is a global that the tests write to, so a copy is kept here and put back
        // in TearDown.
        savedData_ = GlobalVariable::GameData;
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
        home_ = BgManager::HomeScreen{};
        // The lambda reads home_ at the time of the call, so a test can change home_.previewedHero
        // at any point and the next SetBackground sees it. It captures the fixture, which is why
        // TearDown must clear it before the fixture goes away.
        BgManager::HomeScreenSource = [this] { return home_; };

        GameObject* root = GameObject::Create("Backgrounds");
        for (int i = 0; i < 3; ++i) duskhand_.push_back(GameObject::Create("D" + std::to_string(i), root->transform));
        for (int i = 0; i < 3; ++i) voltclad_.push_back(GameObject::Create("V" + std::to_string(i), root->transform));
        loomstrider_ = GameObject::Create("L", root->transform);
        GameObject* host = GameObject::Create("BgManager");
        // The host stays inactive while the component is added and its lists are filled, so that
        // the manager wakes with its backdrops already in place.
        host->SetActive(false);
        bg_ = host->AddComponent<BgManager>();
        for (GameObject* g : duskhand_) bg_->duskhandBG.emplace_back(g);
        for (GameObject* g : voltclad_) bg_->voltcladBG.emplace_back(g);
        bg_->loomstriderBG = loomstrider_;
        host->SetActive(true);

        level_ = GameObject::Create("LevelManager")->AddComponent<Manager::LevelManager>();
        Step();
    }
    void TearDown() override {
        // The source and both Instance references are statics that outlive the test; left set,
        // they would carry this scene into the next one.
        BgManager::HomeScreenSource = nullptr;
        engine::SceneManager::ResetAll();
        BgManager::Instance = nullptr;
        Manager::LevelManager::Instance = nullptr;
        GlobalVariable::GameData = savedData_;
        WorldTest::TearDown();
    }
    static void Step(int n = 1) { testing_support::Step(n); }

    // Which backdrops are on, by name, in list order: "D1", "V0 L", "" for none.
    std::string On() const {
        // The loops fix the order, so with D1 and L on the result is "D1 L". Each pointer is
        // dereferenced, so a test that destroys a backdrop must first take it out of these lists.
        std::string out;
        auto add = [&](GameObject* g) {
            if (g->activeSelf()) out += (out.empty() ? "" : " ") + g->name;
        };
        for (GameObject* g : duskhand_) add(g);
        for (GameObject* g : voltclad_) add(g);
        add(loomstrider_);
        return out;
    }
    // Switching everything on first makes a backdrop that SetBackground fails to switch off show
    // up in On().
    void AllOn() {
        for (GameObject* g : duskhand_) g->SetActive(true);
        for (GameObject* g : voltclad_) g->SetActive(true);
        loomstrider_->SetActive(true);
    }
    // A hero of the loaded level; switched off, since only its class matters here.
    Characters::Hero* LevelHero(::Hero which) {
        GameObject* g = GameObject::Create("Hero");
        g->SetActive(false);
        if (which == ::Hero::Duskhand) return g->AddComponent<Characters::Duskhand>();
        const engine::TypeInfo* type = engine::ComponentRegistry::Find("Voltclad");
        // The component is built from the registered type, so this yields whatever class holds the
        // name "Voltclad"; the cast gives null if that class is not a Hero.
        return dynamic_cast<Characters::Hero*>(g->Attach(type->create()));
    }

    BgManager::HomeScreen home_;
    ::GameData savedData_;
    std::vector<GameObject*> duskhand_, voltclad_;
    GameObject* loomstrider_ = nullptr;
    BgManager* bg_ = nullptr;
    Manager::LevelManager* level_ = nullptr;
};

TEST_F(BackgroundTest, WakingMakesItTheInstance) {
    EXPECT_EQ(BgManager::Instance.Get(), bg_);
    auto* second = GameObject::Create("Second")->AddComponent<BgManager>();
    EXPECT_EQ(BgManager::Instance.Get(), second) << "the last one to wake wins";
}

TEST_F(BackgroundTest, OneBackdropByHeroOnShowAndSkin) {
    struct Case {
        const char* name;
        std::optional<::Hero> previewed;
        std::optional<::Hero> levelHero;
        int32_t savedSkin;  // the selected hero's (Duskhand's) CurrentSkinId
        // An empty id asks for the saved skin, while -1 is a real id meaning that no skin is
        // chosen, and the two must stay distinct. With savedSkin 2, empty gives "D2" and -1 gives
        // "".
        std::optional<int32_t> skinId;
        const char* on;
    };
    using H = ::Hero;
    const Case cases[] = {
        {"Duskhand previewed, no id: the saved skin", H::Duskhand, {}, 2, {}, "D2"},
        {"Duskhand previewed, carousel id", H::Duskhand, {}, 2, 1, "D1"},
        {"Duskhand previewed, no skin chosen", H::Duskhand, {}, 2, -1, ""},
        {"Voltclad previewed, carousel id", H::Voltclad, {}, 0, 1, "V1"},
        {"Voltclad previewed, no id: the selected hero's skin", H::Voltclad, {}, 2, {}, "V2"},
        {"Voltclad previewed, no skin chosen", H::Voltclad, {}, 0, -1, ""},
        {"Loomstrider previewed, whatever the id", H::Loomstrider, {}, 0, 2, "L"},
        {"Loomstrider previewed, even -1", H::Loomstrider, {}, 0, -1, "L"},
        {"nothing previewed, Duskhand's level", {}, H::Duskhand, 1, {}, "D1"},
        {"nothing previewed, Voltclad's level", {}, H::Voltclad, 1, 0, "V0"},
        {"nothing previewed, no hero in the level", {}, {}, 1, 1, "L"},
        {"Loomstrider previewed over Duskhand's level", H::Loomstrider, H::Duskhand, 0, 2, "D2"},
        // The first rule takes either hero test: a Duskhand level wins over a Voltclad preview.
        {"Voltclad previewed over Duskhand's level", H::Voltclad, H::Duskhand, 0, 1, "D1"},
        {"Duskhand previewed over Voltclad's level", H::Duskhand, H::Voltclad, 0, 0, "D0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home_.previewedHero = c.previewed;
        level_->currentHero = c.levelHero ? LevelHero(*c.levelHero) : nullptr;
        Utils::Util::GetCurrentHeroGameData()->CurrentSkinId = c.savedSkin;
        AllOn();
        LogCapture log;
        bg_->SetBackground(c.skinId);
        EXPECT_EQ(On(), c.on);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        Step();
    }
}

TEST_F(BackgroundTest, ASkinIdBeyondTheBackdropsLeavesAllOffWithALogLine) {
    for (::Hero hero : {::Hero::Duskhand, ::Hero::Voltclad}) {
        // Three backdrops leave indexes 0 to 2 valid, so 3 is the first id past the end. The quiet
        // "no skin" value is -1 alone; -2 is logged just like 99.
        for (int32_t id : {3, 99, -2}) {
            SCOPED_TRACE(ToString(hero) + " skin " + std::to_string(id));
            home_.previewedHero = hero;
            AllOn();
            LogCapture log;
            bg_->SetBackground(id);
            EXPECT_EQ(On(), "");
            EXPECT_EQ(log.Count(LogLevel::Warning, "all backgrounds off"), 1);
        }
    }
    // A saved skin id beyond them is caught the same way.
    home_.previewedHero = ::Hero::Duskhand;
    Utils::Util::GetCurrentHeroGameData()->CurrentSkinId = 5;
    LogCapture log;
    bg_->SetBackground();
    EXPECT_EQ(On(), "");
    EXPECT_EQ(log.Count(LogLevel::Warning, "duskhandBG[5]"), 1);
}

TEST_F(BackgroundTest, WithoutASelectedHeroRecordEveryBackdropIsOff) {
    home_.previewedHero = ::Hero::Duskhand;
    // The id 1 passed below would fit the list, so the empty result shows that the missing record
    // alone is enough to switch everything off.
    GlobalVariable::GameData.SelectedHero = ::Hero::Voltclad;  // no record for it in the default data
    AllOn();
    bg_->SetBackground(1);
    EXPECT_EQ(On(), "");
}

TEST_F(BackgroundTest, WithoutAHomeScreenOrALevelManagerNothingChanges) {
    // Two backdrops are off beforehand, giving "D0 D2 V1 V2 L", so that neither switching all off
    // nor choosing D0 could pass for no change.
    duskhand_[1]->SetActive(false);
    voltclad_[0]->SetActive(false);
    const std::string before = On();

    BgManager::HomeScreenSource = nullptr;  // no home screen in the scene
    EXPECT_FALSE(BgManager::ReadHomeScreen().has_value());
    bg_->SetBackground(0);
    EXPECT_EQ(On(), before);

    BgManager::HomeScreenSource = [this] { return home_; };
    engine::Destroy(level_->gameObject);
    // The destruction takes effect in this step, after which Instance reads as none.
    Step();
    ASSERT_TRUE(Manager::LevelManager::Instance.IsNone());
    home_.previewedHero = ::Hero::Duskhand;
    bg_->SetBackground(0);
    EXPECT_EQ(On(), before);
}

TEST_F(BackgroundTest, ADestroyedBackdropIsSkippedWithALogLine) {
    home_.previewedHero = ::Hero::Voltclad;
    engine::Destroy(voltclad_[2]);
    engine::Destroy(duskhand_[0]);
    Step();
    // The fixture drops its pointers to the destroyed objects, while the manager's own lists keep
    // their length, so index 1 still means V1 and index 2 is an empty slot.
    voltclad_.pop_back();
    duskhand_.erase(duskhand_.begin());
    AllOn();
    LogCapture log;
    bg_->SetBackground(1);
    EXPECT_EQ(On(), "V1");
    EXPECT_EQ(log.Count(LogLevel::Warning, "duskhandBG[0] is missing"), 1);
    log.Clear();
    bg_->SetBackground(2);
    EXPECT_EQ(On(), "");
    EXPECT_EQ(log.Count(LogLevel::Warning, "voltcladBG[2] is missing"), 2) << "once switching off, once choosing";
}

TEST_F(BackgroundTest, LoadsFromATemplate) {
    GameObject* root = engine::InstantiateJson(nlohmann::json::parse(R"({"name":"Scene","children":[
        {"name":"BgD0","id":"d0"},{"name":"BgV0","id":"v0"},{"name":"BgL","id":"l"},
        {"name":"Manager","components":[{"type":"BgManager","duskhandBG":["#d0"],"voltcladBG":["#v0"],"loomstriderBG":"#l"}]}]})"),
                                               "inline.json");
    ASSERT_NE(root, nullptr);
    // The template's manager woke after the fixture's, so it now holds Instance; its "#d0" style
    // entries have been resolved to the objects with those ids in the same template.
    auto* loaded = BgManager::Instance.Get();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->duskhandBG.size(), 1u);
    EXPECT_EQ(loaded->duskhandBG[0]->name, "BgD0");
    EXPECT_EQ(loaded->loomstriderBG->name, "BgL");
    home_.previewedHero = ::Hero::Loomstrider;
    loaded->SetBackground();
    EXPECT_FALSE(root->transform->Find("BgD0")->gameObject->activeSelf());
    EXPECT_TRUE(root->transform->Find("BgL")->gameObject->activeSelf());
}

}  // namespace
