#pragma once
// The component registry: every component type registers its editor-set fields once, and that one
// description drives loading from JSON, cloning a live subtree (with references into the subtree
// remapped onto the clone), validation of data files and the state dump.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/MathEx.h"
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/Resources.h"

namespace engine {

class GameObject;

// Source object → its clone, for remapping references while cloning.
struct CloneMap {
    std::unordered_map<const Object*, Object*> map;
    // Null means the object is not part of what is being cloned; copying a Ref then keeps the
    // original target.
    Object* Find(const Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? nullptr : it->second;
    }
};

// What a file read needs: where we are (for the error line), the first fault, and the references to
// resolve once every object of the file exists.
struct ReadContext {
    // Fail does not include this in its message.
    std::string file;
    std::string path;  // JSON pointer-like path of the value being read, e.g. /children/2/components/0/maxShoot
    // Doubles as the status: ok() is true just as long as this is empty.
    std::string error;
    std::vector<std::function<void(ReadContext&)>> deferred;
    // "#id" → object; set by the template builder.
    std::function<GameObject*(const std::string& id)> lookupId;

    // Keeps only the first message, since later ones are often consequences of it. Returning false
    // lets a reader write "return ctx.Fail(...)". With path "/children/2" the text is
    // "/children/2: expected a string"; an empty path shows as "/".
    bool Fail(const std::string& what) {
        if (error.empty()) error = (path.empty() ? std::string("/") : path) + ": " + what;
        return false;
    }
    bool ok() const { return error.empty(); }
    // Resolves "#id", "#id/Child/Path" and "#id:TypeName"; null with an error when unresolved.
    GameObject* ResolveObject(const std::string& ref, std::string* typeName);
};

// Per-type JSON read / write / clone copy of a field. Specialise for new field types.
template <class F, class Enable = void> struct FieldTraits;

// The functions cast the component to the type they were registered for without a check, so pass
// only an instance of that type or of one derived from it.
struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const nlohmann::json&, ReadContext&)> read;
    std::function<nlohmann::json(const Component&)> write;
    std::function<void(Component& dst, const Component& src, const CloneMap&)> copy;
};

// A component type's own checks of the values a file gave it (a size above 0, a count within bounds),
// run by the loader once an entry's fields are read: the first fault names the field and what is wrong.
class FieldCheck {
public:
    void Fail(const std::string& field, const std::string& what) {
        if (field_.empty() && what_.empty()) {
            field_ = field;
            what_ = what;
        }
    }
    // A number from min to max (and finite); `expected` says so in the error line.
    void Range(const std::string& field, double v, double min, double max, const std::string& expected) {
        if (!(std::isfinite(v) && v >= min && v <= max)) Fail(field, "expected " + expected + ", not " + NumberText(v));
    }
    // A number above 0, finite, at most max.
    void Positive(const std::string& field, double v, double max, const std::string& expected) {
        if (!(std::isfinite(v) && v > 0 && v <= max)) Fail(field, "expected " + expected + ", not " + NumberText(v));
    }
    bool ok() const { return what_.empty(); }
    const std::string& field() const { return field_; }
    const std::string& what() const { return what_; }
    static std::string NumberText(double v);

private:
    std::string field_, what_;
};

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract bases
    // The type's `void ValidateFields(FieldCheck&) const`, when it has one.
    std::function<void(const Component&, FieldCheck&)> validate;
    std::vector<FieldInfo> fields;
    std::vector<std::string> bases;
    const FieldInfo* FindField(const std::string& field) const;
    bool IsA(const std::string& typeName) const;
};

