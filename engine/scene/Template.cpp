/*
 * Turns JSON descriptions into trees of game objects and copies live trees. Build makes an object
 * or a nested prefab detached from any scene, Apply writes the node's values and recurses into
 * children and overrides, and Resolve runs the queued references once the whole tree exists. A
 * template's first successful build leaves a BuildPlan on it, which later builds replay instead of
 * walking the JSON again. The Instantiate functions then place the finished tree under a parent or
 * in the active scene. Thread-local state carries the nesting depth and prefab names from one
 * template's build into the next.
 */
#include "engine/scene/Template.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneAccess.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Tags.h"
#include "engine/scene/World.h"

namespace engine {

// path is copied into assetPath and then moved into path_. Members are initialised in the order
// the class declares them, so assetPath has to be declared ahead of path_ or it would copy a
// string already moved from.
Template::Template(std::string path, std::string file, nlohmann::json root)
    : assetPath(path), path_(std::move(path)), file_(std::move(file)), root_(std::move(root)) {}

std::shared_ptr<Template> Template::LoadAsset(const std::string& path, std::string& error) {
    auto j = Resources::LoadJson(path, error);
    if (!j) return nullptr;
    return std::make_shared<Template>(path, Resources::Resolve(path, ".json"), std::move(*j));
}

namespace {
// Each nested template is built by its own Impl, so the chain of open prefabs has to live outside
// them. A template built from the top is not on the stack itself: if A contains A, the first
// nested A is pushed and built, and the A found inside that one is refused.
thread_local std::vector<std::string> g_prefabStack;  // guards against a prefab that contains itself
thread_local int g_depth = 0;                          // objects being built, prefabs' included
// Deeper than any figure or panel needs; a deeper file is refused rather than recursed into.
constexpr int kMaxObjectDepth = 100;

// Counts a level for the lifetime of one Build call, so each early return in Build gives the level
// back.
struct DepthGuard {
    DepthGuard() { ++g_depth; }
    ~DepthGuard() { --g_depth; }
};
}  // namespace

// One build of a template, as the steps it took: which objects it made (or which prefab it built), the
// values it read from which JSON node into which field, in order. Replaying it makes the same objects
// with the same components and values in the same order as the build it was recorded from; what that
// build looked up (component types, fields, override targets by name) and checked is not done again.
// The JSON it points into is the template's own, which never changes once parsed.
struct BuildPlan {
    // Steps act on a stack of objects. A root with one child, both named, is recorded as New,
    // Name, New, Name, Adopt, and the stack then holds 1, 1, 2, 2 and 1 objects. The component
    // steps set a current component that the Enabled, Field and Validate steps after them use.
    enum class Op : uint8_t {
        New,            // a plain object, on top of the stack
        Prefab,         // a prefab's root (prefabs[index]; `index2`: the build depth it was built at)
        Select,         // an override's target (selectPaths[index]: child indices from the top object)
        Unselect,       // back to the object the override was on
        Adopt,          // the top object becomes the last child of the one below it
        Name, Tag, Active, Id,
        Position, Rotation, Scale, Invalidate,
        ComponentTransform,  // the component the next fields go to: the object's transform,
        ComponentExisting,   // the object's index-th component (a prefab's, overridden),
        ComponentNew,        // or a new component of the type `ptr`
        Enabled, Field,      // `ptr`: the field's description; `value`: what it is read from
        Validate,            // `ptr`: the type whose checks run on the component
    };
    // What index and ptr mean depends on op; a step leaves the members it has no use for at zero
    // or null. value points into the template's parsed JSON, so a plan must not outlive that JSON.
    struct Step {
        Op op;
        uint32_t index = 0, index2 = 0;
        const void* ptr = nullptr;
        const nlohmann::json* value = nullptr;
    };
    std::vector<Step> steps;
    std::vector<std::vector<uint32_t>> selectPaths;
    std::vector<std::string> prefabs;
    // Replay does not count levels object by object, so BuildTemplateRoot compares this with the
    // limit before it plays the plan. Levels inside nested prefabs are not included: each of those
    // is checked when its own template is built.
    int depth = 0;  // the deepest build depth reached, from the template's root (1)
};

// The state of one build of one file. A nested prefab gets an Impl of its own, so its ids neither
// clash with the outer file's nor can be looked up from it, and a field the prefab's file has set
// may be set once more by the outer file.
struct TemplateBuilder::Impl {
    ReadContext ctx;
    std::unordered_map<std::string, GameObject*> ids;
    // Where each field of each component was set in this file: a field is set once per file, so that
    // references queued into a list are never left pointing into a list read again. Keyed by the
    // component and its field's description; the value is the entry (in componentPaths) that set it.
    struct FieldKeyHash {
        size_t operator()(const std::pair<const Component*, const FieldInfo*>& k) const {
            return std::hash<const void*>()(k.first) * 31 + std::hash<const void*>()(k.second);
        }
    };
    std::unordered_map<std::pair<const Component*, const FieldInfo*>, size_t, FieldKeyHash> fieldsSet;
    std::vector<std::string> componentPaths;
    // Recording: the plan the steps go to, and g_depth when this template's build began.
    BuildPlan* rec = nullptr;
    int recBase = 0;

