#include "content/PrefabRef.h"
