/*
 * Defines one null function pointer per row of the GL.h table, then fills them in table order,
 * stopping at the first symbol the loader cannot find and leaving the later pointers untouched.
 */
#include "engine/render/GL.h"

namespace engine::gl {

#define ENGINE_GL_DEFINE(type, name, symbol) type name = nullptr;
ENGINE_GL_FUNCTIONS(ENGINE_GL_DEFINE)
#undef ENGINE_GL_DEFINE

bool Load(ProcLoader loader, const char** missing) {
#define ENGINE_GL_LOAD(type, name, symbol)                        \
    name = reinterpret_cast<type>(loader(#symbol));               \
    if (!name) {                                                  \
        if (missing) *missing = #symbol;                          \
        return false;                                             \
    }
    ENGINE_GL_FUNCTIONS(ENGINE_GL_LOAD)
#undef ENGINE_GL_LOAD
    return true;
}

}  // namespace engine::gl