    // Uses rec without a test, so callers check that a recording is running first.
    void Record(BuildPlan::Op op, const nlohmann::json* value = nullptr, const void* ptr = nullptr, uint32_t index = 0, uint32_t index2 = 0) {
        rec->steps.push_back(BuildPlan::Step{op, index, index2, ptr, value});
    }

    explicit Impl(const std::string& file) {
        ctx.file = file;
        // The lambda keeps this Impl's address, so an Impl has to stay where it was constructed;
        // copying or moving one would leave the lookup reading the old object's ids.
        ctx.lookupId = [this](const std::string& id) -> GameObject* {
            auto it = ids.find(id);
            return it == ids.end() ? nullptr : it->second;
        };
    }

    // Returns what ctx.Fail returns, so a bool method can report an error and leave in one
    // statement.
    bool Fail(const std::string& path, const std::string& what) {
        ctx.path = path;
        return ctx.Fail(what);
    }

    // Links the child in two lists, the transform's children_ and the parent's owning children_,
    // in the same order. The transform pointer is taken before the move and stays good after it,
    // since moving a unique_ptr does not move the object. Nothing here involves a scene, so both
    // objects may still be detached.
    static void AdoptChild(GameObject* parent, std::unique_ptr<GameObject> child) {
        Transform* t = child->transform;
        t->parent_ = parent->transform;
        parent->transform->children_.push_back(t);
        parent->children_.push_back(std::move(child));
        t->Invalidate(false);
    }

