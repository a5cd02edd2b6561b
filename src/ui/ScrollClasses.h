// Registers the component classes of scrolling and screen layout (scroll views and their
// springs, pagers and their page slots, lists, grids, stickers) with the component
// factory, so templates can name them "Quillon.<Class>". Once at start.
#pragma once

namespace quillon {

class ScrollClasses {
public:
    static void Register();
};

}  // namespace quillon
