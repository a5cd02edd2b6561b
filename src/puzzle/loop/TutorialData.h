// The built-in table of the in-puzzle tutorial steps, keyed by level number and step:
// what picture the small window shows, what the finger points at and whether the screen
// dims around a hole. Read only; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "puzzle/board/BlockPoint.h"

namespace quillon {

class ArrowDirection {
public:
    static constexpr int32_t Up = 0;
    static constexpr int32_t Down = 1;
    static constexpr int32_t RightUp = 2;
    static constexpr int32_t RightDown = 3;
    static constexpr int32_t Left = 4;
    static constexpr int32_t None = 5;
    static constexpr int32_t LeftUp = 6;
    static constexpr int32_t LeftDown = 7;
};

class TutorialData {
public:
    class Tutorial {
    public:
        constexpr Tutorial() = default;
        constexpr Tutorial(int32_t num, int32_t step, std::string_view Title, std::string_view message,
                           std::string_view arrowType, std::string_view popupType, int32_t arrowDirection,
                           bool mIsFinger, std::span<const BlockPoint> points, bool mIsMask, bool closeable,
                           float mPosY)
            : num(num),
              step(step),
              Title(Title),
              message(message),
              arrowType(arrowType),
              popupType(popupType),
              arrowDirection(arrowDirection),
              mIsFinger(mIsFinger),
              points(points),
              mIsMask(mIsMask),
              closeable(closeable),
              mPosY(mPosY) {}

        int32_t num = 0;  // the level number as BubbleGlobal::LevelIndex holds it
        int32_t step = 0;
        std::string_view Title;
        std::string_view message;  // logical name of the explanatory picture
        std::string_view arrowType = "none";
        std::string_view popupType = "Small";
        int32_t arrowDirection = ArrowDirection::None;
        bool mIsFinger = false;
        std::span<const BlockPoint> points;  // the cells of "point" rows
        bool mIsMask = false;
        bool closeable = false;
        float mPosY = 0;  // vertical position of the small window
    };

    // The search predicate of the table: `num` and `step` are set first.
    class TutorialArrayFinder {
    public:
        static inline int32_t step = 0;
        static inline int32_t num = 0;
        static bool CompareTutorial(const Tutorial& item) { return item.num == num && item.step == step; }
    };

    static const std::array<Tutorial, 9> tutorialsA;

    // The first row of that level and step; none when the table has no such row.
    static const Tutorial* GetTutorial(int32_t num, int32_t step);
};

}  // namespace quillon
