// Reads scene descriptions: the content text "ScenesList/<id>/index", a JSON object
// whose members each hold {"files": [name, ...]}. "GUI" names the interface templates
// and "GameNode" the game-node templates; other members are read and ignored. A
// description without one of the two keeps that list as the previous description set
// it (empty before any did).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class SceneDataTool {
public:
    struct CFGINFO_T {
        std::vector<std::string> GUI;
        std::vector<std::string> GameNode;
    };

    static constexpr std::string_view kExtension = ".json";  // of a loose override file
    static constexpr int kMaxDepth = 16;

    // The lists of the last description read; never reset.
    static inline CFGINFO_T mInfo;
    static inline std::string mScenePath;  // "ScenesList/" + id of the scene being loaded
    static inline std::string mNameId;     // the id of the scene being loaded

    // Reads the description into `mInfo`; false when it is missing, empty, not JSON
    // (logged) or not an object.
    static bool LoadCFG(std::string_view file);
    // The same for the description's text; `file` names it in the log.
    static bool ParseCFG(std::string_view file, std::string_view text);

    // Back to the state before the first description (tests).
    static void Reset();
};

}  // namespace quillon
