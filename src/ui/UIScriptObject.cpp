/*
 * Describes the widget kinds to the engine as pairs of name and number.
 */
#include "ui/UIScriptObject.h"

namespace quillon {

const engine::Type& UIScriptObjectType() {
    // The numbers have gaps (1 and 5, for example), so a kind's place in this list is not its
    // value.
    static const engine::Type type("", "UIScriptObject",
                                   {{"None", 0},
                                    {"InputField", 2},
                                    {"Slider", 3},
                                    {"FontString", 4},
                                    {"CheckButton", 6},
                                    {"LazyTexture", 9},
                                    {"GameObject", 10}});
    return type;
}

}  // namespace quillon
