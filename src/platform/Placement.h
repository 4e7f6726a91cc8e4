#pragma once

class QWidget;

namespace velmo::platform {

// A fixed dialog: a title and a close box, nothing to minimise, maximise or resize.
void makeFixedDialog(QWidget* window, int widthTwips, int heightTwips);
// Shows a modeless window, or brings it to the front when it is already shown.
void showInFront(QWidget* window);

} // namespace velmo::platform
