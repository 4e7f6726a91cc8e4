// SPDX-License-Identifier: GPL-3.0-or-later
// Planted for the layer check, which must refuse it: a layer above data/.
#include "reader/frmMain.h"
