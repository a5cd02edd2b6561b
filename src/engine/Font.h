// A font: the font file's bytes as content shipped them (TrueType or OpenType).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Font final : public Object {
    ENGINE_TYPE(Font, Object, "Engine")
public:
    std::span<const uint8_t> fontData() const { return mData; }

private:
    Font(std::string_view name, std::vector<uint8_t> data) : Object(name), mData(std::move(data)) {}
    friend class Object;

    std::vector<uint8_t> mData;
};

}  // namespace engine
