// SPDX-License-Identifier: GPL-3.0-or-later
// Planted for the layer check, which must refuse it: finding is no room below
// the interchange formats.
#include "data/finding/Criterion.h"
