/*
 * Writes small JSON templates to a scratch directory or parses them inline, builds objects from
 * them and checks the result field by field. The Linker component is the probe: it is registered
 * under the field names the JSON uses, so a test can compare what the text says with what the
 * built object holds. Faults are checked from the other side, through a null or false result
 * together with the captured log or the returned error text. The later tests copy a live object
 * and rebuild one template several times, comparing whole trees as JSON. The fixture's set-up must
 * run first, since type names, tags and resource paths all depend on it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/physics/RegisterPhysics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Tags.h"
#include "engine/scene/Template.h"
#include "support/Frames.h"

using namespace engine;

namespace {

// A struct used as a field value: it lists its own members through a static Reflect, so in JSON it
// is a nested object such as {"a":0.5,"list":[1,2]}.
struct Weights {
    float a = 0;
    std::vector<int> list;
    static void Reflect(StructFields<Weights>& f) { f.Field("a", &Weights::a).Field("list", &Weights::list); }
};

enum class Mood { Calm = 0, Angry = 1 };
// Lists the values that count as part of the enumeration. A new enumerator has to be added here
// too, or this still returns false for it; mood 10 in the fault cases stands for such an undefined
// value.
constexpr bool IsDefined(Mood m) { return m == Mood::Calm || m == Mood::Angry; }

// Carries one field for each kind of value the tests load: plain numbers and text, vector and
// colour, enumeration, references to an object, a transform and a component, a list of references,
// a nested struct and a prefab. A new field can be set from JSON only after it is also registered
// in the fixture's SetUp.
class Linker : public Component {
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vector3 offset{0, 0, 0};
    Color tint;
    Mood mood = Mood::Calm;
    Ref<GameObject> target;
    Ref<Transform> hand;
    Ref<Linker> peer;
    std::vector<Ref<GameObject>> many;
    Weights weights;
    Prefab prefab;
};

// Gives each test a resource root of its own on disk, with Linker and the Enemy tag registered
// before any JSON is read.
struct TemplateTest : testing_support::WorldTest {
    std::string dir;
    void SetUp() override {
        WorldTest::SetUp();
        // These strings are the keys the JSON must use. A key that is not a registered field is a
        // load error, as the "speedy" case shows, so a renamed key has to change here and in the
        // templates together.
        Reflect<Linker>("Linker")
            .Field("count", &Linker::count)
            .Field("speed", &Linker::speed)
            .Field("flag", &Linker::flag)
            .Field("label", &Linker::label)
            .Field("offset", &Linker::offset)
            .Field("tint", &Linker::tint)
            .Field("mood", &Linker::mood)
            .Field("target", &Linker::target)
            .Field("hand", &Linker::hand)
            .Field("peer", &Linker::peer)
            .Field("many", &Linker::many)
            .Field("weights", &Linker::weights)
            .Field("prefab", &Linker::prefab);
        // An unregistered tag is refused at load, so the templates that use Enemy need this first;
        // "Enemi" in the fault cases is left unregistered on purpose.
        Tags::Register("Enemy");
        // The process id and the test name keep runs in parallel from sharing files, giving a name
        // such as tpl_4321_FieldsAndReferencesLoad.
        dir = ::testing::TempDir() + "/tpl_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Creates the root and its Prefabs folder in one call. Both must exist before Write,
        // because an ofstream does not create directories.
        std::filesystem::create_directories(dir + "/Prefabs");
        // With this as the root, the path "Prefabs/Bit" means Prefabs/Bit.json under dir.
        Resources::SetRoots({dir});
    }
    void TearDown() override {
        // The roots are moved off the scratch directory before it is deleted, so they never name a
        // directory that is gone. The value is a fixed one, not whatever was set before the test.
        Resources::SetRoots({"assets"});
        std::filesystem::remove_all(dir);
        WorldTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line reads it. A failed open is silent here and shows up only when a later load misses
    // the file.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir + "/" + rel) << text; }
};

TEST_F(TemplateTest, FieldsAndReferencesLoad) {
    Write("Prefabs/Bit.json", R"({"name":"Bit","tag":"Enemy","components":[{"type":"Linker","count":7}]})");
    // A reference starts from an id, may go on by child names and may end in a component type:
    // "#arm" is the object Arm, "#arm/Hand" its child, and "#arm/Hand:Linker" the Linker on that
    // child. The root's component points down at its own descendants, so references have to
    // resolve across the whole tree.
    auto node = nlohmann::json::parse(R"({
      "name": "Root", "id": "root",
      "transform": {"position": [1, 2, 3], "rotation": [0, 180, 0], "scale": [2, 2, 2]},
      "components": [{"type": "Linker", "count": 3, "speed": 1.5, "flag": true, "label": "hi",
                      "offset": [0, 1, 0], "tint": "#ff8000", "mood": 1,
                      "target": "#arm", "hand": "#arm/Hand", "peer": "#arm/Hand:Linker", "many": ["#root", null],
                      "weights": {"a": 0.5, "list": [1, 2]}, "prefab": "Prefabs/Bit"}],
      "children": [{"name": "Arm", "id": "arm", "children": [{"name": "Hand", "components": [{"type": "Linker"}]}]},
                   {"prefab": "Prefabs/Bit", "name": "BitCopy", "components": [{"type": "Linker", "speed": 9}]}]
    })");
    GameObject* root = InstantiateJson(node, "inline.json");
    ASSERT_NE(root, nullptr);
    auto* l = root->GetComponent<Linker>();
    EXPECT_EQ(l->count, 3);
    EXPECT_FLOAT_EQ(l->speed, 1.5f);
    EXPECT_TRUE(l->flag);
    EXPECT_EQ(l->label, "hi");
    EXPECT_EQ(l->mood, Mood::Angry);
    // The middle byte of #ff8000 is 0x80, which is 128, so green is 128/255, about 0.502.
    EXPECT_NEAR(l->tint.g, 128 / 255.0f, 1e-6);
    Transform* arm = root->transform->Find("Arm");
    EXPECT_EQ(l->target.Get(), arm->gameObject);
    EXPECT_EQ(l->hand.Get(), arm->Find("Hand"));
    EXPECT_EQ(l->peer.Get(), arm->Find("Hand")->GetComponent<Linker>());
    ASSERT_EQ(l->many.size(), 2u);
    EXPECT_EQ(l->many[0].Get(), root);
    // A null entry keeps its place in the list as an empty reference, which is why the size above
    // is 2 and not 1.
    EXPECT_FALSE(l->many[1]);
    EXPECT_FLOAT_EQ(l->weights.a, 0.5f);
    EXPECT_EQ(l->weights.list, (std::vector<int>{1, 2}));
    ASSERT_TRUE(l->prefab);
    // An exact comparison: the 180 degrees in the file must come back without any rounding error.
    EXPECT_EQ(root->transform->eulerAngles().y, 180.0f);
    EXPECT_EQ(root->transform->lossyScale(), Vector3(2, 2, 2));
    // A prefab instance with an override of its component and a new name; the prefab's tag stays.
    GameObject* copy = root->transform->Find("BitCopy")->gameObject;
    EXPECT_EQ(copy->tag, "Enemy");
    // The count of 7 comes from the prefab file and the speed of 9 from the instance's entry, so
    // the entry changes only the fields it names.
    EXPECT_EQ(copy->GetComponent<Linker>()->count, 7);
    EXPECT_FLOAT_EQ(copy->GetComponent<Linker>()->speed, 9.0f);
    EXPECT_EQ(copy->GetComponents<Linker>().size(), 1u);
}

TEST_F(TemplateTest, FaultsGiveOneErrorLineWithFileAndPathAndBuildNothing) {
    // A prefab that names itself would expand for ever unless the loader notices the cycle.
    Write("Prefabs/Self.json", R"({"prefab":"Prefabs/Self"})");
    // Two Linkers on one object make an instance entry of type Linker ambiguous: nothing says
    // which of the two it should override.
    Write("Prefabs/Two.json", R"({"components":[{"type":"Linker","count":1},{"type":"Linker","count":2}]})");
    // Puts the same ambiguity one level further in, where it is reached through the override path
    // "Inner" rather than on the instance itself.
    Write("Prefabs/Holder.json", R"({"children":[{"name":"Inner","prefab":"Prefabs/Two"}]})");
    // Pairs a faulty template with text that must appear in its error line. Most fragments hold
    // the JSON path of the fault, so a message that blames the wrong place fails too.
    struct Case {
        const char* json;
        const char* fragment;
    };
    // The numeric cases are valid JSON but too big for the field's type: 10000000000 is above the
    // 2147483647 of a 32-bit int, while 1e39 and -1e300 fit a double but lie outside a float's
    // range of about 3.4e38 either way.
    const Case cases[] = {
        {R"({"components":[{"type":"Nope"}]})", "inline.json: /components/0/type: unknown component type \"Nope\""},
        {R"({"components":[{"type":"Linker","speedy":1}]})", "/components/0/speedy: unknown field \"speedy\""},
        {R"({"components":[{"type":"Linker","count":1.5}]})", "/components/0/count: expected a whole number"},
        {R"({"tag":"Enemi"})", "/tag: unknown tag \"Enemi\""},
        {R"({"components":[{"type":"Linker","target":"#ghost"}]})", "/components/0/target: unresolved reference #ghost"},
        {R"({"children":[{"prefab":"Prefabs/Missing"}]})", "/children/0/prefab: Prefabs/Missing.json: not found"},
        {R"({"prefab":"Prefabs/Self"})", "contains itself"},
        {R"({"children":[{"name":"a","id":"x"},{"name":"b","id":"x"}]})", "/children/1/id: duplicate id"},
        {R"({"colour":1})", "/colour: unknown key"},
        {R"({"prefab":"../etc/passwd"})", "not a resource path"},
        {R"({"components":[{"type":"Linker","mood":10}]})", "/components/0/mood: 10 is not a value of its enumeration"},
        {R"({"components":[{"type":"Linker","count":10000000000}]})", "/components/0/count: expected a whole number from"},
        {R"({"components":[{"type":"Linker","speed":1e39}]})", "/components/0/speed: expected a number within the range of a float"},
        {R"({"components":[{"type":"Linker","offset":[0,-1e300,0]}]})", "/components/0/offset: expected numbers within the range"},
        {R"({"transform":{"scale":[1e39,1,1]}})", "/transform/scale: expected numbers within the range"},
        // One field set twice in one file (here a child overridden by its parent as well).
        {R"({"children":[{"name":"C","components":[{"type":"Linker","many":["#r"]}]}],"id":"r",
             "overrides":{"C":{"components":[{"type":"Linker","many":["#r","#r"]}]}}})",
         "/overrides/C/components/0/many: field \"many\" of Linker is already set in this file, at /children/0/components/0/many"},
        {R"({"prefab":"Prefabs/Two","components":[{"type":"Linker","count":1}]})",
         "inline.json: /components/0/type: the prefab's object has 2 components of type \"Linker\""},
        {R"({"children":[{"name":"x","prefab":"Prefabs/Holder","overrides":{"Inner":{"components":[{"type":"Linker"}]}}}]})",
         "inline.json: /children/0/overrides/Inner/components/0/type: the prefab's object has 2 components"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count below covers this case's lines alone.
        LogCapture log;
        const size_t before = SceneManager::GetActiveScene()->rootCount();
        EXPECT_EQ(InstantiateJson(nlohmann::json::parse(c.json), "inline.json"), nullptr) << c.json;
        // Counts errors of any text, so a second, follow-on message for the same fault fails the
        // test.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.json;
        EXPECT_TRUE(log.Contains(c.fragment)) << c.json << " → " << (log.lines().empty() ? "" : log.lines()[0].text);
        // A half-built tree left behind in the scene would show up as an extra root.
        EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), before);
    }
}

// Within an object's own list every entry is a component of its own (two joints on one bone); on a
// prefab instance an entry overrides the prefab's one component of its type.
TEST_F(TemplateTest, TwoEntriesOfATypeMakeTwoComponentsAndAnInstanceEntryOverrides) {
    // Two entries with reference lists: each list keeps its own references (this once freed one).
    auto node = nlohmann::json::parse(R"({"id":"r","children":[{"id":"p","name":"P"}],
        "components":[{"type":"Linker","count":1,"many":["#p"]},{"type":"Linker","count":2,"many":["#p","#r"]}]})");
    GameObject* g = InstantiateJson(node, "inline.json");
    ASSERT_NE(g, nullptr);
    auto ls = g->GetComponents<Linker>();
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(ls[0]->count, 1);
    EXPECT_EQ(ls[1]->count, 2);
    GameObject* p = g->transform->Find("P")->gameObject;
    // The lists have different lengths, one and two, so references that were mixed up or shared
    // between the two components would show in the sizes as well as the targets.
    ASSERT_EQ(ls[0]->many.size(), 1u);
    EXPECT_EQ(ls[0]->many[0].Get(), p);
    ASSERT_EQ(ls[1]->many.size(), 2u);
    EXPECT_EQ(ls[1]->many[0].Get(), p);
    EXPECT_EQ(ls[1]->many[1].Get(), g);

    // A prefab with one Linker: the instance's first entry overrides it, a second entry adds one.
    Write("Prefabs/One.json", R"({"components":[{"type":"Linker","count":7,"label":"kept"}],"children":[{"name":"Kid","components":[{"type":"Linker","count":3}]}]})");
    // The prefab brings one Linker with count 7. The entry with count 8 is applied to it and the
    // entry with count 9 finds none left to override, so the instance ends with two.
    GameObject* inst = InstantiateJson(nlohmann::json::parse(R"({"prefab":"Prefabs/One",
        "components":[{"type":"Linker","count":8},{"type":"Linker","count":9}],
        "overrides":{"Kid":{"components":[{"type":"Linker","speed":2}]}}})"), "inline.json");
    ASSERT_NE(inst, nullptr);
    auto il = inst->GetComponents<Linker>();
    ASSERT_EQ(il.size(), 2u);
    EXPECT_EQ(il[0]->count, 8);
    // The instance's entry gives no label, so finding "kept" shows that this is the prefab's own
    // component, changed in place and not replaced.
    EXPECT_EQ(il[0]->label, "kept");
    EXPECT_EQ(il[1]->count, 9);
    auto kid = inst->transform->Find("Kid")->gameObject->GetComponents<Linker>();
    ASSERT_EQ(kid.size(), 1u);
    // Count 3 is the prefab's and speed 2 the override's: an override by child name merges field
    // by field just as an entry on the instance does.
    EXPECT_EQ(kid[0]->count, 3);
    EXPECT_FLOAT_EQ(kid[0]->speed, 2.0f);
}

// Deep nesting is refused with one line, never recursed into until the stack runs out.
TEST_F(TemplateTest, DeepNestingIsAnErrorNotACrash) {
    nlohmann::json node = nlohmann::json::object();
    // Builds from the inside out: each turn wraps the tree so far in a new parent, and the move
    // avoids copying the whole tree 5000 times.
    for (int i = 0; i < 5000; ++i) node = nlohmann::json{{"children", nlohmann::json::array({std::move(node)})}};
    {
        LogCapture log;
        EXPECT_EQ(InstantiateJson(node, "deep.json"), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error, "deep.json: /children/0/children/0"), 1);
        EXPECT_TRUE(log.Contains("objects nested deeper than 100 levels"));
    }
    // A file nested 20,000 deep is refused before it is parsed.
    std::string text;
    // Each level opens an object and an array, so this text nests 40,000 brackets deep against a
    // limit of 256. By the same measure 100 nested objects take about 200 levels, so the object
    // limit is met well within the file limit.
    for (int i = 0; i < 20000; ++i) text += "{\"children\":[";
    for (int i = 0; i < 20000; ++i) text += "]}";
    Write("Deep.json", text);
    std::string error;
    // LoadJson hands its message back through the error argument, so these checks read the string
    // and not the log.
    EXPECT_FALSE(Resources::LoadJson("Deep", error));
    EXPECT_NE(error.find("Deep.json: /: nested deeper than 256 levels"), std::string::npos) << error;
}

// A file's faults before any object is built: a number beyond double range, a file over 16 MB.
TEST_F(TemplateTest, UnreadableFilesGiveOneLineNamingTheFile) {
    // The text is well-formed JSON with a 17 MB name, so its size is the one thing wrong with it.
    Write("Big.json", "{\"name\":\"" + std::string(17u * 1024 * 1024, 'x') + "\"}");
    // 1e400 is past a double's maximum of about 1.8e308. It has to go through a file, because
    // nlohmann::json::parse would throw on it here in the test.
    Write("Huge.json", R"({"components":[{"type":"Linker","speed":1e400}]})");
    std::string error;
    EXPECT_FALSE(Resources::LoadJson("Big", error));
    EXPECT_NE(error.find("Big.json: /: larger than 16 MB"), std::string::npos) << error;
    EXPECT_FALSE(Resources::LoadJson("Huge", error));
    EXPECT_NE(error.find("Huge.json: /components/0/speed: a number beyond the range of a double"), std::string::npos) << error;
    // Started after the LoadJson calls, so the one line counted below comes from LoadTemplate,
    // which logs the fault and returns null.
    LogCapture log;
    EXPECT_EQ(Resources::LoadTemplate("Huge"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "Huge.json"), 1);
}

// Shapes and masses a file gives are checked at load (a box of 3.4e38 once left figures at NaN).
TEST_F(TemplateTest, PhysicsValuesOutOfBoundsAreLoadErrors) {
    // The type names in the cases must be known, or they would fail as unknown component types
    // before any value was checked.
    RegisterPhysicsComponents();
    // 3.4e38 still fits in a float, so the bound on sizes has to catch it, not the float range
    // check. Zero is refused for a size but allowed for a mass.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"components":[{"type":"BoxCollider","size":[3.4e38,1,1]}]})", "/components/0/size: expected sizes above 0 and at most 1000"},
        {R"({"components":[{"type":"BoxCollider","size":[1,0,1]}]})", "/components/0/size: expected sizes above 0"},
        {R"({"components":[{"type":"SphereCollider","radius":-1}]})", "/components/0/radius: expected a radius above 0 and at most 1000, not -1"},
        {R"({"components":[{"type":"CapsuleCollider","radius":3.4e38}]})", "/components/0/radius: expected a radius above 0"},
        {R"({"components":[{"type":"CapsuleCollider","height":1001}]})", "/components/0/height: expected a height above 0"},
        {R"({"components":[{"type":"Rigidbody","mass":2e6}]})", "/components/0/mass: expected a mass from 0 to 1000000"},
    };
    for (const auto& [json, fragment] : cases) {
        LogCapture log;
        EXPECT_EQ(InstantiateJson(nlohmann::json::parse(json), "phys.json"), nullptr) << json;
        EXPECT_EQ(log.Count(LogLevel::Error, std::string("phys.json: ") + fragment), 1) << json << " → " << (log.lines().empty() ? "" : log.lines()[0].text);
    }
    LogCapture log;
    // The upper bounds are inclusive: a size of exactly 1000 and a mass of exactly 1e6 load
    // without an error.
    EXPECT_NE(InstantiateJson(nlohmann::json::parse(R"({"components":[{"type":"BoxCollider","size":[1000,0.01,2]},{"type":"Rigidbody","mass":1e6}]})"), "ok.json"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TemplateTest, ACloneRemapsReferencesIntoItselfAndKeepsOutsideOnes) {
    GameObject* outside = GameObject::Create("Outside");
    auto node = nlohmann::json::parse(R"({"name":"Src","id":"src","children":[
        {"name":"A","id":"a","components":[{"type":"Linker","target":"#b","peer":"#b:Linker","count":4}]},
        {"name":"B","id":"b","components":[{"type":"Linker","target":"#src"}]}]})");
    GameObject* src = InstantiateJson(node, "inline.json");
    ASSERT_NE(src, nullptr);
    auto* srcA = src->transform->Find("A")->GetComponent<Linker>();
    srcA->hand = outside->transform;  // a reference out of the subtree
    // Switched off before copying, to show that the clone takes over the source's own active flag.
    src->SetActive(false);
    GameObject* clone = Instantiate(src);
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->activeSelf());
    auto* a = clone->transform->Find("A")->GetComponent<Linker>();
    auto* b = clone->transform->Find("B")->GetComponent<Linker>();
    EXPECT_EQ(a->count, 4);
    // The source's A points at the source's B, so the clone's A must point at the clone's B. A
    // plain copy of the reference would still lead to the source.
    EXPECT_EQ(a->target.Get(), b->gameObject);
    EXPECT_EQ(a->peer.Get(), b);
    // "#src" named the source's root, and the root is remapped like its descendants, so here it
    // becomes the clone itself.
    EXPECT_EQ(b->target.Get(), clone);
    EXPECT_EQ(a->hand.Get(), outside->transform);
    EXPECT_NE(a, srcA);
}

// What a template's builds hold, as a tree: names, tags, flags, placements, every component's type,
// switch and fields (references by where they point), in order.
nlohmann::json DumpTree(const GameObject* g) {
    nlohmann::json comps = nlohmann::json::array();
    for (const auto& c : g->components()) {
        const TypeInfo* ti = ComponentRegistry::Of(*c);  // none for the transform here
        nlohmann::json fields = nlohmann::json::object();
        if (ti)
            for (const FieldInfo& f : ti->fields)
                if (f.write) fields[f.name] = f.write(*c);
        // A component without type info still gets an entry, with "?" as its type, so its position
        // and switch are compared too.
        comps.push_back({{"type", ti ? ti->name : "?"}, {"enabled", c->enabled()}, {"fields", fields}});
    }
    nlohmann::json kids = nlohmann::json::array();
    // Children are dumped depth first in sibling order, so two trees with the same objects in a
    // different order do not compare equal.
    for (const Transform* t : g->transform->children()) kids.push_back(DumpTree(t->gameObject));
    // Local values, so each node's entry shows its own placement and not that of its parents.
    const Vector3 p = g->transform->localPosition(), s = g->transform->localScale();
    const Quaternion q = g->transform->localRotation();
    return {{"name", g->name}, {"tag", g->tag}, {"active", g->activeSelf()}, {"position", {p.x, p.y, p.z}},
            {"rotation", {q.w, q.x, q.y, q.z}}, {"scale", {s.x, s.y, s.z}}, {"components", comps}, {"children", kids}};
}

// A template built again and again (every attempt of the level checker builds the main scene's prefabs)
// is played back from its first build's record from the second on: every build makes the same objects,
// its references point into its own copy, and what a deep build refuses stays refused.
TEST_F(TemplateTest, RebuildsOfATemplateMakeTheSameObjects) {
    // Tip refers to itself by the id "tip". Rich uses this prefab twice, so the same id occurs in
    // two copies and each must resolve within its own.
    Write("Prefabs/Part.json", R"({"name":"Part","tag":"Enemy","components":[{"type":"Linker","count":7,"label":"part"}],
        "children":[{"name":"Tip","id":"tip","components":[{"type":"Linker","target":"#tip"}]}]})");
    // Packs the harder cases into one template: a disabled component, an inactive child, a
    // reference into a prefab instance ("#part/Tip:Linker"), and an override inside that instance
    // which refers back out to "#arm/Hand" and adds a further Part below Tip.
    Write("Prefabs/Rich.json", R"({"name":"Rich","id":"root",
        "transform":{"position":[1,2,3],"rotation":[0,90,0],"scale":[1,2,1]},
        "components":[{"type":"Linker","count":3,"enabled":false,"target":"#arm","hand":"#arm/Hand","peer":"#part/Tip:Linker",
                       "many":["#root","#part",null],"weights":{"a":0.5,"list":[1,2]},"prefab":"Prefabs/Part","tint":"#ff8000"},
                      {"type":"Linker","count":4,"offset":[0,1,0]}],
        "children":[{"name":"Arm","id":"arm","active":false,"children":[{"name":"Hand","components":[{"type":"Linker","mood":1}]}]},
                    {"prefab":"Prefabs/Part","id":"part","name":"PartCopy","transform":{"position":[0,1,0]},
                     "components":[{"type":"Linker","speed":9}],
                     "overrides":{"Tip":{"tag":"Enemy","components":[{"type":"Linker","count":5,"peer":"#arm/Hand:Linker"}],
                                         "children":[{"prefab":"Prefabs/Part","name":"Inner"}]}}}]})");
    Prefab rich = Resources::LoadTemplate("Prefabs/Rich");
    ASSERT_TRUE(rich);
    std::vector<nlohmann::json> dumps;
    // Build 0 is the baseline, builds 1 and 2 repeat it in the same way, and build 3 uses the
    // overload that takes a position and rotation.
    for (int build = 0; build < 4; ++build) {
        SCOPED_TRACE("build " + std::to_string(build + 1));
        GameObject* g = build == 3 ? Instantiate(rich, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0)) : Instantiate(rich);
        ASSERT_NE(g, nullptr);
        dumps.push_back(DumpTree(g));
        if (build == 3) {  // placed where it was told: the rest is the same
            EXPECT_EQ(dumps.back()["position"], nlohmann::json({0.0, 0.0, 0.0}));
            // The placement differs by design, so the first build's values are put in its place
            // and the whole-tree comparison below can still cover everything else.
            dumps.back()["position"] = dumps[0]["position"];
            dumps.back()["rotation"] = dumps[0]["rotation"];
        }
        auto ls = g->GetComponents<Linker>();
        ASSERT_EQ(ls.size(), 2u);
        Transform* arm = g->transform->Find("Arm");
        Transform* tip = g->transform->Find("PartCopy/Tip");
        ASSERT_TRUE(arm && tip);
        EXPECT_EQ(ls[0]->target.Get(), arm->gameObject);
        EXPECT_EQ(ls[0]->hand.Get(), arm->Find("Hand"));
        // Checked against objects found in this build's own tree, so a reference left pointing
        // into an earlier build fails even when the dumps are equal.
        EXPECT_EQ(ls[0]->peer.Get(), tip->GetComponent<Linker>());
        EXPECT_FALSE(ls[0]->enabled());
        ASSERT_EQ(ls[0]->many.size(), 3u);
        // "#part" is the id of the instance's root, which is the parent of Tip.
        EXPECT_EQ(ls[0]->many[1].Get(), tip->parent()->gameObject);
        EXPECT_EQ(tip->GetComponent<Linker>()->target.Get(), tip->gameObject);
        EXPECT_EQ(tip->GetComponent<Linker>()->peer.Get(), arm->Find("Hand")->GetComponent<Linker>());
        EXPECT_EQ(tip->GetComponent<Linker>()->count, 5);
        // Inner exists only because the override gave Tip a child; the assertion also guards the
        // dereferences on the next line.
        ASSERT_NE(tip->Find("Inner/Tip"), nullptr);
        EXPECT_EQ(tip->Find("Inner/Tip")->GetComponent<Linker>()->target.Get(), tip->Find("Inner/Tip")->gameObject);
        if (build > 0) {
            EXPECT_EQ(dumps[static_cast<size_t>(build)], dumps[0]);
        }
    }
    // Children[1] is PartCopy. Its components[0] is the transform, so the Linker is at index 1,
    // and its speed of 9 comes from the entry on the instance.
    EXPECT_EQ(dumps[0]["children"][1]["components"][1]["fields"]["speed"], 9.0);

    // A template 60 deep, played back at the top, is still refused where building it would pass 100.
    nlohmann::json deep = nlohmann::json::object();
    // 59 wraps around one innermost object give 60 levels.
    for (int i = 0; i < 59; ++i) deep = nlohmann::json{{"children", nlohmann::json::array({std::move(deep)})}};
    Write("Prefabs/Sixty.json", deep.dump());
    Prefab sixty = Resources::LoadTemplate("Prefabs/Sixty");
    // Building it three times makes sure a record exists and has been played back before the
    // nested use below.
    for (int build = 0; build < 3; ++build) EXPECT_NE(Instantiate(sixty), nullptr);
    nlohmann::json holder = nlohmann::json{{"prefab", "Prefabs/Sixty"}};
    // 50 wrappers with the 60 levels below them make 110, over the limit of 100. Neither part is
    // too deep alone, so playback has to count from the depth at which it starts.
    for (int i = 0; i < 50; ++i) holder = nlohmann::json{{"children", nlohmann::json::array({std::move(holder)})}};
    LogCapture log;
    EXPECT_EQ(InstantiateJson(holder, "holder.json"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "holder.json"), 1);
    EXPECT_TRUE(log.Contains("objects nested deeper than 100 levels"));
}

}  // namespace
