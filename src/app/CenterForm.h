#pragma once

#include <QPointF>
#include <QSizeF>

class QWidget;

namespace velmo::app {

// Where a window of the given size (twips) stands when centred on a screen of the
// given size: (screen - window) / 2 in each direction, fractions kept.
QPointF centredPosition(QSizeF screenTwips, QSizeF windowTwips);

// Centres the window on the screen that the screen service reports.
void CenterForm(QWidget* window);

} // namespace velmo::app
