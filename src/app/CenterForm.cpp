/*
 * Centres a window by measuring it and the screen in pixels, halving the difference in twips and
 * converting the result back for the move.
 */
#include "app/CenterForm.h"

#include "platform/Services.h"
#include "platform/Twips.h"

#include <QWidget>

namespace velmo::app {

QPointF centredPosition(QSizeF screenTwips, QSizeF windowTwips) {
    return {(screenTwips.width() - windowTwips.width()) / 2, (screenTwips.height() - windowTwips.height()) / 2};
}

void CenterForm(QWidget* window) {
    const QSize screen = platform::services().screen->sizePixels();
    // Before the window is shown its frame is not yet known, so the plain size stands in.
    const QSize outer = window->isVisible() ? window->frameGeometry().size() : window->size();
    const QPointF at =
        centredPosition(QSizeF(platform::pxToTwips(screen.width()), platform::pxToTwips(screen.height())),
                        QSizeF(platform::pxToTwips(outer.width()), platform::pxToTwips(outer.height())));
    window->move(platform::twipsToPx(at.x()), platform::twipsToPx(at.y()));
}

} // namespace velmo::app
