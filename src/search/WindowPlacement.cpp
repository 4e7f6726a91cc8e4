#include "search/WindowPlacement.h"

#include "platform/Activation.h"
#include "platform/Services.h"

#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <memory>

namespace velmo::search {

namespace {
constexpr const char* kKeepsInFront = "velmoKeepsInFront";
constexpr qint64 kTugWindowMs = 1000;
constexpr int kMostComebacksInTug = 3;

QSize screenSize() {
    return platform::services().screen->sizePixels();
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
    platform::onOtherWindowActivated(window, [window, comeBack = std::move(comeBack), recent] {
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

} // namespace velmo::search