    // Builds the object for one node with everything below it, or returns null with the error in
    // ctx. The base comes first, either a plain object or a prefab's root, and Apply then lays the
    // node's own keys over it, so {"prefab": "X", "name": "Left"} is X renamed to Left. On failure
    // the unique_ptr takes the partly built subtree down with it.
    std::unique_ptr<GameObject> Build(const nlohmann::json& node, const std::string& path) {
        DepthGuard depth;
        if (g_depth > kMaxObjectDepth) {
            Fail(path, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            return nullptr;
        }
        if (!node.is_object()) {
            Fail(path, "expected an object");
            return nullptr;
        }
        std::unique_ptr<GameObject> g;
        if (auto it = node.find("prefab"); it != node.end()) {
            if (!it->is_string()) {
                Fail(path + "/prefab", "expected a resource path");
                return nullptr;
            }
            const std::string prefab = it->get<std::string>();
            if (std::find(g_prefabStack.begin(), g_prefabStack.end(), prefab) != g_prefabStack.end()) {
                Fail(path + "/prefab", "prefab " + prefab + " contains itself");
                return nullptr;
            }
            std::string err;
            auto t = Resources::Load<Template>(prefab);
            if (!t) {
                auto j = Resources::LoadJson(prefab, err);  // for the reason
                Fail(path + "/prefab", err.empty() ? "cannot load prefab " + prefab : err);
                return nullptr;
            }
            // The name is on the stack just while the nested template is built, and comes off
            // before the result is tested, so a failed prefab leaves the stack as it was.
            g_prefabStack.push_back(prefab);
            std::string nestedFile, nestedError;
            g = TemplateBuilder::BuildTemplateRoot(*t, nestedFile, nestedError);
            g_prefabStack.pop_back();
            if (!g) {
                Fail(path + "/prefab", "in prefab " + nestedFile + ": " + nestedError);
                return nullptr;
            }
            // Just the prefab's path and depth go into this plan, not the steps inside it: the
            // nested template keeps its own plan. The depth is relative to recBase because the
            // same template may later be built at another level. A prefab child of the root gets
            // index2 = 2, and the prefab's own root is then level 3.
            if (rec) {
                rec->prefabs.push_back(prefab);
                Record(BuildPlan::Op::Prefab, nullptr, nullptr, static_cast<uint32_t>(rec->prefabs.size() - 1),
                       static_cast<uint32_t>(g_depth - recBase));
            }
        } else {
            g = SceneAccess::MakeDetached("GameObject");
            if (rec) Record(BuildPlan::Op::New);
        }
        if (rec) rec->depth = std::max(rec->depth, g_depth - recBase);
        if (!Apply(g.get(), node, path, true)) return nullptr;
        return g;
    }

    // Replays a plan recorded by an earlier build of the same template; null when a step fails (the
    // caller then builds the template as it was built the first time, which says what is wrong).
    std::unique_ptr<GameObject> Replay(const BuildPlan& plan) {
        using Op = BuildPlan::Op;
        // g is the object that steps act on. owned holds it until it is adopted or returned; an
        // entry without ownership merely points at an object inside a tree lower on the stack, so
        // popping it destroys nothing.
        struct Entry {
            GameObject* g;
            std::unique_ptr<GameObject> owned;  // null for an override's target
        };
        std::vector<Entry> stack;
        stack.reserve(16);
        // The component chosen by the latest component step. It is null until then, so a plan has
        // to choose a component before its first Enabled, Field or Validate step.
        Component* c = nullptr;
        const int base = g_depth;
        for (const BuildPlan::Step& step : plan.steps) {
            switch (step.op) {
                case Op::New: {
                    auto made = SceneAccess::MakeDetached("GameObject");
                    GameObject* raw = made.get();
                    stack.push_back({raw, std::move(made)});
                    break;
                }
                case Op::Prefab: {
                    const std::string& prefab = plan.prefabs[step.index];
                    auto t = Resources::Load<Template>(prefab);
                    if (!t) return nullptr;
                    g_prefabStack.push_back(prefab);
                    // Puts back the depth the prefab was recorded at, relative to where this
                    // replay began, so the nested template applies the object limit as it would in
                    // a full build. With base 4 and index2 2 the nested root becomes level 7. The
                    // name is pushed for the same reason: a nested template that has no plan yet
                    // still needs the chain to detect a cycle.
                    g_depth = base + static_cast<int>(step.index2);
                    std::string nestedFile, nestedError;
                    auto made = TemplateBuilder::BuildTemplateRoot(*t, nestedFile, nestedError);
                    g_depth = base;
                    g_prefabStack.pop_back();
                    if (!made) return nullptr;
                    GameObject* raw = made.get();
                    stack.push_back({raw, std::move(made)});
                    break;
                }
                // Follows child indices down from the top object: {1, 0} is the first child of its
                // second child. A prefab that now has fewer children makes an index too large,
                // which ends the replay and sends the caller back to the full build.
                case Op::Select: {
                    Transform* t = stack.back().g->transform;
                    for (uint32_t i : plan.selectPaths[step.index]) {
                        if (i >= t->children_.size()) return nullptr;
                        t = t->children_[i];
                    }
                    stack.push_back({t->gameObject, nullptr});
                    break;
                }
                case Op::Unselect: stack.pop_back(); break;
                case Op::Adopt: {
                    // The child is moved out before the pop, because popping an entry that still
                    // owned it would destroy it. The entry uncovered by the pop is the parent.
                    std::unique_ptr<GameObject> child = std::move(stack.back().owned);
                    stack.pop_back();
                    AdoptChild(stack.back().g, std::move(child));
                    break;
                }
                // The value's JSON type was tested while recording and the JSON has not changed
                // since, so name, tag and active are read without testing again.
                case Op::Name: stack.back().g->name = step.value->get<std::string>(); break;
                case Op::Tag: stack.back().g->tag = step.value->get<std::string>(); break;
                case Op::Active: stack.back().g->activeSelf_ = step.value->get<bool>(); break;
                // Ids have to be entered again on each replay: references queued by the field
                // steps are resolved against this build's objects, not those of the recorded one.
                case Op::Id:
                    if (!ids.emplace(step.value->get<std::string>(), stack.back().g).second) return nullptr;
                    break;
                case Op::Position:
                    if (!FieldTraits<Vector3>::Read(*step.value, stack.back().g->transform->localPosition_, ctx)) return nullptr;
                    break;
                case Op::Rotation:
                    if (!FieldTraits<Quaternion>::Read(*step.value, stack.back().g->transform->localRotation_, ctx)) return nullptr;
                    break;
                case Op::Scale:
                    if (!FieldTraits<Vector3>::Read(*step.value, stack.back().g->transform->localScale_, ctx)) return nullptr;
                    break;
                case Op::Invalidate: stack.back().g->transform->Invalidate(false); break;
                case Op::ComponentTransform: c = stack.back().g->transform; break;
                case Op::ComponentExisting: {
                    auto& list = stack.back().g->components_;
                    // The index was taken from the component list of a prefab's object, and that
                    // prefab is loaded anew on each replay, so its list may be shorter now.
                    if (step.index >= list.size()) return nullptr;
                    c = list[step.index].get();
                    break;
                }
                case Op::ComponentNew: c = stack.back().g->Attach(static_cast<const TypeInfo*>(step.ptr)->create(), false); break;
                case Op::Enabled: c->SetEnabled(step.value->get<bool>()); break;
                case Op::Field:
                    // Fields are read from the JSON again rather than copied from an earlier
                    // result, so each build gets its own values and can queue its own references.
                    if (!static_cast<const FieldInfo*>(step.ptr)->read(*c, *step.value, ctx)) return nullptr;
                    break;
                // Runs at the same point as in the recorded build, after the fields of its entry.
                // The failing field is not reported here, since the caller's full build produces
                // the message.
                case Op::Validate: {
                    FieldCheck check;
                    static_cast<const TypeInfo*>(step.ptr)->validate(*c, check);
                    if (!check.ok()) return nullptr;
                    break;
                }
            }
        }
        // A complete plan ends with just the root on the stack, and owned. An empty plan or an
        // unmatched Adopt or Select does not pass.
        if (stack.size() != 1 || !stack.back().owned) return nullptr;
        return std::move(stack.back().owned);
    }

    // Lays a node's keys over g, which may be new, a prefab's root or an override's target. Keys
    // are checked first, so an unknown one fails before this node changes anything. The sections
    // then run in the order written here, whatever their order in the file. With allowPrefabKeys
    // false just "prefab" is refused; "children" and further "overrides" still work, and those
    // children may themselves be prefabs.
    bool Apply(GameObject* g, const nlohmann::json& node, const std::string& path, bool allowPrefabKeys) {
        static const std::set<std::string> keys{"name", "tag", "active", "id", "transform", "components", "children", "prefab", "overrides"};
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (!keys.count(it.key())) return Fail(path + "/" + it.key(), "unknown key");
            if (!allowPrefabKeys && it.key() == "prefab") return Fail(path + "/prefab", "an override cannot name a prefab");
        }
        if (auto it = node.find("name"); it != node.end()) {
            if (!it->is_string()) return Fail(path + "/name", "expected a string");
            g->name = it->get<std::string>();
            if (rec) Record(BuildPlan::Op::Name, &*it);
        }
        if (auto it = node.find("tag"); it != node.end()) {
            if (!it->is_string()) return Fail(path + "/tag", "expected a string");
            if (!Tags::IsKnown(it->get<std::string>())) return Fail(path + "/tag", "unknown tag \"" + it->get<std::string>() + "\"");
            g->tag = it->get<std::string>();
            if (rec) Record(BuildPlan::Op::Tag, &*it);
        }
        if (auto it = node.find("active"); it != node.end()) {
            if (!it->is_boolean()) return Fail(path + "/active", "expected true or false");
            g->activeSelf_ = it->get<bool>();
            if (rec) Record(BuildPlan::Op::Active, &*it);
        }
        if (auto it = node.find("id"); it != node.end()) {
            if (!it->is_string()) return Fail(path + "/id", "expected a string");
            // emplace leaves an existing entry alone and reports it, so a repeated id is an error
            // rather than a silent change of target. The id belongs to the file being read: an
            // override can give a prefab's inner object an id that the outer file can refer to.
            if (!ids.emplace(it->get<std::string>(), g).second) return Fail(path + "/id", "duplicate id \"" + it->get<std::string>() + "\"");
            if (rec) Record(BuildPlan::Op::Id, &*it);
        }
        if (auto it = node.find("transform"); it != node.end()) {
            if (!it->is_object()) return Fail(path + "/transform", "expected an object");
            Transform* t = g->transform;
            for (auto f = it->begin(); f != it->end(); ++f) {
                // The readers report through ctx, so the path has to be set before each call for
                // an error to name the right key.
                ctx.path.assign(path).append("/transform/").append(f.key());
                if (f.key() == "position") {
                    if (!FieldTraits<Vector3>::Read(f.value(), t->localPosition_, ctx)) return false;
                    if (rec) Record(BuildPlan::Op::Position, &f.value());
                } else if (f.key() == "rotation") {
                    if (!FieldTraits<Quaternion>::Read(f.value(), t->localRotation_, ctx)) return false;
                    if (rec) Record(BuildPlan::Op::Rotation, &f.value());
                } else if (f.key() == "scale") {
                    if (!FieldTraits<Vector3>::Read(f.value(), t->localScale_, ctx)) return false;
                    if (rec) Record(BuildPlan::Op::Scale, &f.value());
                } else {
                    return ctx.Fail("unknown key");
                }
            }
            // The values above were written straight into the transform's members, so it is
            // invalidated once after them all. The plan records this step too, because Replay
            // writes the same members directly.
            t->Invalidate(false);
            if (rec) Record(BuildPlan::Op::Invalidate);
        }
        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array()) return Fail(path + "/components", "expected a list");
            // The components the object had before this list (its prefab's): an entry of such a type
            // overrides that component, once; every other entry makes a component of its own.
            std::vector<Component*> before;
            // Taken once, before any entry is applied, so components made by this list do not
            // count as the prefab's. On a plain object it is empty and each entry, apart from
            // "Transform", makes a new component. If the prefab has one component of type T and
            // the list has two T entries, the first overrides it and the second adds another.
            for (auto& existing : g->components_)
                if (existing.get() != g->transform) before.push_back(existing.get());
            std::set<Component*> overridden;
            for (size_t i = 0; i < it->size(); ++i)
                if (!ApplyComponent(g, (*it)[i], path + "/components/" + std::to_string(i), before, overridden)) return false;
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) return Fail(path + "/children", "expected a list");
            for (size_t i = 0; i < it->size(); ++i) {
                // The child is finished with its whole subtree before it is attached, which is why
                // Adopt is recorded after the child's own steps. Children listed here come after
                // those a prefab already brought.
                auto child = Build((*it)[i], path + "/children/" + std::to_string(i));
                if (!child) return false;
                AdoptChild(g, std::move(child));
                if (rec) Record(BuildPlan::Op::Adopt);
            }
        }
        // Overrides come last, so a key can name a child added by this node as well as one from
        // the prefab.
        if (auto it = node.find("overrides"); it != node.end()) {
            if (!it->is_object()) return Fail(path + "/overrides", "expected an object");
            for (auto o = it->begin(); o != it->end(); ++o) {
                Transform* target = g->transform->Find(o.key());
                if (!target) return Fail(path + "/overrides/" + o.key(), "no child \"" + o.key() + "\"");
                if (!o.value().is_object()) return Fail(path + "/overrides/" + o.key(), "expected an object");
                if (rec) {
                    // The target is recorded by position so that Replay needs no search by name.
                    // The climb from the target to g yields the indices bottom up, and they are
                    // reversed for walking down: for the second child of the first child it
                    // collects 1, then 0, and stores {0, 1}. The loop relies on the target lying
                    // at or below g.
                    std::vector<uint32_t> indices;
                    for (Transform* at = target; at != g->transform; at = at->parent_) {
                        const auto& siblings = at->parent_->children_;
                        indices.push_back(static_cast<uint32_t>(std::find(siblings.begin(), siblings.end(), at) - siblings.begin()));
                    }
                    std::reverse(indices.begin(), indices.end());
                    rec->selectPaths.push_back(std::move(indices));
                    Record(BuildPlan::Op::Select, nullptr, nullptr, static_cast<uint32_t>(rec->selectPaths.size() - 1));
                }
                if (!Apply(target->gameObject, o.value(), path + "/overrides/" + o.key(), false)) return false;
                if (rec) Record(BuildPlan::Op::Unselect);
            }
        }
        return true;
    }

    // Applies one entry of a component list: picks or makes the component, sets its fields, then
    // runs its type's checks. "Transform" refers to the one the object already has, so it is not
    // created, and several such entries may address it as long as they set different fields.
    bool ApplyComponent(GameObject* g, const nlohmann::json& node, const std::string& path, const std::vector<Component*>& before,
                        std::set<Component*>& overridden) {
        if (!node.is_object()) return Fail(path, "expected an object");
        auto typeIt = node.find("type");
        if (typeIt == node.end() || !typeIt->is_string()) return Fail(path + "/type", "expected a component type name");
        const std::string type = typeIt->get<std::string>();
        const TypeInfo* ti = ComponentRegistry::Find(type);
        if (!ti) return Fail(path + "/type", "unknown component type \"" + type + "\"");
        Component* c = nullptr;
        if (type == "Transform") {
            c = g->transform;
            if (rec) Record(BuildPlan::Op::ComponentTransform);
        } else {
            std::vector<Component*> same;
            for (Component* existing : before)
                if (ComponentRegistry::Of(*existing) == ti) same.push_back(existing);
            // With two or more components of the type already on the prefab's object, the entry is
            // refused rather than applied to the first of them.
            if (same.size() > 1)
                return Fail(path + "/type", "the prefab's object has " + std::to_string(same.size()) + " components of type \"" + type +
                                                "\"; an entry cannot say which one it overrides");
            // The insert doubles as the test for "not yet overridden": it succeeds for the first
            // entry of the type, and a later entry falls through to making a new component.
            if (same.size() == 1 && overridden.insert(same.front()).second) {
                c = same.front();
                if (rec) {
                    const auto& list = g->components_;
                    // The pointer differs in each build, so the plan stores the position instead.
                    // It counts the whole component list, the transform included if it is there,
                    // not just the entries in before.
                    const auto at = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
                    Record(BuildPlan::Op::ComponentExisting, nullptr, nullptr, static_cast<uint32_t>(at - list.begin()));
                }
            } else {
                if (!ti->create) return Fail(path + "/type", "component type \"" + type + "\" is abstract");
                c = g->Attach(ti->create(), false);
                if (rec) Record(BuildPlan::Op::ComponentNew, nullptr, ti);
            }
        }
        // Remembers where this entry stands in the file, so a field set twice can be reported with
        // the place that set it first.
        const size_t entry = componentPaths.size();
        componentPaths.push_back(path);
        for (auto f = node.begin(); f != node.end(); ++f) {
            if (f.key() == "type") continue;
            ctx.path.assign(path).append("/").append(f.key());
            if (f.key() == "enabled") {
                if (!f.value().is_boolean()) return ctx.Fail("expected true or false");
                c->SetEnabled(f.value().get<bool>());
                if (rec) Record(BuildPlan::Op::Enabled, &f.value());
                continue;
            }
            const FieldInfo* field = ti->FindField(f.key());
            if (!field) return ctx.Fail("unknown field \"" + f.key() + "\" of " + type);
            // Catches two entries that reach the same component, as two "Transform" entries do. If
            // components/0 and components/2 both set one field, the second fails and the message
            // names components/0. The test comes before the read, so the first value is still in
            // place when it fails.
            if (auto [at, fresh] = fieldsSet.emplace(std::make_pair(c, field), entry); !fresh)
                return ctx.Fail("field \"" + f.key() + "\" of " + type + " is already set in this file, at " + componentPaths[at->second] + "/" +
                                f.key());
            if (!field->read(*c, f.value(), ctx)) return false;
            if (rec) Record(BuildPlan::Op::Field, &f.value(), field);
        }
        if (ti->validate) {
            // Checks run when the entry's fields are read but before Resolve, so a reference still
            // queued in ctx.deferred is not filled in yet when validate sees the component.
            FieldCheck check;
            ti->validate(*c, check);
            if (!check.ok()) return Fail(path + "/" + check.field(), check.what());
            if (rec) Record(BuildPlan::Op::Validate, nullptr, ti);
        }
        return true;
    }

    // Called after the whole tree is built, because a reference may name an id that appears later
    // in the file. It stops at the first reference that fails, leaving the reason in ctx.
    void Resolve() {
        // Resolving may queue nothing new, but guard against it anyway.
        for (size_t i = 0; i < ctx.deferred.size() && ctx.ok(); ++i) ctx.deferred[i](ctx);
        ctx.deferred.clear();
    }

    std::string ErrorLine() const { return ctx.file + ": " + ctx.error; }
};

