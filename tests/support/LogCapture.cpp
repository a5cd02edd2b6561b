/*
 * Hooks into the engine log for the object's lifetime and copies each line, since the hook is
 * handed only views of the text. The game log switch is saved first and put back at the end, so
 * nested captures must end in reverse order.
 */
#include "support/LogCapture.h"

#include "app/FWDebugUtil.h"

namespace testsupport {

LogCapture::LogCapture(bool gameLines) : mPrevious(quillon::FWDebugUtil::EnableLog) {
    if (gameLines) quillon::FWDebugUtil::EnableLog = true;
    mHook = engine::Debug::AddLogHook([this](std::string_view text, std::string_view, engine::LogType type) {
        mLines.push_back({type, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    engine::Debug::RemoveLogHook(mHook);
    quillon::FWDebugUtil::EnableLog = mPrevious;
}

int LogCapture::Count(const std::string& text) const {
    int n = 0;
    // A line counts once, however often it contains the text.
    for (const Line& l : mLines) n += l.text.find(text) != std::string::npos;
    return n;
}

std::string LogCapture::Dump() const {
    std::string out;
    for (const Line& l : mLines) {
        out += engine::Debug::LevelName(l.type);
        out += ": ";
        out += l.text;
        out += '\n';
    }
    return out;
}

}  // namespace testsupport
