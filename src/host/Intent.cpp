/*
 * Wraps intents in choosers and looks up extras by key.
 */
#include "host/Intent.h"

namespace host {

Intent Intent::CreateChooser(Intent target, std::string_view title) {
    Intent chooser;
    chooser.setAction(ACTION_CHOOSER);
    chooser.putExtra(EXTRA_TITLE, title);
    chooser.target = std::make_shared<const Intent>(std::move(target));
    return chooser;
}

// Searches in insertion order, so the first value wins if a key was put twice.
std::string Intent::Extra(std::string_view key) const {
    for (const auto& [k, v] : extras) {
        if (k == key) return v;
    }
    return {};
}

}  // namespace host
