// Board geometry statics: the cell pitch and the measures that the menu root's screen
// adaptation writes (rows on screen, board zoom, sprite scale, aspect, world units per
// UI pixel). Only those fields exist yet; the board layout comes with the board.
#pragma once

#include <cstdint>

namespace quillon {

class BubblesFooter {
public:
    static inline float PixelF = 60;            // cell pitch in UI pixels
    static inline int32_t rows = 5;             // board rows on screen
    static inline float zoomTree = 1;           // board zoom
    static inline float PixSpriteScale = 1;     // 1280 over the UI's active height
    static inline float PixWideRatio = 1;       // screen width over height
    static inline float Pix2ScrHeight = 640;    // half the UI's active height
    static inline float Pix2InvScrHeight = 0.01f;  // 1 over Pix2ScrHeight once adapted

    // The values before any adaptation (tests).
    static void Reset() {
        PixelF = 60;
        rows = 5;
        zoomTree = 1;
        PixSpriteScale = 1;
        PixWideRatio = 1;
        Pix2ScrHeight = 640;
        Pix2InvScrHeight = 0.01f;
    }
};

}  // namespace quillon
