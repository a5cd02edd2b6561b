/*
 * Pairs each strata's name with its number for the engine's type description.
 */
#include "ui/UIFrameStrata.h"

namespace quillon {

const engine::Type& UIFrameStrataType() {
    // The numbers repeat the enum's, so a strata added there needs its pair here.
    static const engine::Type type("", "UIFrameStrata",
                                   {{"BACKGROUND", 1},
                                    {"LOW", 200},
                                    {"MEDIUM", 300},
                                    {"HIGH", 400},
                                    {"DIALOG", 500},
                                    {"FULLSCREEN", 600}});
    return type;
}

}  // namespace quillon
