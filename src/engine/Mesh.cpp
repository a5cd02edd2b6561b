#include "engine/Mesh.h"
