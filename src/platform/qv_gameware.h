// Utility toolkit statics; for now the path of the application package file.
#pragma once

#include <string>

namespace quillon {

class qv_gameware {
public:
    // The engine's data path at first; the root object replaces it with the
    // application package ("<folder of the data path>/base.apk").
    static std::string dataPath;
};

}  // namespace quillon
