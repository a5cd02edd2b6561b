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

void Screen::SetSize(int w, int h) {
    if (w == sWidth && h == sHeight) return;
    sWidth = w;
    sHeight = h;
    // A copy: a listener may add or remove listeners.
    auto listeners = sResize;
    for (auto& l : listeners) l.second();
}

int Screen::AddResizeListener(std::function<void()> listener) {
    const int id = sNextResizeListener++;
    sResize.emplace_back(id, std::move(listener));
    return id;
}

void Screen::RemoveResizeListener(int id) {
    std::erase_if(sResize, [id](const auto& l) { return l.first == id; });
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
