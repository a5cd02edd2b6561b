#include "content/MaterialRef.h"
