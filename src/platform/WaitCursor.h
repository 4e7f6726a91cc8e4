// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace velmo::platform {

// The wait cursor for as long as the object lives.
class WaitCursor final {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(WaitCursor)
};

} // namespace velmo::platform
