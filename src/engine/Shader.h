// A shader as materials name it. Headless, so a shader is its name and whether this
// device supports it. The built-in shaders are the names the built-in text resource
// "builtin_shaders" lists, one a line (blank lines and surrounding spaces ignored).
#pragma once

#include <string_view>

#include "engine/Object.h"

namespace engine {

class Shader final : public Object {
    ENGINE_TYPE(Shader, Object, "Engine")
public:
    static constexpr std::string_view kBuiltinList = "builtin_shaders";

    // The shader named `name` (exact case); null when no shader has that name. A name
    // gives the same object while that object lives.
    static Shader* Find(std::string_view name);

    bool isSupported() const { return mSupported; }

private:
    explicit Shader(std::string_view name, bool supported = true) : Object(name), mSupported(supported) {}
    friend class Object;

    bool mSupported;
};

}  // namespace engine
