// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/PageScrollBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>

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

void PageScrollBar::setBookPages(int first, int last) {
    m_bookPages = std::pair(first, last);
}

void PageScrollBar::keyPressEvent(QKeyEvent* event) {
    // A key held down past a step taken back repeats nothing.
    if (m_stepTakenBack && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    m_stepTakenBack = false;
    // Qt's horizontal bar takes Left for a step on; here the keys follow the arrows
    // drawn on the bar, mirrored where the bar runs right to left.
    const bool mirrored = isRightToLeft();
    switch (event->key()) {
    case Qt::Key_Left:
        triggerAction(mirrored ? SliderSingleStepAdd : SliderSingleStepSub);
        break;
    case Qt::Key_Right:
        triggerAction(mirrored ? SliderSingleStepSub : SliderSingleStepAdd);
        break;
    case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        setValue(m_bookPages ? std::clamp(m_bookPages->first, minimum(), maximum()) : minimum());
        break;
    case Qt::Key_End:
        setValue(m_bookPages ? std::clamp(m_bookPages->second, minimum(), maximum()) : maximum());
        break;
    default:
        QScrollBar::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace velmo::reader
