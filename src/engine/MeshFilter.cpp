#include "engine/MeshFilter.h"
