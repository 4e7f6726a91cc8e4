// Planted for the layer check, which must refuse it: a path out of data/.
#include "../session/State.h"
