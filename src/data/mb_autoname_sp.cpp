/*
 * Settles the language folder and loads the player-name table into the static m_na, trying the raw
 * asset first and the table loader under "mb/" second.
 */
#include "data/mb_autoname_sp.h"

#include "content/AssetBundleManager.h"

namespace quillon {

using Zuzud::Sheet::Table;

void mb_autoname_sp::init() {
    // Has to come before getpath, which puts the folder in front of the name.
    if (k_autoname_local.empty()) k_autoname_local = "en";
    const std::string name = getpath("player_name");
    m_na = getstr_noencrypt(name);
    if (!m_na) m_na = getstr_encrypt(name);
}

std::string mb_autoname_sp::getpath(std::string_view s) {
    std::string path = k_autoname_local;
    path += '/';
    path += s;
    return path;
}

std::unique_ptr<Table> mb_autoname_sp::getstr_encrypt(std::string_view uri) {
    auto table = std::make_unique<Table>();
    if (!table->LoadText("mb/" + std::string(uri))) return nullptr;
    return table;
}

std::unique_ptr<Table> mb_autoname_sp::getstr_noencrypt(std::string_view name) {
    RawData rd = AssetBundleManager::ABLoadRaw(name, ".txt");
    // Null here is what sends init on to its second source.
    if (!rd.valid() || rd.byteCount == 0) return nullptr;
    auto table = std::make_unique<Table>();
    table->LoadBytes(rd.bytep(), rd.byteCount);
    return table;
}

}  // namespace quillon
