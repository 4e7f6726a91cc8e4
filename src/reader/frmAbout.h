// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmo::reader {

// A small window naming the program. It stays only while it is the program's
// active window: once the reader turns to another of the program's windows, it
// unloads itself.
class frmAbout final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAbout)

public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void Form_Load();
    void cmdClose_Click();
};

} // namespace velmo::reader
