// Stand-in for the host's intents, as far as the share dialog uses them: a record of the
// class, the extras, the type and the action, and the chooser that wraps an intent under
// a title. The host activity starts them (HostActivity::StartActivity) and keeps a record.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

class Intent {
public:
    static constexpr std::string_view kClassName = "android.content.Intent";
    // The static fields of the intent class that the game reads.
    static constexpr std::string_view EXTRA_TEXT = "android.intent.extra.TEXT";
    static constexpr std::string_view EXTRA_TITLE = "android.intent.extra.TITLE";
    static constexpr std::string_view ACTION_SEND = "android.intent.action.SEND";
    static constexpr std::string_view ACTION_CHOOSER = "android.intent.action.CHOOSER";

    void putExtra(std::string_view key, std::string_view value) { extras.emplace_back(key, value); }
    void setType(std::string_view t) { type = t; }
    void setAction(std::string_view a) { action = a; }
    // A chooser intent offering `target` under `title`.
    static Intent CreateChooser(Intent target, std::string_view title);

    // The extra under `key`; "" when there is none.
    std::string Extra(std::string_view key) const;

    std::string className{kClassName};
    std::vector<std::pair<std::string, std::string>> extras;
    std::string type;
    std::string action;
    // What a chooser offers; none for a plain intent.
    std::shared_ptr<const Intent> target;
};

}  // namespace host
