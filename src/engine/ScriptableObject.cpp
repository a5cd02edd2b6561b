#include "engine/ScriptableObject.h"
