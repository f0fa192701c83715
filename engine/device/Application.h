#pragma once
// What the game may ask about the program it runs in.
namespace engine {

class Application {
public:
    // Whether the game runs inside an editor: never, in this engine, unless a developer setting or
    // a test says so.
    static bool isEditor();
    static void SetIsEditor(bool isEditor);
};

}  // namespace engine
