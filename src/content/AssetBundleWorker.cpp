#include "content/AssetBundleWorker.h"

namespace quillon {

void AssetBundleWorker::Init() {}

void AssetBundleWorker::EnableWork2(bool enabled) { work2enabled = enabled; }

}  // namespace quillon