// Builds a list of top-level objects with one shared Impl, so ids are unique across the list and
// one root can refer to another. It is all or nothing: a failure discards the roots already built.
// An empty list also gives an empty vector, and error is written just on failure, so a caller
// tells the two apart by error.
std::vector<std::unique_ptr<GameObject>> TemplateBuilder::BuildRoots(const nlohmann::json& nodes, const std::string& file,
                                                                    const std::string& jsonPath, std::string& error) {
    std::vector<std::unique_ptr<GameObject>> roots;
    Impl b(file);
    if (!nodes.is_array()) {
        b.Fail(jsonPath, "expected a list of objects");
        error = b.ErrorLine();
        return {};
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto g = b.Build(nodes[i], jsonPath + "/" + std::to_string(i));
        if (!g) {
            error = b.ErrorLine();
            return {};
        }
        roots.push_back(std::move(g));
    }
    b.Resolve();
    if (!b.ctx.ok()) {
        error = b.ErrorLine();
        return {};
    }
    return roots;
}

// Builds a single node with full checks and no plan, since no Template is there to keep one. A
// tree that was built but has a reference that fails to resolve is discarded too.
std::unique_ptr<GameObject> TemplateBuilder::BuildOne(const nlohmann::json& node, const std::string& file, std::string& error) {
    Impl b(file);
    auto g = b.Build(node, "");
    if (g) b.Resolve();
    if (!g || !b.ctx.ok()) {
        error = b.ErrorLine();
        return nullptr;
    }
    return g;
}

