#pragma once
// The material an image renders with, as far as the UI needs one: named integer properties, of which
// "_StencilComp" (comparison) and "_Stencil" (reference) drive the stencil test.
#include <map>
#include <string>

namespace engine {

class UiMaterial {
public:
    void SetInt(const std::string& name, int value) { ints_[name] = value; }
    int GetInt(const std::string& name, int fallback = 0) const {
        auto it = ints_.find(name);
        return it == ints_.end() ? fallback : it->second;
    }
    bool HasProperty(const std::string& name) const { return ints_.count(name) != 0; }

private:
    std::map<std::string, int> ints_;
};

}  // namespace engine
