#include "content/AssetPoolSprite.h"

namespace quillon {

void AssetPoolSprite::Init() {}

}  // namespace quillon