class ComponentRegistry {
public:
    static TypeInfo& Add(TypeInfo info);
    static const TypeInfo* Find(const std::string& name);
    // Looks up the exact runtime type. An unregistered class gives null even when its base is
    // registered.
    static const TypeInfo* Of(const Component& c);
    static const TypeInfo* Of(std::type_index t);
    static std::vector<std::string> Names();
};

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    // Inherits the fields of a registered base.
    template <class B> TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        // The base's fields are copied now, so the base must be registered, with its fields
        // complete, before the derived type. A base that is not registered is passed over without
        // an error.
        if (const TypeInfo* b = ComponentRegistry::Of(std::type_index(typeid(B)))) {
            for (const FieldInfo& f : b->fields) info_.fields.push_back(f);
            info_.bases.push_back(b->name);
            for (auto& n : b->bases) info_.bases.push_back(n);
        }
        return *this;
    }
    // C is deduced as the class that declares the member, which may be a base of T: for a derived
    // class, &Derived::speed has type F Base::* when speed is declared in Base.
    template <class F, class C> TypeBuilder& Field(const std::string& name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.read = [member](Component& c, const nlohmann::json& j, ReadContext& ctx) {
            // The cast goes through T because C need not derive from Component; it may be a second
            // base of T, which cannot be reached from Component by a static_cast.
            return FieldTraits<F>::Read(j, static_cast<C&>(static_cast<T&>(c)).*member, ctx);
        };
        f.write = [member](const Component& c) { return FieldTraits<F>::Write(static_cast<const C&>(static_cast<const T&>(c)).*member); };
        // The destination comes first here, while FieldTraits::Copy takes the source first.
        f.copy = [member](Component& dst, const Component& src, const CloneMap& map) {
            FieldTraits<F>::Copy(static_cast<const C&>(static_cast<const T&>(src)).*member, static_cast<C&>(static_cast<T&>(dst)).*member, map);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

private:
    TypeInfo& info_;
};

// Registers T under name (once; a second registration replaces the first).
template <class T> TypeBuilder<T> Reflect(const std::string& name) {
    TypeInfo info;
    info.name = name;
    info.type = std::type_index(typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) info.create = [] { return std::unique_ptr<Component>(Component::Make<T>()); };
    if constexpr (requires(const T& t, FieldCheck& check) { t.ValidateFields(check); })
        info.validate = [](const Component& c, FieldCheck& check) { static_cast<const T&>(c).ValidateFields(check); };
    return TypeBuilder<T>(ComponentRegistry::Add(std::move(info)));
}

// ---- field traits ----

// A JSON number that fits F: a whole number within F's range, or a finite number a float can hold.
template <class F> bool JsonNumberFits(const nlohmann::json& j) {
    if constexpr (std::is_integral_v<F>) {
        if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<F>::max());
        if (!j.is_number_integer()) return false;
        const int64_t v = j.get<int64_t>();
        if constexpr (std::is_signed_v<F>)
            return v >= static_cast<int64_t>(std::numeric_limits<F>::min()) && v <= static_cast<int64_t>(std::numeric_limits<F>::max());
        else
            return v >= 0 && static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<F>::max());
    } else {
        if (!j.is_number()) return false;
        const double v = j.get<double>();
        return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<F>::max());
    }
}

template <class F> struct FieldTraits<F, std::enable_if_t<std::is_arithmetic_v<F>>> {
    static bool Read(const nlohmann::json& j, F& out, ReadContext& ctx) {
        if constexpr (std::is_same_v<F, bool>) {
            if (!j.is_boolean()) return ctx.Fail("expected true or false");
            out = j.get<bool>();
        } else if constexpr (std::is_integral_v<F>) {
            if (!j.is_number_integer()) return ctx.Fail("expected a whole number");
            if (!JsonNumberFits<F>(j))
                return ctx.Fail("expected a whole number from " + std::to_string(+std::numeric_limits<F>::min()) + " to " +
                                std::to_string(+std::numeric_limits<F>::max()));
            out = j.get<F>();
        } else {
            if (!j.is_number()) return ctx.Fail("expected a number");
            if (!JsonNumberFits<F>(j)) return ctx.Fail("expected a number within the range of a float");
            out = static_cast<F>(j.get<double>());
        }
        return true;
    }
    static nlohmann::json Write(const F& v) { return v; }
    static void Copy(const F& src, F& dst, const CloneMap&) { dst = src; }
};

// An enumeration's number; when the enumeration has `IsDefined(E)` (found by argument lookup), a number
// outside it is a load error.
template <class F> struct FieldTraits<F, std::enable_if_t<std::is_enum_v<F>>> {
    static bool Read(const nlohmann::json& j, F& out, ReadContext& ctx) {
        using U = std::underlying_type_t<F>;
        if (!j.is_number_integer() || !JsonNumberFits<U>(j)) return ctx.Fail("expected an enumeration number");
        const F value = static_cast<F>(j.get<U>());
        if constexpr (requires(F v) { { IsDefined(v) } -> std::convertible_to<bool>; }) {
            if (!IsDefined(value)) return ctx.Fail(std::to_string(+static_cast<U>(value)) + " is not a value of its enumeration");
        }
        out = value;
        return true;
    }
    static nlohmann::json Write(const F& v) { return static_cast<std::underlying_type_t<F>>(v); }
    static void Copy(const F& src, F& dst, const CloneMap&) { dst = src; }
};

