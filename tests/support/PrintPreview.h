// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QSize>
#include <QTimer>

#include <functional>

namespace velmo::test {

// The size of the real print preview as it comes up after open(), which it closes again.
inline QSize previewSizeOf(const std::function<void()>& open) {
    QSize shown;
    std::function<void()> look;
    look = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QPrintPreviewDialog*>(w); d && d->isVisible()) {
                shown = d->size();
                d->reject();
                return;
            }
        }
        QTimer::singleShot(10, qApp, look);
    };
    QTimer::singleShot(10, qApp, look);
    open();
    return shown;
}

} // namespace velmo::test
