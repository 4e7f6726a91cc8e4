// SPDX-License-Identifier: GPL-3.0-or-later
// Named by no build file: the source-list check refuses it.
