// STUB: to be replaced by the frame-set loader.
#include "sprite/CSpriteBase.h"
int CSpriteBase::init(const char*) { return -1; }
