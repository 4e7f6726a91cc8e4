// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Placement.h"

#include "platform/Activation.h"
#include "platform/Services.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>

namespace velmo::platform {

namespace {
constexpr const char* kKeepsInFront = "velmoKeepsInFront";
constexpr qint64 kTugWindowMs = 1000;
constexpr int kMostComebacksInTug = 3;

QSize screenSize() {
    return services().screen->sizePixels();
}

QSize outerSize(const QWidget* window) {
    // Before the first show the frame is not known yet; the window's own size serves.
    const QRect frame = window->frameGeometry();
    return frame.isValid() && window->isVisible() ? frame.size() : window->size();
}

bool activeWindowKeepsInFront() {
    const QWindow* focused = QGuiApplication::focusWindow();
    if (!focused)
        return false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == focused)
            return w->property(kKeepsInFront).toBool();
    }
    return false;
}
} // namespace

QPointF centredPosition(QSizeF screenTwips, QSizeF windowTwips) {
    return {(screenTwips.width() - windowTwips.width()) / 2, (screenTwips.height() - windowTwips.height()) / 2};
}

void CenterForm(QWidget* window) {
    const QSize screen = services().screen->sizePixels();
    const QSize outer = window->isVisible() ? window->frameGeometry().size() : window->size();
    const QPointF at = centredPosition(QSizeF(pxToTwips(screen.width()), pxToTwips(screen.height())),
                                       QSizeF(pxToTwips(outer.width()), pxToTwips(outer.height())));
    window->move(twipsToPx(at.x()), twipsToPx(at.y()));
}

void makeFixedDialog(QWidget* window, double widthTwips, double heightTwips) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(twipsToPx(widthTwips), twipsToPx(heightTwips));
}

namespace {
// Pixels left between two windows placed side by side.
constexpr int kGap = 8;
} // namespace

TwoWindows placeBesideEachOther(const QRect& shown, QSize added, const QRect& screen) {
    const auto onScreen = [&](QPoint at, QSize size) {
        at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
        return at;
    };
    const std::array<QPoint, 4> places{
        onScreen({shown.right() + 1 + kGap, shown.top()}, added),
        onScreen({shown.left(), shown.bottom() + 1 + kGap}, added),
        onScreen({shown.left() - kGap - added.width(), shown.top()}, added),
        onScreen({shown.left(), shown.top() - kGap - added.height()}, added),
    };
    const auto covered = [&](QPoint at) {
        const QRect common = QRect(at, added).intersected(shown);
        return common.isEmpty() ? qint64(0) : qint64(common.width()) * common.height();
    };
    // The first of the least covering, so that the order above decides between equals.
    const QPoint least =
        *std::min_element(places.begin(), places.end(), [&](QPoint a, QPoint b) { return covered(a) < covered(b); });
    if (covered(least) == 0)
        return {shown.topLeft(), least};

    const QSize row(shown.width() + kGap + added.width(), std::max(shown.height(), added.height()));
    if (row.width() <= screen.width()) {
        const QPoint at = onScreen({screen.left() + (screen.width() - row.width()) / 2, shown.top()}, row);
        return {at, {at.x() + shown.width() + kGap, at.y()}};
    }
    const QSize column(std::max(shown.width(), added.width()), shown.height() + kGap + added.height());
    if (column.height() <= screen.height()) {
        const QPoint at = onScreen({shown.left(), screen.top() + (screen.height() - column.height()) / 2}, column);
        return {at, {at.x(), at.y() + shown.height() + kGap}};
    }
    return {shown.topLeft(), least};
}

void placeBeside(QWidget* added, QWidget* shown) {
    // Before its first show a window's frame is not known; the shown one's, drawn by the same window manager,
    // stands for it.
    const QRect outer = shown->frameGeometry();
    const QRect inner = shown->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const TwoWindows places =
        placeBesideEachOther(outer, added->size().grownBy(frame), QRect(QPoint(0, 0), services().screen->sizePixels()));
    // A top-level window is moved by its frame's corner, shown or not.
    if (places.shown != outer.topLeft())
        shown->move(places.shown);
    added->move(places.added);
}

void showInFront(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void placeTopRight(QWidget* window) {
    const QSize screen = screenSize();
    window->move(std::max(0, screen.width() - outerSize(window).width()), 0);
}

void markKeepsInFront(QWidget* window) {
    window->setProperty(kKeepsInFront, true);
}

void keepInFront(QWidget* window, std::function<void()> comeBack) {
    markKeepsInFront(window);
    // When the comebacks follow each other this closely, another window is taking the
    // front back each time (one that keeps itself in front without saying so): giving
    // way then ends what would be an endless exchange of beeps.
    auto recent = std::make_shared<std::deque<qint64>>();
    onOtherWindowActivated(window, [window, comeBack = std::move(comeBack), recent] {
        if (QApplication::activeModalWidget() || activeWindowKeepsInFront())
            return;
        // Not inside the activation change itself: the window manager finishes it first.
        QTimer::singleShot(0, window, [window, comeBack, recent] {
            if (!window->isVisible() || QApplication::activeModalWidget() || QApplication::activeWindow() == window ||
                activeWindowKeepsInFront())
                return;
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            while (!recent->empty() && now - recent->front() > kTugWindowMs)
                recent->pop_front();
            if (int(recent->size()) >= kMostComebacksInTug)
                return;
            recent->push_back(now);
            comeBack();
        });
    });
}

} // namespace velmo::platform
