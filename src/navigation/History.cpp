// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/History.h"

#include "session/ReaderWindow.h"
#include "session/State.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace velmo::navigation {

// Records the places the reader jumps from and moves between them, using two stacks and the
// current place. Each drawn page reaches pageShown, which pushes the place just left onto the back
// stack when the page is a jump. Going back or forward takes a place from one stack, pushes the
// current one onto the other and moves the reader there. The menu items are enabled to match after
// each change.
History::History(session::ReaderWindow& reader, QAction* back, QAction* forward, QObject* parent)
    : QObject(parent), mnuBack(back), mnuForward(forward), m_reader(reader) {
    setObjectName(QStringLiteral("history"));
    updateItems();
}

History::~History() = default;

std::optional<History::Place> History::here() const {
    if (!m_reader.bookOpen() || !m_reader.currentSection())
        return std::nullopt;
    return Place{m_reader.currentKey(), m_reader.shownQuery(), m_reader.recordSource()};
}

void History::pageShown() {
    std::optional<Place> now = here();
    if (!now)
        return;
    const bool moved = !m_current || m_current->row != now->row || m_current->source != now->source;
    // Paging skips only the push; the current place still follows. After paging from A to B and
    // then jumping, back returns to B.
    if (moved && m_current && m_paging == 0 && !m_going) {
        m_back.push_back(std::move(*m_current));
        if (m_back.size() > kLimit)
            m_back.pop_front();
        // A new jump starts another path, so the places ahead no longer follow from it.
        m_forward.clear();
    }
    m_current = std::move(now);
    updateItems();
}

bool History::back() {
    return go(m_back, m_forward);
}

bool History::forward() {
    return go(m_forward, m_back);
}

bool History::go(std::deque<Place>& from, std::deque<Place>& to) {
    if (from.empty() || !m_reader.bookOpen())
        return false;
    Place place = std::move(from.back());
    from.pop_back();
    if (m_current)
        to.push_back(*m_current);
    // Moving the reader may draw pages and so call pageShown; the flag keeps those from being
    // recorded as jumps and from clearing the forward stack.
    m_going = true;
    // The rows are switched before the move below, because the key was taken in that record
    // source.
    if (place.source != m_reader.recordSource()) {
        // The query of that place comes back (or goes), as the query and UnQuery buttons do it.
        m_reader.state().QueryActive = place.query.has_value();
        m_reader.showRows(place.query);
        // Set again from the query really shown, which may differ from the one asked for.
        m_reader.state().QueryActive = m_reader.shownQuery().has_value();
    }
    m_reader.moveToKey(place.row);
    m_going = false;
    // Read back from the reader, so it holds the place actually reached.
    m_current = here();
    updateItems();
    return true;
}

void History::updateItems() {
    mnuBack->setEnabled(!m_back.empty());
    mnuForward->setEnabled(!m_forward.empty());
}

void History::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool History::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            if (button == Qt::BackButton)
                back();
            else
                forward();
            // The press is consumed even when there was no place to go to, so the widget does not
            // see these two buttons.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmo::navigation
