// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the start benchmarks share: the moment a window first paints a page of
// text, told on standard output together with the memory the process holds.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QPlainTextEdit>

#include <cstdio>
#include <functional>

namespace velmo::bench {

// The resident memory of this process in KiB, from /proc/self/status.
inline long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Watches every paint of the program; when the viewport of the text box named
// txtMain has been painted holding text, prints "painted RSS_KiB" and runs then().
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(std::function<void()> then) : m_then(std::move(then)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_done || event->type() != QEvent::Paint)
            return false;
        const auto* box = qobject_cast<QPlainTextEdit*>(watched->parent());
        if (!box || box->objectName() != QLatin1String("txtMain") || box->document()->isEmpty())
            return false;
        m_done = true;
        // Once this paint has been done.
        QMetaObject::invokeMethod(
            this,
            [this] {
                std::printf("painted %ld\n", residentKiB());
                std::fflush(stdout);
                m_then();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> m_then;
    bool m_done = false;
};

} // namespace velmo::bench
