// The store popup's list, on the popup's list object: on its first frame it builds the
// rows (a head spacer, free ads, the packs, no ads, the gold offers and a button row)
// from the row templates and the store table ("store_list"), keeps them by id in one
// dictionary shared by every store popup, and lays them out in the short view (a fixed
// choice of offers) or the long view (every offer). Scripts reach it through the library
// `BriskoStore`. Prices, buying and granting are the scripts' and the purchase bridge's.
#pragma once

#include <array>
#include <cstdint>
#include <lua.hpp>
#include <string_view>
#include <unordered_map>

#include "engine/Behaviour.h"

namespace quillon {

class BubbleStoreItem;
class VexUIScrollObjects;

class BubbleStoreHandler : public engine::Behaviour {
    ENGINE_TYPE(BubbleStoreHandler, engine::Behaviour, "")
public:
    static constexpr int32_t HeadFill = 91000;
    static constexpr int32_t ButtonFill = 92000;
    static constexpr int32_t FreeADS = 11000;
    static constexpr int32_t NoADS = 11006;
    static constexpr std::array<int32_t, 5> PackIDArray = {11007, 11008, 11009, 11010, 11011};
    static constexpr std::array<int32_t, 5> GoldIDArray = {11001, 11002, 11003, 11004, 11005};
    static constexpr std::array<int32_t, 4> GoodIDArray = {11000, 11009, 11001, 11004};
    static constexpr const char* libName = "BriskoStore";

    // Row id to row, shared by every store popup. The rows belong to their popup's list
    // object, so the dictionary holds weak handles: a row destroyed with its popup reads
    // as missing until the next popup's first frame clears the dictionary.
    static std::unordered_map<int32_t, engine::Ref<BubbleStoreItem>> mItemsDic;

    BubbleStoreHandler() = default;

    // The scrolled list container on this object; none when it has none.
    engine::Ref<VexUIScrollObjects> mTarget;

    // The short view: only the head spacer, the offers of GoodIDArray and the button row.
    void ShowLess();
    // The long view: every row.
    void ShowMore();

    // Opens the script library `BriskoStore`.
    static void Register(lua_State* state);
    static int TOLUA_GetStoreItem(lua_State* L);
    static int TOLUA_ShowMoreItem(lua_State* L);
    static int TOLUA_ShowLessItem(lua_State* L);

    void Awake() override;
    void Start() override;

private:
    // Clears the dictionary, then at the end of the frame makes, binds and registers the rows.
    engine::Routine CoBuildItems();
    // Names, scales, binds and registers a new row; nothing for none.
    void AddItem(BubbleStoreItem* item, std::string_view name, int32_t id);
    // The live row registered under `id`; null when there is none.
    static BubbleStoreItem* Item(int32_t id);
};

}  // namespace quillon