// Builds a template's tree by the cheapest way that works: replay its plan if there is one,
// otherwise walk the JSON, recording a plan if none exists yet. File and reason come back
// separately, so that an outer build can wrap them in its own message.
std::unique_ptr<GameObject> TemplateBuilder::BuildTemplateRoot(const Template& t, std::string& errorFile, std::string& error) {
    // Near the limit the plan is passed over: a plan of depth 3 started at g_depth 98 would reach
    // 101, so the full build runs and reports which object is too deep.
    if (t.plan_ && g_depth + t.plan_->depth <= kMaxObjectDepth) {
        const std::shared_ptr<const BuildPlan> plan = t.plan_;  // held while it plays
        Impl replay(t.file());
        auto g = replay.Replay(*plan);
        if (g) replay.Resolve();
        if (g && replay.ctx.ok()) return g;
        // A plan that no longer plays (an asset it names is gone): build it as the first time.
    }
    // A fresh Impl, so ids and queued references left by a replay that stopped halfway cannot
    // affect this build. If a plan exists it is kept and nothing is recorded.
    Impl b(t.file());
    std::unique_ptr<BuildPlan> recording;
    if (!t.plan_) {
        recording = std::make_unique<BuildPlan>();
        b.rec = recording.get();
        b.recBase = g_depth;
    }
    auto g = b.Build(t.root(), "");
    if (g) b.Resolve();
    if (!g || !b.ctx.ok()) {
        errorFile = b.ctx.file;
        error = b.ctx.error;
        return nullptr;
    }
    // Stored once the build and its references have succeeded, so a template that failed is
    // checked in full again next time. t is const here, so plan_ has to be a mutable member.
    if (recording) t.plan_ = std::move(recording);
    return g;
}