template <> struct FieldTraits<std::string> {
    static bool Read(const nlohmann::json& j, std::string& out, ReadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a string");
        out = j.get<std::string>();
        return true;
    }
    static nlohmann::json Write(const std::string& v) { return v; }
    static void Copy(const std::string& src, std::string& dst, const CloneMap&) { dst = src; }
};

bool ReadFloats(const nlohmann::json& j, float* out, int n, ReadContext& ctx);

template <> struct FieldTraits<Vector2> {
    // Passing the address of x relies on the components being consecutive floats in declaration
    // order; the larger vectors do the same.
    static bool Read(const nlohmann::json& j, Vector2& v, ReadContext& ctx) { return ReadFloats(j, &v.x, 2, ctx); }
    static nlohmann::json Write(const Vector2& v) { return {v.x, v.y}; }
    static void Copy(const Vector2& s, Vector2& d, const CloneMap&) { d = s; }
};
template <> struct FieldTraits<Vector3> {
    static bool Read(const nlohmann::json& j, Vector3& v, ReadContext& ctx) { return ReadFloats(j, &v.x, 3, ctx); }
    static nlohmann::json Write(const Vector3& v) { return {v.x, v.y, v.z}; }
    static void Copy(const Vector3& s, Vector3& d, const CloneMap&) { d = s; }
};
template <> struct FieldTraits<Vector4> {
    static bool Read(const nlohmann::json& j, Vector4& v, ReadContext& ctx) { return ReadFloats(j, &v.x, 4, ctx); }
    static nlohmann::json Write(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
    static void Copy(const Vector4& s, Vector4& d, const CloneMap&) { d = s; }
};
// Euler degrees in files.
template <> struct FieldTraits<Quaternion> {
    static bool Read(const nlohmann::json& j, Quaternion& q, ReadContext& ctx);
    static nlohmann::json Write(const Quaternion& q);
    static void Copy(const Quaternion& s, Quaternion& d, const CloneMap&) { d = s; }
};
// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <> struct FieldTraits<Color> {
    static bool Read(const nlohmann::json& j, Color& c, ReadContext& ctx);
    // Writes four numbers even if the colour was read from a hex string or a list of three.
    static nlohmann::json Write(const Color& c) { return {c.r, c.g, c.b, c.a}; }
    static void Copy(const Color& s, Color& d, const CloneMap&) { d = s; }
};

std::string RefPathName(const Object* o);

// References to objects and components: "#id", "#id/Child/Path", "#id:TypeName"; null for none.
template <class T> struct FieldTraits<Ref<T>> {
    static bool Read(const nlohmann::json& j, Ref<T>& out, ReadContext& ctx);
    static nlohmann::json Write(const Ref<T>& r) {
        T* p = r.Get();
        return p ? nlohmann::json(RefPathName(p)) : nlohmann::json(nullptr);
    }
    // If a cloned turret refers to its own barrel, the copy refers to the cloned barrel; if it
    // refers to a player outside the clone, both share that player.
    static void Copy(const Ref<T>& src, Ref<T>& dst, const CloneMap& map) {
        T* p = src.Get();
        if (!p) {
            dst = nullptr;
            return;
        }
        Object* mapped = map.Find(p);
        // The map stores plain Object pointers, so the type is recovered by a dynamic_cast, which
        // gives null if the mapped object is not a T.
        dst = mapped ? dynamic_cast<T*>(mapped) : p;
    }
};

template <class E> struct FieldTraits<std::vector<E>> {
    static bool Read(const nlohmann::json& j, std::vector<E>& out, ReadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected a list");
        // Clearing before resizing gives freshly made elements, so fields that a struct element
        // leaves out take their defaults and not values from the old list.
        out.clear();
        out.resize(j.size());
        // Each element overwrites the path, so the original is kept to build on: "/points" gives
        // "/points/0", then "/points/1". After a failure the path stays at the element that
        // failed.
        const std::string base = ctx.path;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.path = base + "/" + std::to_string(i);
            if (!FieldTraits<E>::Read(j[i], out[i], ctx)) return false;
        }
        ctx.path = base;
        return true;
    }
    static nlohmann::json Write(const std::vector<E>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const E& e : v) a.push_back(FieldTraits<E>::Write(e));
        return a;
    }
    static void Copy(const std::vector<E>& src, std::vector<E>& dst, const CloneMap& map) {
        dst.clear();
        dst.resize(src.size());
        // Copied one by one through the traits, since plain assignment of the list would leave
        // references inside it pointing at the source objects.
        for (size_t i = 0; i < src.size(); ++i) FieldTraits<E>::Copy(src[i], dst[i], map);
    }
};

