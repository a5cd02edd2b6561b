// Turns the stored bytes of one asset into its engine object, by kind. Bundles and the
// built-in resources share it, and the bundle tool uses it to check files before it
// packs them. Stored forms:
//   TextAsset       the bytes as they are
//   Texture2D       the raw-texture form (Texture2D.h)
//   Material        JSON (Material.h); its texture is found through the caller's resolver
//   ObjectTemplate  JSON (ObjectTemplate.h)
//   Font            the font file
//   AudioClip       a PCM WAV file
//   Shader          JSON (Shader.h); the object bears the shader's own name
//   AnimationClip, AnimatorController, AnimatorOverrideController
//                   JSON (AnimationClip.h, AnimatorController.h, AnimatorOverrideController.h);
//                   a controller's clips and an override's controller through the resolver
// Files map to kinds by extension: .tex Texture2D, .mat Material, .prefab ObjectTemplate,
// .ttf .otf Font, .wav AudioClip, .shader Shader, .anim AnimationClip, .controller
// AnimatorController, .overrideController AnimatorOverrideController, anything else TextAsset.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/AssetBundleLayout.h"
#include "engine/Object.h"

namespace engine {

class AssetDecoder {
public:
    // Looks up another asset of the same source by name (a material's texture).
    using Resolver = std::function<Object*(std::string_view name, const Type& type)>;

    static AssetKind KindForFile(std::string_view fileName);
    static const Type& TypeOf(AssetKind kind);
    // The object name of an asset: its file name without folder and extension.
    static std::string ObjectName(std::string_view assetPath);

    // A new engine object, or null with `error` set when the bytes do not check out.
    static Object* Decode(AssetKind kind, std::string_view assetPath, std::span<const uint8_t> bytes,
                          const Resolver& resolve, std::string& error);
};

}  // namespace engine
