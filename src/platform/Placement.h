#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace velmo::platform {

// A fixed dialog: a title and a close box, nothing to minimise, maximise or resize.
void makeFixedDialog(QWidget* window, int widthTwips, int heightTwips);
// Shows a modeless window, or brings it to the front when it is already shown.
void showInFront(QWidget* window);

// Where a shown window and a new one stand so that the reader sees both whole. The new one goes to the right
// of the shown one, below it, to its left or above it, the first of these places on the screen that covers
// nothing of it. Where none is free, the shown one moves too: the two side by side, or else one above the
// other, in the middle of the screen. Where they cannot both be seen whole, the shown one stays and the new
// one takes the place that covers least of it. All in outer rectangles (the frame included).
struct TwoWindows {
    QPoint shown;
    QPoint added;
};
TwoWindows placeBesideEachOther(const QRect& shown, QSize added, const QRect& screen);
// Places a window that is not shown yet beside a shown one, on the screen the screen service reports; the
// shown one may move.
void placeBeside(QWidget* added, QWidget* shown);

} // namespace velmo::platform
