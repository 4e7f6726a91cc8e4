#include "platform/Placement.h"

#include "platform/Twips.h"

#include <QWidget>

namespace velmo::platform {

void makeFixedDialog(QWidget* window, int widthTwips, int heightTwips) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(twipsToPx(widthTwips), twipsToPx(heightTwips));
}

void showInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace velmo::platform
