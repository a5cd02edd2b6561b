// Reads arbitrary bytes as a scene description over lists an earlier description set.
// A list the text gives holds no more names, and no more bytes of them, than the text
// can hold; a description that does not read leaves the lists as they were.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "content/SceneDataTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    using quillon::SceneDataTool;
    // A previous description whose lists a member-less text keeps.
    SceneDataTool::mInfo.GUI = {"kept"};
    SceneDataTool::mInfo.GameNode = {"kept", "too"};
    const SceneDataTool::CFGINFO_T before = SceneDataTool::mInfo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (SceneDataTool::ParseCFG("fuzz", text)) {
        // A list the text gave (any list that changed) holds only what the text held.
        const auto& info = SceneDataTool::mInfo;
        for (const auto& [list, earlier] :
             {std::pair{&info.GUI, &before.GUI}, std::pair{&info.GameNode, &before.GameNode}}) {
            if (*list == *earlier) continue;
            size_t bytes = 0;
            for (const std::string& name : *list) bytes += name.size();
            if (list->size() > size || bytes > size * 4) __builtin_trap();  // escapes grow at most fourfold
        }
    } else if (SceneDataTool::mInfo.GUI != before.GUI || SceneDataTool::mInfo.GameNode != before.GameNode) {
        __builtin_trap();
    }
    return 0;
}
