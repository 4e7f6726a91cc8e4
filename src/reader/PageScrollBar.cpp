#include "reader/PageScrollBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace velmo::reader {

PageScrollBar::PageScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

void PageScrollBar::takeBackStep(int value) {
    m_stepTakenBack = true;
    // The bar repeats an arrow or track press on a timer for as long as the button is
    // down, and a message box opened from the step swallows the release. Ending the
    // press here stops the repeat, and a later move of the still pressed mouse finds
    // no press to go on with.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QScrollBar::mouseReleaseEvent(&release);
    const QSignalBlocker quiet(this);
    setValue(value);
}

void PageScrollBar::keyPressEvent(QKeyEvent* event) {
    // A key held down past a step taken back repeats nothing.
    if (m_stepTakenBack && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    m_stepTakenBack = false;
    QScrollBar::keyPressEvent(event);
}

} // namespace velmo::reader
