// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/LastPlace.h"

#include "data/finding/Criterion.h"
#include "navigation/History.h"
#include "navigation/NumericText.h"
#include "platform/Twips.h"
#include "session/ReaderWindow.h"
#include "session/State.h"
#include "settings/Settings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace velmo::navigation {

using settings::LastPlace;
using settings::SettingsRecord;

namespace {
// Enough of the window's top to take it by its title bar and move it.
constexpr int kReachableWidth = 100;
constexpr int kReachableHeight = 40;

bool reachableOnAScreen(const QRect& window) {
    const QRect top(window.topLeft(), QSize(window.width(), std::min(window.height(), kReachableHeight)));
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&top](const QScreen* screen) {
        const QRect shown = screen->availableGeometry().intersected(top);
        return shown.width() >= std::min(top.width(), kReachableWidth) && shown.height() >= top.height();
    });
}

qint32 twips(int px) {
    return qint32(std::lround(platform::pxToTwips(px)));
}
} // namespace

void rememberLastPlace(session::ReaderWindow& reader) {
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

void restoreWindowPlace(QWidget* window) {
    if (!SettingsRecord.OpenWhereLeftOff || LastPlace.width <= 0 || LastPlace.height <= 0)
        return;
    const QRect place = platform::twipsRect(LastPlace.left, LastPlace.top, LastPlace.width, LastPlace.height);
    if (!reachableOnAScreen(place))
        return;
    window->setGeometry(place);
    if (LastPlace.maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void restoreLastSection(session::ReaderWindow& reader, History& history) {
    if (!SettingsRecord.OpenWhereLeftOff || LastPlace.sectionId.trimmed().isEmpty() || !reader.bookOpen() ||
        reader.shownQuery())
        return;
    const History::Paging notAJump(history);
    // As a page jump probes: a section the book no longer holds shows nothing and says nothing.
    session::State& state = reader.state();
    state.PageSeekActive = true;
    reader.moveToFirstMatch(data::Criterion::numberEquals(data::Field::ID, numericValue(LastPlace.sectionId)));
    state.PageSeekActive = false;
}

} // namespace velmo::navigation
