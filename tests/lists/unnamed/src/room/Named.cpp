// SPDX-License-Identifier: GPL-3.0-or-later
// Named by its folder's build file.
