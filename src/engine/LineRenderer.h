// Draws a line through its points, given in world space or in its object's space.
#pragma once

#include <span>
#include <vector>

#include "engine/Renderer.h"

namespace engine {

class LineRenderer final : public Renderer {
    ENGINE_TYPE(LineRenderer, Renderer, "Engine")
public:
    LineRenderer() = default;
    static void DescribeFields(FieldList& fields) {
        Renderer::DescribeFields(fields);
        fields.Field("useWorldSpace", &LineRenderer::mUseWorldSpace).Field("positions", &LineRenderer::mPositions);
    }

    bool useWorldSpace() const { return mUseWorldSpace; }
    void set_useWorldSpace(bool world) { mUseWorldSpace = world; }
    int positionCount() const { return static_cast<int>(mPositions.size()); }
    // New points start at the origin; a count below 0 counts as 0.
    void set_positionCount(int count) { mPositions.resize(count < 0 ? 0 : static_cast<size_t>(count)); }
    // Outside 0..positionCount-1: the origin, and writes are dropped.
    Vector3 GetPosition(int index) const {
        return index >= 0 && index < positionCount() ? mPositions[static_cast<size_t>(index)] : Vector3{};
    }
    void SetPosition(int index, const Vector3& position) {
        if (index >= 0 && index < positionCount()) mPositions[static_cast<size_t>(index)] = position;
    }
    // Replaces every point; the count becomes the number given.
    void SetPositions(std::span<const Vector3> positions) { mPositions.assign(positions.begin(), positions.end()); }
    const std::vector<Vector3>& positions() const { return mPositions; }

private:
    bool mUseWorldSpace = true;
    std::vector<Vector3> mPositions;
};

}  // namespace engine
