#pragma once
// Reference reading needs the full GameObject; kept apart so Registry.h stays readable.
#include "engine/scene/GameObject.h"

namespace engine {

template <class T> bool FieldTraits<Ref<T>>::Read(const nlohmann::json& j, Ref<T>& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string() || j.get<std::string>().empty() || j.get<std::string>()[0] != '#')
        return ctx.Fail("expected a reference \"#id\" or null");
    const std::string ref = j.get<std::string>();
    const std::string where = ctx.path;
    Ref<T>* field = &out;
    ctx.deferred.push_back([field, ref, where](ReadContext& c) {
        const std::string saved = c.path;
        c.path = where;
        std::string typeName;
        GameObject* g = c.ResolveObject(ref, &typeName);
        if (!g) {
            c.path = saved;
            return;
        }
        T* target = nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            target = g;
        } else if constexpr (std::is_same_v<T, Transform>) {
            target = g->transform;
        } else if constexpr (std::is_same_v<T, Object>) {
            target = g;
        } else {
            if (!typeName.empty()) {
                for (auto& comp : g->components()) {
                    const TypeInfo* ti = ComponentRegistry::Of(*comp);
                    if (ti && ti->IsA(typeName)) {
                        target = dynamic_cast<T*>(comp.get());
                        if (target) break;
                    }
                }
            } else {
                target = g->GetComponent<T>();
            }
            if (!target) {
                c.Fail("reference " + ref + ": the object has no component of the expected type");
                c.path = saved;
                return;
            }
        }
        *field = target;
        c.path = saved;
    });
    return true;
}

}  // namespace engine
