// The toolkit as a whole: the registration of its component classes for object templates
// ("Toolkit.<Class>"), and its per-frame work on the player. While a toolkit camera or
// panel is enabled the toolkit runs pointer notifications before the every-frame callbacks
// and the panels' update after the after-frame callbacks; cameras render the active draw
// calls on their layers.
#pragma once

namespace toolkit {

class Toolkit {
public:
    // Registers every toolkit component class with the engine's component factory; call once at start.
    static void RegisterClasses();

    // Held by each enabled camera and panel: the frame work runs while any is held.
    static void Retain();
    static void Release();
};

}  // namespace toolkit
