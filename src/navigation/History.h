// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/BookCursor.h"
#include "data/finding/Criterion.h"

#include <QObject>

#include <deque>
#include <optional>

class QAction;
class QWidget;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::navigation {

// The places the reader left by a jump this run, to go back and forward through:
// every page shown with another section at its top counts as a jump (a find, a
// page or label gone to, a bookmark, the headers index, the hit list, a query and
// its end), except the steps of plain paging, which say so with a Paging guard.
// A place is the section at the top of the page and the query in force there;
// going back to it brings that query back too. At most kLimit places are kept
// behind, the oldest going first.
class History final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(History)

public:
    static constexpr std::size_t kLimit = 100;

    // back and forward are the menu items that go back and forward ("&Back" and
    // "For&ward"): they are enabled while there is a place to go to.
    History(session::ReaderWindow& reader, QAction* back, QAction* forward, QObject* parent);
    ~History() override;

    // The page has been drawn: a jump when another section is at its top.
    void pageShown();
    // Back to the place left last, and forward again; false when there is none.
    bool back();
    bool forward();
    // The mouse's back and forward buttons over widget go back and forward too.
    void watch(QWidget* widget);

    std::size_t backCount() const { return m_back.size(); }
    std::size_t forwardCount() const { return m_forward.size(); }

    QAction* mnuBack = nullptr;
    QAction* mnuForward = nullptr;

    // While one lives, the pages shown are steps of paging, not jumps.
    class Paging final {
    public:
        explicit Paging(History& history) : m_history(history) { ++m_history.m_paging; }
        ~Paging() { --m_history.m_paging; }
        Paging(const Paging&) = delete;
        Paging& operator=(const Paging&) = delete;

    private:
        History& m_history;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Place {
        data::BookCursor::Mark row = 0;
        std::optional<data::Criterion> query;
        QString source; // the cursor's record source, to compare by
    };
    std::optional<Place> here() const;
    bool go(std::deque<Place>& from, std::deque<Place>& to);
    void updateItems();

    session::ReaderWindow& m_reader;
    std::deque<Place> m_back;
    std::deque<Place> m_forward;
    std::optional<Place> m_current;
    int m_paging = 0;
    bool m_going = false;
};

} // namespace velmo::navigation