std::unique_ptr<GameObject> TemplateBuilder::BuildOne(const Template& t, std::string& error) {
    std::string file, what;
    auto g = BuildTemplateRoot(t, file, what);
    if (!g) error = file + ": " + what;
    return g;
}

namespace {
// A detached build placed under parent (or at the active scene's top); a failed one says why.
GameObject* PlaceBuilt(std::unique_ptr<GameObject> g, const std::string& error, Transform* parent) {
    if (!g) {
        LogError(error);
        return nullptr;
    }
    // The raw pointer is taken before ownership moves to the parent or scene, and is what the
    // caller receives. The scene is passed just when there is no parent.
    GameObject* raw = g.get();
    SceneAccess::Adopt(std::move(g), parent, parent ? nullptr : SceneManager::GetActiveScene());
    return raw;
}
}  // namespace

// Each call reads and checks the JSON from the start. A failure is logged by PlaceBuilt and gives
// null.
GameObject* InstantiateJson(const nlohmann::json& node, const std::string& file, Transform* parent) {
    std::string error;
    auto g = TemplateBuilder::BuildOne(node, file, error);
    return PlaceBuilt(std::move(g), error, parent);
}

GameObject* Instantiate(const Template& t, Transform* parent) {
    std::string error;
    auto g = TemplateBuilder::BuildOne(t, error);
    return PlaceBuilt(std::move(g), error, parent);
}

