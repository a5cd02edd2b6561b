// Typed view of the define table (numbered constants held as text) and the few
// constants the game caches once the data tables have loaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class GameDefine {
public:
    static int CoinsInit() { return sCoinsInit; }
    static void set_CoinsInit(int v) { sCoinsInit = v; }
    static int CoinsDaily() { return sCoinsDaily; }
    static void set_CoinsDaily(int v) { sCoinsDaily = v; }
    static int CoinsAds() { return sCoinsAds; }
    static void set_CoinsAds(int v) { sCoinsAds = v; }
    static int dragForce() { return sDragForce; }
    static void set_dragForce(int v) { sDragForce = v; }
    static int LuckySpin() { return sLuckySpin; }
    static void set_LuckySpin(int v) { sLuckySpin = v; }
    static int radishSpin() { return sRadishSpin; }
    static void set_radishSpin(int v) { sRadishSpin = v; }
    static int attackSpin() { return sAttackSpin; }
    static void set_attackSpin(int v) { sAttackSpin = v; }

    // Fills the cached constants from the define table; the data-table loader calls it.
    static void OnGameStart();

    static int GetInt(int nId);
    static float GetFloat(int nId);
    static std::string GetString(int nId);
    static std::vector<int> GetIntArray(int nId);
    static std::vector<float> GetFloatArray(int nId);
    static std::vector<std::string> GetStringArray(int nId);
    static bool StringCompare(std::string_view a, std::string_view b);

    static void Reset();

private:
    static inline int sCoinsInit = 0, sCoinsDaily = 0, sCoinsAds = 0, sDragForce = 0, sLuckySpin = 0, sRadishSpin = 0,
                      sAttackSpin = 0;
};

}  // namespace quillon
