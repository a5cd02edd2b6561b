// The environment the game runs in: platform, folders, version, language, frame
// rate and loading settings, screen, device facts and the low-memory notice. All
// of it is configurable, so tests can play any device; the player resets it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class RuntimePlatform : int {
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
    LinuxEditor = 16,
};

enum class ThreadPriority : int { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };

// Numbered in the alphabetical order of the language names, the two written forms of
// Chinese and "cannot name it" last; a device reports one of these.
enum class SystemLanguage : int {
    Arabic = 1,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hungarian = 18,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

struct DeviceInfo {
    std::string deviceModel = "Quillon Reference Device";
    std::string deviceName = "quillon";
    std::string deviceType = "Handheld";
    std::string deviceUniqueIdentifier = "00000000000000000000000000000000";
    int graphicsDeviceID = 0;
    std::string graphicsDeviceName = "Headless";
    std::string graphicsDeviceType = "Null";
    std::string graphicsDeviceVendor = "Quillon";
    int graphicsDeviceVendorID = 0;
    std::string graphicsDeviceVersion = "1.0";
    int graphicsMemorySize = 1024;
    int graphicsShaderLevel = 50;
    bool graphicsMultiThreaded = false;
    int maxTextureSize = 4096;
    std::string operatingSystem = "Android OS 13 / API-33";
    int processorCount = 8;
    int processorFrequency = 2000;
    std::string processorType = "ARM64";
    int systemMemorySize = 4096;
};

class Application {
public:
    static RuntimePlatform platform() { return sPlatform; }
    static void set_platform(RuntimePlatform p) { sPlatform = p; }
    static bool isEditor() { return sPlatform == RuntimePlatform::WindowsEditor || sPlatform == RuntimePlatform::OSXEditor || sPlatform == RuntimePlatform::LinuxEditor; }
    static bool isPlaying() { return sPlaying; }
    static void set_isPlaying(bool playing) { sPlaying = playing; }

    // The install folder's data path ("<app>/data"); its folder part holds the application package.
    static const std::string& dataPath() { return sDataPath; }
    static void set_dataPath(std::string p) { sDataPath = std::move(p); }
    static const std::string& persistentDataPath() { return sPersistentDataPath; }
    static void set_persistentDataPath(std::string p) { sPersistentDataPath = std::move(p); }
    static const std::string& version() { return sVersion; }
    static void set_version(std::string v) { sVersion = std::move(v); }
    // The engine's built-in resources: files addressed by their path without extension.
    static const std::string& resourcesPath() { return sResourcesPath; }
    static void set_resourcesPath(std::string p) { sResourcesPath = std::move(p); }
    static SystemLanguage systemLanguage() { return sLanguage; }
    static void set_systemLanguage(SystemLanguage l) { sLanguage = l; }

    static int targetFrameRate() { return sTargetFrameRate; }
    static void set_targetFrameRate(int fps) { sTargetFrameRate = fps; }
    static bool runInBackground() { return sRunInBackground; }
    static void set_runInBackground(bool b) { sRunInBackground = b; }
    static ThreadPriority backgroundLoadingPriority() { return sLoadingPriority; }
    static void set_backgroundLoadingPriority(ThreadPriority p) { sLoadingPriority = p; }

    // Low-memory notice: listeners run on the main thread when the device raises it.
    static int AddLowMemoryListener(std::function<void()> listener);
    static void RemoveLowMemoryListener(int id);
    static void RaiseLowMemory();

    // Opening a URL with the device's handler: recorded, in order, since the last reset.
    static void OpenURL(std::string_view url) { sOpenedURLs.emplace_back(url); }
    static const std::vector<std::string>& openedURLs() { return sOpenedURLs; }
    // The application's own quit: counted, and the running player is asked to quit.
    static void Quit();
    static int quitCount() { return sQuitCount; }

    static void Reset();

private:
    static inline RuntimePlatform sPlatform = RuntimePlatform::Android;
    static inline bool sPlaying = true;
    static inline std::string sDataPath;
    static inline std::string sPersistentDataPath;
    static inline std::string sResourcesPath;
    static inline std::string sVersion = "1.0.0";
    static inline SystemLanguage sLanguage = SystemLanguage::English;
    static inline int sTargetFrameRate = -1;
    static inline bool sRunInBackground = false;
    static inline ThreadPriority sLoadingPriority = ThreadPriority::BelowNormal;
    static inline std::vector<std::pair<int, std::function<void()>>> sLowMemory;
    static inline int sNextListener = 1;
    static inline std::vector<std::string> sOpenedURLs;
    static inline int sQuitCount = 0;
};

class QualitySettings {
public:
    static int vSyncCount() { return sVSyncCount; }
    static void set_vSyncCount(int n) { sVSyncCount = n; }
    static void Reset() { sVSyncCount = 0; }

private:
    static inline int sVSyncCount = 0;
};

class Screen {
public:
    static constexpr int SleepTimeoutNeverSleep = -1;
    static constexpr int SleepTimeoutSystemSetting = -2;

    static int width() { return sWidth; }
    static int height() { return sHeight; }
    static float dpi() { return sDpi; }
    // A new size notifies the resize listeners, in the order they were added.
    static void SetSize(int w, int h);
    // Listeners stay until removed (a reset of the screen keeps them: their owners remove them).
    static int AddResizeListener(std::function<void()> listener);
    static void RemoveResizeListener(int id);
    static void set_dpi(float dpi) { sDpi = dpi; }
    static int sleepTimeout() { return sSleepTimeout; }
    static void set_sleepTimeout(int t) { sSleepTimeout = t; }
    static void Reset() {
        sWidth = 1080;
        sHeight = 1920;
        sDpi = 420;
        sSleepTimeout = SleepTimeoutSystemSetting;
    }

private:
    static inline int sWidth = 1080;
    static inline int sHeight = 1920;
    static inline float sDpi = 420;
    static inline int sSleepTimeout = SleepTimeoutSystemSetting;
    static inline std::vector<std::pair<int, std::function<void()>>> sResize;
    static inline int sNextResizeListener = 1;
};

class SystemInfo {
public:
    static DeviceInfo& device() { return sDevice; }
    static void Reset() { sDevice = DeviceInfo{}; }

    // The engine's numbers for the kinds the device facts name: device kinds "Unknown" 0,
    // "Handheld" 1, "Console" 2, "Desktop" 3 (any other name 0); graphics interfaces "Null"
    // 0, "OpenGLES2" 1, "OpenGLES3" 2, "Vulkan" 3 (any other name -1).
    static int deviceTypeValue();
    static int graphicsDeviceTypeValue();

private:
    static inline DeviceInfo sDevice;
};

}  // namespace engine
