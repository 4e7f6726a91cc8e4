// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <functional>

class QWidget;

// Where the program's windows stand on the screen, how they come to the front,
// and the shape of its fixed dialogs.
namespace velmo::platform {

// Where a window of the given size (twips) stands when centred on a screen of the
// given size: (screen - window) / 2 in each direction, fractions kept.
QPointF centredPosition(QSizeF screenTwips, QSizeF windowTwips);
// Centres the window on the screen that the screen service reports.
void CenterForm(QWidget* window);
// Puts window in the top right corner of the screen.
void placeTopRight(QWidget* window);

// A fixed dialog: a title and a close box, nothing to minimise, maximise or resize.
void makeFixedDialog(QWidget* window, double widthTwips, double heightTwips);
// Shows a modeless window, or brings it to the front when it is already shown
// (a minimised one comes back to its size).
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

// Runs comeBack each time another window of the program becomes active while window
// is shown: the index and the query dialog come back to the front so that the reader
// finishes with them first. Message boxes and other windows that keep themselves in
// front (marked with markKeepsInFront) do not count, so two such windows never take
// the front from each other in turn.
void keepInFront(QWidget* window, std::function<void()> comeBack);
void markKeepsInFront(QWidget* window);

} // namespace velmo::platform
