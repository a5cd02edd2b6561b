// A text or byte asset: the bytes of a file as content shipped them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class TextAsset final : public Object {
    ENGINE_TYPE(TextAsset, Object, "Engine")
public:
    // The bytes read as UTF-8 text, without a leading byte-order mark.
    std::string_view text() const;
    std::span<const uint8_t> bytes() const { return mBytes; }

private:
    TextAsset(std::string_view name, std::vector<uint8_t> bytes) : Object(name), mBytes(std::move(bytes)) {}
    friend class Object;

    std::vector<uint8_t> mBytes;
};

}  // namespace engine
