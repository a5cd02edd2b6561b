#include "engine/Material.h"
