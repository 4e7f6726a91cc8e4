// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::navigation {

// "Add Bookmark": stores the section the reader stands on, with a description of
// the reader's own, in the lowest free slot.
class frmAddBookMark final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAddBookMark)

public:
    explicit frmAddBookMark(session::ReaderWindow& main);

    QGroupBox* famAddBookMark = nullptr;
    QLineEdit* txtAddBookMark = nullptr;
    std::array<QPushButton*, 2> cmdAddBookMark{}; // 0 "&Ok", 1 "&Cancel"

    void cmdAddBookMark_Click(int index);

protected:
    void reject() override;

private:
    session::ReaderWindow& m_main;
};

} // namespace velmo::navigation
