// Planted for the layer check, which must refuse it: a layer above data/.
#include "reader/frmMain.h"
