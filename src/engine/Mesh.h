// A mesh: vertices and triangle indices. Headless, so nothing is uploaded anywhere;
// `isReadable` says whether content left its data readable on the CPU as well, which
// particle renderers need.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Mesh final : public Object {
    ENGINE_TYPE(Mesh, Object, "Engine")
public:
    const std::vector<Vector3>& vertices() const { return mVertices; }
    void set_vertices(std::vector<Vector3> v) { mVertices = std::move(v); }
    const std::vector<int32_t>& triangles() const { return mTriangles; }
    void set_triangles(std::vector<int32_t> t) { mTriangles = std::move(t); }
    int vertexCount() const { return static_cast<int>(mVertices.size()); }
    bool isReadable() const { return mReadable; }
    void set_isReadable(bool readable) { mReadable = readable; }

private:
    explicit Mesh(std::string_view name = {}) : Object(name) {}
    friend class Object;

    std::vector<Vector3> mVertices;
    std::vector<int32_t> mTriangles;
    bool mReadable = true;
};

}  // namespace engine
