// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/LastPlace.h"

#include "data/finding/Criterion.h"
#include "navigation/History.h"
#include "navigation/NumericText.h"
#include "platform/Twips.h"
#include "session/ReaderWindow.h"
#include "session/State.h"
#include "settings/Settings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace velmo::navigation {

namespace {
// Enough of the window's top to take it by its title bar and move it.
constexpr int kReachableWidth = 100;
constexpr int kReachableHeight = 40;

// The screen that shows the most of the window's top, if one shows enough of it to
// take the window by its title bar; none when it stands off every screen.
const QScreen* screenHoldingTop(const QRect& window) {
    const QRect top(window.topLeft(), QSize(window.width(), std::min(window.height(), kReachableHeight)));
    const QScreen* holding = nullptr;
    int mostShown = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shown = screen->availableGeometry().intersected(top);
        const bool reachable =
            shown.width() >= std::min(top.width(), kReachableWidth) && shown.height() >= top.height();
        if (reachable && shown.width() > mostShown) {
            holding = screen;
            mostShown = shown.width();
        }
    }
    return holding;
}

// The place made no larger than the screen's free area (yet no smaller than the
// window allows), then moved the least to lie within it. A place that fits is kept.
QRect fitted(QRect place, const QRect& area, const QSize& minimum) {
    place.setWidth(std::max(std::min(place.width(), area.width()), minimum.width()));
    place.setHeight(std::max(std::min(place.height(), area.height()), minimum.height()));
    // Right and bottom first, so that a window still larger than the area keeps its top left on it.
    place.moveLeft(std::max(std::min(place.left(), area.right() + 1 - place.width()), area.left()));
    place.moveTop(std::max(std::min(place.top(), area.bottom() + 1 - place.height()), area.top()));
    return place;
}

// The place fitted, with the window's frame as far as the desktop has told it, within the screen's free area.
QRect fittedWithFrame(const QWidget* window, const QScreen* screen, const QRect& place) {
    const QMargins frame = window->windowHandle()->frameMargins();
    return fitted(place, screen->availableGeometry().marginsRemoved(frame), window->minimumSize());
}

// Fits the window once more when it is first shown on the screen, its frame then known, and goes.
class FitWhenFramed final : public QObject {
public:
    FitWhenFramed(QWidget* window, const QScreen* screen) : QObject(window), m_window(window), m_screen(screen) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && m_window->windowHandle()->isExposed()) {
            if (QGuiApplication::screens().contains(m_screen) && !m_window->isMaximized()) {
                const QRect fit = fittedWithFrame(m_window, m_screen, m_window->geometry());
                if (fit != m_window->geometry())
                    m_window->setGeometry(fit);
            }
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_window;
    const QScreen* m_screen;
};

qint32 twips(int px) {
    return qint32(std::lround(platform::pxToTwips(px)));
}
} // namespace

void rememberLastPlace(session::ReaderWindow& reader) {
    settings::LastPlaceType& LastPlace = reader.store().LastPlace;
    const data::Section* section = reader.bookOpen() ? reader.currentSection() : nullptr;
    if (section && section->id)
        LastPlace.sectionId = QString::number(*section->id);
    const QWidget* window = reader.widget();
    const QRect place = window->isMaximized() ? window->normalGeometry() : window->geometry();
    LastPlace.left = twips(place.x());
    LastPlace.top = twips(place.y());
    LastPlace.width = twips(place.width());
    LastPlace.height = twips(place.height());
    LastPlace.maximized = window->isMaximized();
}

void restoreWindowPlace(const settings::Store& store, QWidget* window) {
    const settings::LastPlaceType& LastPlace = store.LastPlace;
    if (!store.SettingsRecord().OpenWhereLeftOff || LastPlace.width <= 0 || LastPlace.height <= 0)
        return;
    const QRect place = platform::twipsRect(LastPlace.left, LastPlace.top, LastPlace.width, LastPlace.height);
    const QScreen* screen = screenHoldingTop(place);
    if (!screen)
        return;
    window->winId(); // the frame, where the desktop tells it before the window is shown
    window->setGeometry(fittedWithFrame(window, screen, place));
    // Most desktops frame the window only as it is shown: it is fitted once more then.
    window->windowHandle()->installEventFilter(new FitWhenFramed(window, screen));
    if (LastPlace.maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void restoreLastSection(session::ReaderWindow& reader, History& history) {
    const settings::LastPlaceType& LastPlace = reader.store().LastPlace;
    if (!reader.store().SettingsRecord().OpenWhereLeftOff || LastPlace.sectionId.trimmed().isEmpty() ||
        !reader.bookOpen() || reader.shownQuery())
        return;
    const History::Paging notAJump(history);
    // As a page jump probes: a section the book no longer holds shows nothing and says nothing.
    session::State& state = reader.state();
    const session::Raised seeking(state.PageSeekActive);
    reader.moveToFirstMatch(data::Criterion::numberEquals(data::Field::ID, numericValue(LastPlace.sectionId)));
}

} // namespace velmo::navigation
