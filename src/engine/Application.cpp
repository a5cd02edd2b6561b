#include "engine/Application.h"

namespace engine {

int Application::AddLowMemoryListener(std::function<void()> listener) {
    const int id = sNextListener++;
    sLowMemory.emplace_back(id, std::move(listener));
    return id;
}

void Application::RemoveLowMemoryListener(int id) {
    std::erase_if(sLowMemory, [id](const auto& l) { return l.first == id; });
}

void Application::RaiseLowMemory() {
    auto listeners = sLowMemory;
    for (auto& l : listeners) l.second();
}

void Application::Reset() {
    sPlatform = RuntimePlatform::Android;
    sPlaying = true;
    sTargetFrameRate = -1;
    sRunInBackground = false;
    sLoadingPriority = ThreadPriority::BelowNormal;
    sLowMemory.clear();
    QualitySettings::Reset();
    Screen::Reset();
    SystemInfo::Reset();
}

}  // namespace engine
