#pragma once

#include <QScrollBar>

namespace velmo::reader {

// The page scroll bar. A step it has just taken can be taken back: the bar stands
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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Set from a step taken back until the next fresh key press.
    bool m_stepTakenBack = false;
};

} // namespace velmo::reader
