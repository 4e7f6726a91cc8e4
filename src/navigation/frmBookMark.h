// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "navigation/Bookmarks.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::navigation {

// "Bookmarks": the reader edits or removes bookmarks on a copy of the slots; Ok
// packs what is left back into the slots, Cancel changes nothing.
class frmBookMark final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmBookMark)

public:
    explicit frmBookMark(session::ReaderWindow& main);

    QGroupBox* famBookMark = nullptr;
    std::array<QLabel*, 3> lblTitleSection{}; // "Section", "Page", "Description:"
    std::array<QLabel*, kBookmarkSlots> lblSection{};
    std::array<QLabel*, kBookmarkSlots> Label1{};
    std::array<QLineEdit*, kBookmarkSlots> txtBookmark{};
    std::array<QPushButton*, kBookmarkSlots> cmdClear{};
    std::array<QLabel*, 12> txtID{};           // invisible; element i holds row i's ID
    std::array<QPushButton*, 2> cmdBookmark{}; // 0 "&Cancel", 1 "&Ok"

    void cmdClear_Click(int row);
    void cmdBookmark_Click(int index);

protected:
    void reject() override;

private:
    void setRowVisible(int row, bool visible);

    session::ReaderWindow& m_main;
    BookmarkRows m_copyAtOpen;
};

} // namespace velmo::navigation
