// The asset pool of one engine asset type T.
#pragma once

#include "content/AssetPool.h"

namespace quillon {

template <class T>
class AssetPoolX : public AssetPool {
public:
    AssetPoolX() { InitPool(T::StaticType()); }
};

}  // namespace quillon
