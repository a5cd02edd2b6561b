#include "engine/Font.h"
