// A texture widget that shows an image file (PNG or JPEG) from the device's file system,
// named by a path (`HttpUri`): a picture the game saved or downloaded before. The file is
// decoded into a texture of the widget's own when a queued widget next updates: the
// first such update decodes every widget queued by then. Names that begin with "http"
// (any case) are flagged and never loaded here; nothing fetches remote images.
//
// A file that cannot be read, is larger than kMaxFileSize or is no image the engine
// decodes within its limits ends the widget in Faild with one log line naming the path
// and the reason (the decoder's own for a file it refused), and the queue goes on; a
// missing file leaves the widget waiting (Async) without a log line. The decoded
// texture is the widget's own: a new path, a failure or the widget's end destroys it.
// Geometry as TextureWidget, without the one-texel inset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/TextureWidget.h"

namespace quillon {

class HttpTexture : public TextureWidget {
    ENGINE_TYPE(HttpTexture, TextureWidget, "")
public:
    static constexpr size_t kMaxFileSize = 64u << 20;
    static constexpr int kRetryCount = 3;

    enum class State : int32_t { Dirty = 0, Async = 1, Done = 2, Faild = 3 };

    struct HttpPushData {
        engine::Ref<HttpTexture> assetObj;
        std::string fileUrl;  // the path when the widget was queued
    };

    HttpTexture() = default;
    // Templates: "HttpUri" besides TextureWidget's.
    static void DescribeFields(engine::FieldList& fields);

    // Whether `name` begins with "http" in any letter case: such names are never loaded.
    static bool IsHttpName(std::string_view name);

    const std::string& HttpUri() const { return mUri; }
    void set_HttpUri(std::string_view uri);
    State state() const { return mState; }
    bool isHTTP() const { return mIsHTTP; }
    int retryCount() const { return mRetryCount; }

    // Moves this widget to the end of the load queue.
    void PushHTTPData();
    // From Faild: queued again.
    void Retry();
    engine::Texture2D* GetTexture() override;

    void OnUpdate() override;
    void OnFill(toolkit::GrowList<engine::Vector3>& verts, toolkit::GrowList<engine::Vector2>& uvs,
                toolkit::GrowList<engine::Color>& cols) override;
    void OnDestroy() override;

    static const std::vector<HttpPushData>& mCachedQueueList() { return sQueue; }

private:
    // Decodes every queued widget, then empties the queue.
    static void ProcessQueue();
    void Load();
    void Fail(std::string_view why);
    void DropTexture();
    void set_HttpUriField(const std::string& uri) { set_HttpUri(uri); }

    std::string mUri;
    State mState = State::Dirty;
    bool mIsHTTP = false;
    engine::Ref<engine::Texture2D> mHTTPTexture;
    int mRetryCount = kRetryCount;

    static inline std::vector<HttpPushData> sQueue;
};

}  // namespace quillon
