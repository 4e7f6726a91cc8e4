// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/ReaderWork.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::navigation {

// Organise Bookmarks: the nine slots of the BookMark menu and the named
// bookmarks kept in the book, as many as the reader makes. A bookmark can be gone
// to, renamed, deleted, and a named one put into one of the nine slots.
class frmOrganiseBookmarks final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmOrganiseBookmarks)

public:
    explicit frmOrganiseBookmarks(session::ReaderWindow& main);
    ~frmOrganiseBookmarks() override;

    QTreeWidget* lstBookmarks = nullptr;
    QLineEdit* txtName = nullptr;
    QPushButton* cmdAdd = nullptr;    // "&Add Here"
    QPushButton* cmdRename = nullptr; // "&Rename"
    QPushButton* cmdDelete = nullptr; // "&Delete"
    QComboBox* cboSlot = nullptr;
    QPushButton* cmdToSlot = nullptr; // "Put in &Slot"
    QPushButton* cmdGo = nullptr;     // "&Go To"
    QPushButton* cmdClose = nullptr;  // "&Close"

    // Lists the slots and the named bookmarks anew; the row of the slot s (or of the named bookmark key) is chosen.
    void load(std::optional<int> slot = std::nullopt, std::optional<qint64> key = std::nullopt);
    void Add();
    void Rename();
    void Delete();
    void PutInSlot();
    void Go();

private:
    struct Chosen {
        std::optional<int> slot;
        const data::NamedBookmark* named = nullptr;
    };
    Chosen chosen() const;
    void showChosen();
    bool tell(const velmo::Status& status);

    session::ReaderWindow& m_main;
    std::vector<data::NamedBookmark> m_named;
};

} // namespace velmo::navigation
