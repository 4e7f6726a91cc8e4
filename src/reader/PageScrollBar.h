// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

#include <optional>
#include <utility>

namespace velmo::reader {

// The page scroll bar. Its keys go the way its arrows and track go: Left (and Up)
// back a small change, Right (and Down) on one, Page Up and Page Down a large change
// back and on, Home and End to the first and last page of the book.
// A step it has just taken can be taken back: the bar stands
// where it stood before, without a second change notice, and the press or the
// held key that took the step takes no further one, however long the mouse
// button or the key stays down. The reader then sees one answer per press.
class PageScrollBar final : public QScrollBar {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageScrollBar)

public:
    explicit PageScrollBar(QWidget* parent = nullptr);

    // Puts the bar back at value and ends the press that is under way.
    void takeBackStep(int value);
    // The pages Home and End go to; the bar's own ends until they are set.
    void setBookPages(int first, int last);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Set from a step taken back until the next fresh key press.
    bool m_stepTakenBack = false;
    std::optional<std::pair<int, int>> m_bookPages;
};

} // namespace velmo::reader