GameObject* Instantiate(const Prefab& t, Transform* parent) {
    if (!t) {
        LogError("Instantiate: no template");
        return nullptr;
    }
    return Instantiate(*t, parent);
}

// position and rotation are in world space and replace those of the template's root; its scale
// stays. Under a parent they are converted to local values: with an unrotated, unscaled parent at
// (10, 0, 0), position (12, 0, 0) becomes (2, 0, 0). The w of 1 makes the parent's translation
// count, and the rotation is normalised after the product to keep it a unit quaternion.
GameObject* Instantiate(const Prefab& t, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    if (!t) {
        LogError("Instantiate: no template");
        return nullptr;
    }
    std::string error;
    auto g = TemplateBuilder::BuildOne(*t, error);
    if (!g) {
        LogError(error);
        return nullptr;
    }
    GameObject* raw = g.get();
    // Placed in world space before it wakes, so Awake sees where it stands.
    SceneAccess::SetLocalRaw(raw->transform, parent ? Vector3(parent->worldToLocalMatrix() * Vector4(position, 1.0f)) : position,
                             parent ? glm::normalize(glm::inverse(parent->rotation()) * rotation) : rotation);
    SceneAccess::Adopt(std::move(g), parent, parent ? nullptr : SceneManager::GetActiveScene());
    return raw;
}

