/*
 * Notifies listeners of low memory and screen size changes, counts quits, resets settings and
 * turns device kind names into numbers. Listeners sit in static lists under ids that count up from
 * 1; the id an Add call returns is what removes that listener. None of this static state is
 * locked.
 */
#include "engine/Application.h"

#include <initializer_list>
#include <string_view>

#include "engine/Player.h"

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
    // Runs on a copy, as a listener may change the list; one removed during the round still runs
    // in it.
    auto listeners = sLowMemory;
    for (auto& l : listeners) l.second();
}

void Screen::SetSize(int w, int h) {
    // The new size is stored before the listeners run, so they already read it.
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

void Application::Quit() {
    ++sQuitCount;
    if (Player* player = Player::Current()) player->RequestQuit();
}

void Application::Reset() {
    sOpenedURLs.clear();
    sQuitCount = 0;
    sPlatform = RuntimePlatform::Android;
    sPlaying = true;
    sTargetFrameRate = -1;
    sRunInBackground = false;
    sLoadingPriority = ThreadPriority::BelowNormal;
    // The id counter runs on, so an old id cannot remove a listener added later.
    sLowMemory.clear();
    QualitySettings::Reset();
    Screen::Reset();
    SystemInfo::Reset();
}

namespace {

// The position is the result, so the order of the callers' lists matters.
int IndexOf(std::initializer_list<std::string_view> names, std::string_view name, int missing) {
    int i = 0;
    for (std::string_view n : names) {
        if (n == name) return i;
        ++i;
    }
    return missing;
}

}  // namespace

int SystemInfo::deviceTypeValue() {
    return IndexOf({"Unknown", "Handheld", "Console", "Desktop"}, sDevice.deviceType, 0);
}

int SystemInfo::graphicsDeviceTypeValue() {
    return IndexOf({"Null", "OpenGLES2", "OpenGLES3", "Vulkan"}, sDevice.graphicsDeviceType, -1);
}

}  // namespace engine
