// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;

namespace velmo::app {

// The splash window: "The Velmoran" on a banner, centred on the screen, shown from
// the program's start until the main window has loaded.
class frmSplash final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSplash)

public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    QLabel* Picture1 = nullptr;
    QLabel* lblTitle = nullptr;

private:
    void Form_Load();
};

// The banner at the top of the splash picture: 289 x 30 pixels in 256 colours.
QImage splashBanner();

// Shows the splash window modelessly (its load step centres it and sets the title).
void showSplash();
// Closes and releases the splash window, if one is shown.
void closeSplash();
// The splash window while it exists, otherwise nullptr.
frmSplash* splash();

} // namespace velmo::app