namespace {
// A component of the original, its clone, and their registered type (looked up once, for both passes).
struct ClonePair {
    Component* src;
    Component* dst;
    const TypeInfo* type;
};
std::unique_ptr<GameObject> CloneTree(GameObject* src, CloneMap& map, std::vector<ClonePair>& pairs);

// How many objects and components a clone of g maps (an upper bound: what is being destroyed is
// counted too), so the map and the pair list are sized once rather than grown along the way.
size_t CloneCount(const GameObject* g) {
    // One for the object plus its components. An object with a transform and two others counts 4,
    // which matches the four map entries CloneTree makes for it; the pair list needs just two of
    // them.
    size_t n = 1 + g->components().size();
    for (const Transform* child : g->transform->children()) n += CloneCount(child->gameObject);
    return n;
}
}  // namespace

// Clones in two passes: CloneTree makes all objects and components and fills the map, then the
// fields are copied. With the map complete before the first copy, a field can refer to a part of
// the tree that was cloned later than its owner. The clone joins a scene or parent after both
// passes.
GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) {
        LogError("Instantiate: the original is gone");
        return nullptr;
    }
    CloneMap map;
    std::vector<ClonePair> pairs;
    const size_t count = CloneCount(original);
    map.map.reserve(count);
    pairs.reserve(count);
    auto clone = CloneTree(original, map, pairs);
    for (const ClonePair& p : pairs)
        for (const FieldInfo& f : p.type->fields) f.copy(*p.dst, *p.src, map);
    GameObject* raw = clone.get();
    // Without this the clone keeps the original's local values, now relative to the new parent.
    // For an original at local (1, 0, 0) under a plain parent at (10, 0, 0), cloned with no
    // parent, the result is (11, 0, 0) with the flag and (1, 0, 0) without. The local scale is
    // copied unchanged either way.
    if (worldPositionStays) {
        const Vector3 wp = original->transform->position();
        const Quaternion wr = original->transform->rotation();
        SceneAccess::SetLocalRaw(raw->transform, parent ? Vector3(parent->worldToLocalMatrix() * Vector4(wp, 1.0f)) : wp,
                                 parent ? glm::normalize(glm::inverse(parent->rotation()) * wr) : wr);
    }
    SceneAccess::Adopt(std::move(clone), parent, parent ? nullptr : SceneManager::GetActiveScene());
    return raw;
}

// The world pose is set after the clone has been adopted, whereas the template overload sets it
// before. The false skips working out a world pose that would be replaced at once.
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    GameObject* g = Instantiate(original, parent, false);
    if (g) g->transform->SetPositionAndRotation(position, rotation);
    return g;
}

namespace {
// Copies the structure of src and what lies below it, parents before children, and leaves
// component fields to the caller. The transform gets no pair: its position, rotation and scale are
// copied here by hand, and it is mapped so that references to it can be followed.
std::unique_ptr<GameObject> CloneTree(GameObject* src, CloneMap& map, std::vector<ClonePair>& pairs) {
    auto g = SceneAccess::MakeDetached(src->name);
    g->tag = src->tag;
    SceneAccess::SetActiveFlag(g.get(), src->activeSelf());
    Transform* t = g->transform;
    SceneAccess::SetLocalRaw(t, src->transform->localPosition(), src->transform->localRotation());
    t->SetLocalScale(src->transform->localScale());
    map.map[src] = g.get();
    map.map[src->transform] = t;
    for (auto& c : src->components()) {
        if (c.get() == src->transform || c->destroyRequested()) continue;
        const TypeInfo* ti = ComponentRegistry::Of(*c);
        // The clone goes on without such a component. It gets no map entry, so copied fields find
        // no counterpart for it in the map.
        if (!ti || !ti->create) {
            LogError("Instantiate: " + c->DebugName() + " cannot be cloned (unregistered type); left out");
            continue;
        }
        auto made = ti->create();
        made->SetEnabled(c->enabled());
        Component* dst = g->Attach(std::move(made), false);
        map.map[c.get()] = dst;
        pairs.push_back({c.get(), dst, ti});
    }
    for (Transform* child : src->transform->children()) {
        // Children waiting to be destroyed are left out with their whole subtree; the others keep
        // their order. The scene argument is null because the parent is given and the tree is
        // still detached.
        if (child->gameObject->destroyRequested()) continue;
        SceneAccess::Adopt(CloneTree(child->gameObject, map, pairs), t, nullptr);
    }
    return g;
}
}  // namespace

}  // namespace engine
