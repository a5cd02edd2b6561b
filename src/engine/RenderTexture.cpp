/*
 * Counts temporary targets up on creation and down in the destroy hook, not in ReleaseTemporary,
 * which passes over targets without the temporary mark.
 */
#include "engine/RenderTexture.h"

#include <string>

#include "engine/Debug.h"

namespace engine {

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBuffer, RenderTextureFormat format) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        Debug::LogError("RenderTexture: cannot make a target of " + std::to_string(width) + "x" +
                        std::to_string(height));
        return nullptr;
    }
    RenderTexture* target = Object::Create<RenderTexture>(width, height, depthBuffer, format);
    target->mTemporary = true;
    ++sTemporaries;
    return target;
}

void RenderTexture::ReleaseTemporary(RenderTexture* target) {
    if (target && target->mTemporary) Object::DestroyImmediate(target);
}

void RenderTexture::OnBeforeDestroy() {
    // With the active target gone, pixel reads go back to the screen.
    if (active.get() == this) active.reset();
    // The mark is cleared along with the count, so a second call cannot count one target twice.
    if (mTemporary) --sTemporaries;
    mTemporary = false;
}

}  // namespace engine
