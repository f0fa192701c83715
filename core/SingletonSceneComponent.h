#pragma once
// The base of the persistent service components: one registered instance per class for the whole
// process, found among the loaded objects or made on the spot, kept across scene loads; a later copy
// destroys its own object when it wakes.
#include <string>

#include "engine/async/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

template <class T>
class SingletonSceneComponent : public engine::Behaviour {
public:
    // Whether the registered instance's object survives scene loads.
    bool dontDestroyOnLoad = true;

    static T* Instance() {
        if (T* t = instance.Get()) return t;
        instance = engine::FindObjectOfType<T>();
        if (!instance) {
            engine::GameObject* go = engine::GameObject::Create(engine::ShortTypeName(typeid(T)));
            T* made = go->AddComponent<T>();  // wakes at once and registers itself
            instance = made;
        }
        T* t = instance.Get();
        if (t && t->dontDestroyOnLoad) engine::DontDestroyOnLoad(t->gameObject);
        return t;
    }
    static bool IsInstanceExisting() { return instanceExisting; }

    void Awake() override {
        if (T* registered = instance.Get()) {
            if (registered != static_cast<engine::Component*>(this)) engine::Destroy(gameObject);
            return;
        }
        instance = static_cast<T*>(this);
        instanceExisting = true;
        if (dontDestroyOnLoad) engine::DontDestroyOnLoad(gameObject);
    }
    void OnDestroy() override { instanceExisting = false; }

protected:
    static inline engine::Ref<T> instance;

private:
    static inline bool instanceExisting = false;
};
