// What the scripts tell the puzzle about the player and the level packages: the current
// package and its name, the booster stocks, the silver keys and the number of the level
// being played; the puzzle and the level editor read them. Also the script library
// "BubbleGlobal", and the shared buffer in which logical names of packages and map
// artworks are built. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "puzzle/board/BubbleData.h"

namespace quillon {

class BubbleGlobal {
public:
    static constexpr int32_t unlockBombItem = 27;
    static constexpr int32_t unlockRainbowItem = 17;
    static constexpr int32_t unlockRocketItem = 37;
    static constexpr std::string_view libName = "BubbleGlobal";
    static constexpr std::string_view cDefaultPackageName = "NOVICE";
    static constexpr std::string_view cPackageFolder = "bubble-package/";

    static inline std::shared_ptr<BubbleData::PACKAGE> mPackage = std::make_shared<BubbleData::PACKAGE>();
    static inline std::string mPackageName{cDefaultPackageName};
    static inline std::string m_dir_package{cPackageFolder};
    static inline int32_t LevelIndex = 1;  // 1-based script level number
    static inline int32_t BombItemCount = 0;
    static inline int32_t RocketItemCount = 0;
    static inline int32_t RainbowItemCount = 0;
    static inline int32_t SilverKeyCount = 0;

    // Three parts that `JoinNameBuffer` joins into one name; the content is not kept
    // between calls.
    static inline std::array<std::string, 3> mNameBuffer;
    // The three parts joined, in a buffer reused by the next call.
    static const std::string& JoinNameBuffer();

    static void PreparePackage();
    // Reads the package of that name into the current package: a missing one gives an
    // empty package; malformed text throws and keeps the current package and name.
    static void LoadPackage(std::string_view packageName);
    static BubbleData::LevelList& GetLevels() { return mPackage->levels; }
    // Both exist and have the same kind and colour.
    static bool IsSameBubble(const BubbleData::Bubble* left, const BubbleData::Bubble* right);
    // The lower-cased logical name of a package: folder, name and "_package".
    static std::string PackageLogicalName(std::string_view packageName);

    // Opens the script library "BubbleGlobal" with its ten functions.
    static void Register(lua_State* state);

    // Back to the initial state (tests).
    static void Reset();
};

}  // namespace quillon
