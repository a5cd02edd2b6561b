// The engine layer numbers the game uses, looked up by name once, when the class is first
// used; -1 for a layer the project does not define.
#pragma once

namespace quillon {

class LayerManager {
public:
    static int UI() { return Get().ui; }
    static int Player() { return Get().player; }
    static int Shadow() { return Get().shadow; }
    static int Default() { return Get().defaultLayer; }
    static int Map() { return Get().map; }

private:
    struct Layers {
        int ui, player, shadow, defaultLayer, map;
    };
    static const Layers& Get();
};

}  // namespace quillon
