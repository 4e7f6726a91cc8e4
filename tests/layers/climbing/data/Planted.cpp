// SPDX-License-Identifier: GPL-3.0-or-later
// Planted for the layer check, which must refuse it: a path out of data/.
#include "../session/State.h"
