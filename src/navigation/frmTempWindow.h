// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <array>

class QPlainTextEdit;
class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::navigation {

// The whole page in a window of its own, to read, select, change and copy
// without touching the book. Its text is its own copy: it follows neither the
// page nor the reader's later font changes.
class frmTempWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTempWindow)

public:
    explicit frmTempWindow(session::ReaderWindow& main);

    QPlainTextEdit* txtTempWindow = nullptr;
    std::array<QPushButton*, 3> cmdTemp{}; // 0 "Cl&ose", 1 "&Copy", 2 "Select &All"

    // Centres the window and fills the box with the page text in the reader's font.
    void ScreenSetup();

protected:
    // Enter in the text presses "&Copy"; Ctrl+Enter starts a new line.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdTemp_Click(int index);

    session::ReaderWindow& m_main;
};

} // namespace velmo::navigation
