// Reads arbitrary bytes as a scene description. What reads must leave only names the
// text held (no more names than the text has bytes), and a description that does not
// read must leave the lists as they were.
#include <cstdint>
#include <string>
#include <string_view>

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
        const auto& info = SceneDataTool::mInfo;
        if (info.GUI.size() + info.GameNode.size() > size) __builtin_trap();
        for (const auto* list : {&info.GUI, &info.GameNode}) {
            size_t bytes = 0;
            for (const std::string& name : *list) bytes += name.size();
            if (bytes > size * 4) __builtin_trap();  // escapes grow at most fourfold
        }
    } else if (SceneDataTool::mInfo.GUI != before.GUI || SceneDataTool::mInfo.GameNode != before.GameNode) {
        __builtin_trap();
    }
    return 0;
}
