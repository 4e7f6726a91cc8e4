#include "platform/Placement.h"

#include "platform/Services.h"
#include "platform/Twips.h"

#include <QWidget>

#include <algorithm>
#include <array>

namespace velmo::platform {

void makeFixedDialog(QWidget* window, int widthTwips, int heightTwips) {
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
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace velmo::platform
