// The random player-name table: a tab-separated table without description in the
// language folder, read from "<language>/player_name", else "mb/<language>/player_name".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/Table.h"

namespace quillon {

class mb_autoname_sp {
public:
    // The language folder; "en" once `init` has run without one.
    static inline std::string k_autoname_local;
    // The loaded table; null when none could be read.
    static inline std::unique_ptr<Zuzud::Sheet::Table> m_na;

    static void init();
    // `s` inside the language folder.
    static std::string getpath(std::string_view s);
    // The table of "mb/" + `uri` (".txt" for a loose file); null when missing.
    static std::unique_ptr<Zuzud::Sheet::Table> getstr_encrypt(std::string_view uri);
    // The table of the raw bytes of `name` (".txt" for a loose file); null when missing or empty.
    static std::unique_ptr<Zuzud::Sheet::Table> getstr_noencrypt(std::string_view name);
};

}  // namespace quillon