// Assets by resource path: T provides `static std::shared_ptr<T> LoadAsset(const std::string& path,
// std::string& error)` and `std::string assetPath`.
template <class T> struct FieldTraits<std::shared_ptr<T>, std::void_t<decltype(T::LoadAsset(std::string(), std::declval<std::string&>()))>> {
    static bool Read(const nlohmann::json& j, std::shared_ptr<T>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) return ctx.Fail("expected a resource path");
        std::string err;
        // Through the cache: every user of a path shares one asset (a shared material, a clip).
        out = Resources::Load<T>(j.get<std::string>(), &err);
        // The loader's own message is preferred, with a general one if it gave none. By now the
        // field has lost its earlier asset.
        if (!out) return ctx.Fail(err.empty() ? "cannot load " + j.get<std::string>() : err);
        return true;
    }
    static nlohmann::json Write(const std::shared_ptr<T>& p) { return p ? nlohmann::json(p->assetPath) : nlohmann::json(nullptr); }
    // Copies the pointer only, so a clone and its source use the same asset.
    static void Copy(const std::shared_ptr<T>& s, std::shared_ptr<T>& d, const CloneMap&) { d = s; }
};

// Plain structs with `static void Reflect(StructFields<S>&)`.
template <class S> class StructFields {
public:
    // The same scheme as TypeBuilder::Field, but for structs that are not components; the member's
    // class is S itself, so no casts are needed.
    template <class F> StructFields& Field(const std::string& name, F S::*member) {
        Entry e;
        e.name = name;
        e.read = [member](S& s, const nlohmann::json& j, ReadContext& ctx) { return FieldTraits<F>::Read(j, s.*member, ctx); };
        e.write = [member](const S& s) { return FieldTraits<F>::Write(s.*member); };
        e.copy = [member](const S& src, S& dst, const CloneMap& map) { FieldTraits<F>::Copy(src.*member, dst.*member, map); };
        entries.push_back(std::move(e));
        return *this;
    }
    struct Entry {
        std::string name;
        std::function<bool(S&, const nlohmann::json&, ReadContext&)> read;
        std::function<nlohmann::json(const S&)> write;
        // Source first, the reverse of FieldInfo::copy.
        std::function<void(const S&, S&, const CloneMap&)> copy;
    };
    std::vector<Entry> entries;
};

template <class S> const StructFields<S>& FieldsOf() {
    // Built on the first call and then shared, so S::Reflect runs once per struct type and not for
    // every value read.
    static const StructFields<S> fields = [] {
        StructFields<S> f;
        S::Reflect(f);
        return f;
    }();
    return fields;
}

template <class S> struct FieldTraits<S, std::void_t<decltype(S::Reflect(std::declval<StructFields<S>&>()))>> {
    static bool Read(const nlohmann::json& j, S& out, ReadContext& ctx) {
        if (!j.is_object()) return ctx.Fail("expected an object");
        const std::string base = ctx.path;
        // Walks the keys present in the file, not the registered fields, so a field left out keeps
        // its current value: {"min": 1} leaves max alone. A key that matches no field is an error,
        // which catches misspellings.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const auto& entries = FieldsOf<S>().entries;
            // Finds the first entry of a name, whereas TypeInfo::FindField takes the last.
            auto e = std::find_if(entries.begin(), entries.end(), [&](const auto& x) { return x.name == it.key(); });
            // Set before the lookup result is tested, so that the "unknown field" error names the
            // offending key.
            ctx.path = base + "/" + it.key();
            if (e == entries.end()) return ctx.Fail("unknown field");
            if (!e->read(out, it.value(), ctx)) return false;
        }
        ctx.path = base;
        return true;
    }
    static nlohmann::json Write(const S& s) {
        nlohmann::json o = nlohmann::json::object();
        for (const auto& e : FieldsOf<S>().entries) o[e.name] = e.write(s);
        return o;
    }
    static void Copy(const S& src, S& dst, const CloneMap& map) {
        // Goes field by field so that references held inside the struct are remapped as well.
        for (const auto& e : FieldsOf<S>().entries) e.copy(src, dst, map);
    }
};

}  // namespace engine

#include "engine/scene/RegistryRefs.inl"
