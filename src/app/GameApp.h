// The root object's component: where the engine's callbacks enter the game. On
// creation it sets up the process-wide services, on its first frame it starts the
// load sequence or the updater, every frame it turns the quit keys into a script
// event, every fixed step after start it lets the UI root collect an idle
// background frame, and on quit it shuts the HTTP queue and analytics down and ends
// an unfinished start before the scene goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/GameGlobal.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/SerializedField.h"

namespace quillon {

enum class GameChoose : uint8_t { Browse = 0, Develop = 1, Updater = 2 };

class GameApp : public engine::Behaviour {
    ENGINE_TYPE(GameApp, engine::Behaviour, "")
public:
    GameChoose gamePlay = GameChoose::Develop;
    // The template of the screen fade overlay; may be none.
    engine::Ref<engine::ObjectTemplate> kFadePrefab;

    GameApp() = default;
    static void DescribeFields(engine::FieldList& fields) {
        Behaviour::DescribeFields(fields);
        fields.Field("kFadePrefab", &GameApp::kFadePrefab);
    }

    // The root component; reads null once it is destroyed.
    static inline engine::Ref<GameApp> mInstance;
    // The frame rate scene loading restores once it has uncapped the rate.
    static inline int mSaveFPS = GameGlobal::FPS;
    static inline uint32_t gFixedTickCnt = 0;

    // The root component's scene object, or null.
    static engine::GameObject* GetRootObject();
    // Milliseconds since the class was first used (32-bit, wrapping).
    static int32_t GetTickCount();
    static uint32_t mStartTickCount();

    static void PreIAPDoInit();
    static void PreQualityDoInit();

    // Why the start stopped, empty while nothing has: the first failure after which the
    // game cannot start as shipped (a set-up step of the load sequence that threw,
    // shipped content that does not open). The game goes on as far as it can; the
    // executable ends its run with a failed status.
    static inline std::string mStartFailure;
    static void StartFailed(std::string_view what);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
};

// Resident word-art templates and fonts, held for the life of the process.
class GameResident {
public:
    static inline const char* gURI_LETTERART_1002 = "font-stable/LETTERART-1002";
    static inline const char* gURI_LETTERART_2002 = "font-stable/LETTERART-2002";
    static inline const char* gURI_BRISKO_2001 = "font-stable/BRISKO-2001";
    static inline const char* gURI_BRISKO_2001_Gray = "font-stable/BRISKO-2001-Gray";
    static inline const char* gURI_LETTERART_TTF_JP = "font-stable/Display-Bold-JP";
    static inline const char* gURI_LETTERART_TTF_ZH = "font-stable/Display-Bold-ZH";
    static inline const char* gURI_LETTERART_TTF_US = "font-stable/Display-Bold-US";

    static inline engine::Ref<engine::Object> LETTERART_1002;
    static inline engine::Ref<engine::Object> LETTERART_2002;
    static inline engine::Ref<engine::Object> BRISKO_2001;
    static inline engine::Ref<engine::Object> BRISKO_2001_Gray;
    static inline engine::Ref<engine::Object> LETTERART_TTF_JP;
    static inline engine::Ref<engine::Object> LETTERART_TTF_US;
    static inline engine::Ref<engine::Object> LETTERART_TTF_ZH;

    // Loads the seven resident assets; a missing one stays null. Always true.
    static bool LoadToGame();
    // Lets go of the resident assets that the UI shares: the flow-light band texture.
    static void Unload();
};

}  // namespace quillon
