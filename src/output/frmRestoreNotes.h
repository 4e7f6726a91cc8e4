// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/NoteBackups.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::output {

// Restore Notes: the dated copies of the reader's notes, newest first; the one
// chosen is merged into the book as velmo-book merge-notes merges a notes file,
// asking first before any note of the book gives way, and what was kept, replaced
// or skipped is listed below.
class frmRestoreNotes final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmRestoreNotes)

public:
    frmRestoreNotes(session::ReaderWindow& main, QString folder);
    ~frmRestoreNotes() override;

    QLabel* lblFolder = nullptr;
    QTreeWidget* lstBackups = nullptr;
    QPlainTextEdit* txtReport = nullptr;
    QPushButton* cmdRestore = nullptr; // "&Restore"
    QPushButton* cmdClose = nullptr;   // "&Close"

    void load();
    void Restore();

private:
    session::ReaderWindow& m_main;
    QString m_folder;
    std::vector<data::Backup> m_backups;
};

} // namespace velmo::output
