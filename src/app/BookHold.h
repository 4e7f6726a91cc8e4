// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/BookLock.h"
#include "settings/Settings.h"

#include <memory>

namespace velmo::app {

// One reader per book: takes the lock of the book this copy of the program is
// about to open; the book stays held while the lock lives. Empty when another copy
// holds the book; the reader has been told, and this copy ends.
std::unique_ptr<data::BookLock> holdTheBook(const settings::Store& store);

} // namespace velmo::app
