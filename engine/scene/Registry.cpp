/*
 * Keeps the table of component types and converts field values between JSON and engine types.
 * Types are found by name or by C++ type, both leading to the same TypeInfo. Readers report bad
 * input through ReadContext::Fail and return its result, and they fill the target only after the
 * whole value has been read, ReadFloats excepted. References are resolved from an id plus an
 * optional child path.
 */
#include "engine/scene/Registry.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {
struct Reg {
    // byName owns each TypeInfo; byType only points at the same heap object, whose address does
    // not change as the maps grow.
    std::map<std::string, std::unique_ptr<TypeInfo>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};
Reg& R() {
    // Built on first use, so types may register during static initialisation in any order.
    static Reg r;
    return r;
}
}  // namespace

const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    // The last registration of a name wins (a derived type may re-register a base's field).
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == field) return &*it;
    return nullptr;
}

bool TypeInfo::IsA(const std::string& typeName) const {
    // Only names listed in bases count; the bases of a base are not looked up here, so the list
    // must hold every ancestor that should match.
    return name == typeName || std::find(bases.begin(), bases.end(), typeName) != bases.end();
}

TypeInfo& ComponentRegistry::Add(TypeInfo info) {
    Reg& r = R();
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo* raw = owned.get();
    // The type entry is redirected before the name entry is replaced, because replacing it
    // destroys the TypeInfo registered earlier under that name.
    r.byType[raw->type] = raw;
    r.byName[raw->name] = std::move(owned);
    return *raw;
}

const TypeInfo* ComponentRegistry::Find(const std::string& name) {
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : it->second.get();
}

const TypeInfo* ComponentRegistry::Of(std::type_index t) {
    auto it = R().byType.find(t);
    return it == R().byType.end() ? nullptr : it->second;
}

const TypeInfo* ComponentRegistry::Of(const Component& c) { return Of(std::type_index(typeid(c))); }

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : R().byName) out.push_back(k);
    return out;
}

GameObject* ReadContext::ResolveObject(const std::string& ref, std::string* typeName) {
    // The first character is a marker and is dropped unchecked; ref must not be empty, as
    // substr(1) would throw. A remaining "7/Arm/Hand:Collider" splits into type "Collider", id "7"
    // and child path "Arm/Hand". Without a colon, typeName is left untouched.
    std::string body = ref.substr(1);
    const size_t colon = body.find(':');
    if (colon != std::string::npos) {
        if (typeName) *typeName = body.substr(colon + 1);
        body = body.substr(0, colon);
    }
    const size_t slash = body.find('/');
    const std::string id = body.substr(0, slash);
    GameObject* g = lookupId ? lookupId(id) : nullptr;
    if (!g) {
        Fail("unresolved reference " + ref);
        return nullptr;
    }
    if (slash != std::string::npos) {
        Transform* t = g->transform->Find(body.substr(slash + 1));
        if (!t) {
            Fail("unresolved reference " + ref + ": no such child");
            return nullptr;
        }
        g = t->gameObject;
    }
    return g;
}

std::string FieldCheck::NumberText(double v) {
    char buf[32];
    // Six significant digits at most: 0.5 gives "0.5" and 1000000 gives "1e+06".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool ReadFloats(const nlohmann::json& j, float* out, int n, ReadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return ctx.Fail("expected a list of " + std::to_string(n) + " numbers");
    for (int i = 0; i < n; ++i) {
        const nlohmann::json& v = j[static_cast<size_t>(i)];
        if (!v.is_number()) return ctx.Fail("expected a list of " + std::to_string(n) + " numbers");
        // Checked before the cast, since converting a double outside float's range is undefined.
        // Elements before a bad one are already in out, which is why callers read into a local
        // first.
        if (!JsonNumberFits<float>(v)) return ctx.Fail("expected numbers within the range of a float");
        out[i] = static_cast<float>(v.get<double>());
    }
    return true;
}

bool FieldTraits<Quaternion>::Read(const nlohmann::json& j, Quaternion& q, ReadContext& ctx) {
    Vector3 e;
    // Fills x, y and z through one pointer, so Vector3 must keep them as three adjacent floats.
    if (!ReadFloats(j, &e.x, 3, ctx)) return false;
    q = Euler(e);
    return true;
}
nlohmann::json FieldTraits<Quaternion>::Write(const Quaternion& q) {
    const Vector3 e = EulerAngles(q);
    return {e.x, e.y, e.z};
}

bool FieldTraits<Color>::Read(const nlohmann::json& j, Color& c, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return ctx.Fail("expected a colour \"#rrggbb\"");
        // Reads two hex digits starting at the given index, or gives -1 for any other character.
        // In "#ff8000", "80" is 8 * 16 + 0 = 128, and the missing alpha counts as 255.
        auto hex = [&](size_t at) -> int {
            int v = 0;
            for (size_t i = at; i < at + 2; ++i) {
                const char ch = s[i];
                v *= 16;
                if (ch >= '0' && ch <= '9') v += ch - '0';
                else if (ch >= 'a' && ch <= 'f') v += ch - 'a' + 10;
                else if (ch >= 'A' && ch <= 'F') v += ch - 'A' + 10;
                else return -1;
            }
            return v;
        };
        const int r = hex(1), g = hex(3), b = hex(5), a = s.size() == 9 ? hex(7) : 255;
        if (r < 0 || g < 0 || b < 0 || a < 0) return ctx.Fail("expected a colour \"#rrggbb\"");
        c = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
        return true;
    }
    if (j.is_array() && j.size() == 3) {
        float v[3];
        if (!ReadFloats(j, v, 3, ctx)) return false;
        c = Color(v[0], v[1], v[2], 1.0f);
        return true;
    }
    // Anything that is neither a string nor a list of three ends here, so a list of two is
    // reported as needing 4 numbers.
    float v[4];
    if (!ReadFloats(j, v, 4, ctx)) return false;
    c = Color(v[0], v[1], v[2], v[3]);
    return true;
}

std::string RefPathName(const Object* o) {
    // A null pointer fails both casts and gives "?". A component on an object reads like
    // "Root/Child:Rigidbody".
    if (auto* g = dynamic_cast<const GameObject*>(o)) return g->PathName();
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject ? c->gameObject->PathName() + ":" + c->TypeName() : c->TypeName();
    return "?";
}

}  // namespace engine
