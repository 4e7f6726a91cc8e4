// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/MyNotes.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::output {

class MyNotesModel;

// My Notes: every section of the book that holds a note or a mark, with its
// label, page, the note's first line, the colours of its marks and when it last
// changed. The filter box narrows the list as the reader types; Enter goes to the
// section; Export saves the listed notes.
class frmMyNotes final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmMyNotes)

public:
    explicit frmMyNotes(session::ReaderWindow& main);
    ~frmMyNotes() override;

    QLineEdit* txtFilter = nullptr;
    QTreeView* lstNotes = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton* cmdGo = nullptr;     // "&Go to"
    QPushButton* cmdExport = nullptr; // "&Export…"
    QPushButton* cmdClose = nullptr;  // "&Close"

    // Reads the notes and marks from the book anew.
    void load();
    void applyFilter(const QString& filter);
    // Moves the reader to the chosen (or only) listed section.
    void Go();
    void Export();
    // The sections listed now, in book order.
    std::vector<MyNote> listed() const;

private:
    session::ReaderWindow& m_main;
    MyNotesModel* m_model = nullptr;
};

} // namespace velmo::output
