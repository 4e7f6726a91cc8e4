// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>

namespace velmo::data {

// Told now and then during long work: how many steps of how many are done (total 0 while not known).
using Progress = std::function<void(qint64 done, qint64 total)>;

} // namespace velmo::data
