// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/frmRestoreNotes.h"

#include "data/store/NoteMerge.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "platform/WaitCursor.h"
#include "session/ReaderWindow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmo::output {

using platform::Icon;

// Builds the widgets only: the list stays empty and the folder line blank until load() is called.
// Restore() does nothing before that, because no row is current.
frmRestoreNotes::frmRestoreNotes(session::ReaderWindow& main, QString folder)
    : QDialog(main.widget()), m_main(main), m_folder(std::move(folder)) {
    setObjectName(QStringLiteral("frmRestoreNotes"));
    setWindowTitle(QStringLiteral("Restore Notes"));
    setAttribute(Qt::WA_DeleteOnClose);

    lblFolder = new QLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setWordWrap(true);

    lstBackups = new QTreeWidget(this);
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    lstBackups->setHeaderLabels({QStringLiteral("Saved"), QStringLiteral("Notes"), QStringLiteral("Bookmarks")});
    lstBackups->setRootIsDecorated(false);
    lstBackups->setAllColumnsShowFocus(true);
    lstBackups->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstBackups->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lstBackups->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // A tree's header stretches its last column by default; with that off, the spare width goes to
    // Saved and not to Bookmarks.
    lstBackups->header()->setStretchLastSection(false);
    // Activating a row does the same as the button; the item passed along is dropped, since
    // Restore() reads the current one.
    connect(lstBackups, &QTreeWidget::itemActivated, this, [this] { Restore(); });

    auto* reportLabel = new QLabel(QStringLiteral("What the restore did:"), this);
    txtReport = new QPlainTextEdit(this);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);

    cmdRestore = new QPushButton(QStringLiteral("&Restore"), this);
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    connect(cmdRestore, &QPushButton::clicked, this, &frmRestoreNotes::Restore);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // The list passes Enter on to the dialog after activating a row, and the dialog would press
    // its default button. With autoDefault off there is none, so one Enter runs one restore.
    cmdRestore->setAutoDefault(false);
    cmdClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFolder);
    layout->addWidget(lstBackups, 2);
    layout->addWidget(reportLabel);
    layout->addWidget(txtReport, 1);
    layout->addLayout(buttons);

    resize(platform::twipsToPx(7000), platform::twipsToPx(5500));
    platform::CenterForm(this);
}

frmRestoreNotes::~frmRestoreNotes() = default;

// Fills m_backups and the rows in one pass and in one order, so that row i stands for
// m_backups[i]. Restore() depends on this: sorting the rows or leaving a copy out of the list
// would make it restore the wrong one.
void frmRestoreNotes::load() {
    m_backups = data::listBackups(m_folder);
    lstBackups->clear();
    for (const data::Backup& backup : m_backups) {
        auto* item = new QTreeWidgetItem(lstBackups);
        item->setText(0, QLocale().toString(backup.made, QStringLiteral("dddd d MMMM yyyy, HH:mm:ss")));
        // A copy that cannot be read still gets its row, without counts, which keeps the rows in
        // step with m_backups.
        item->setText(1, backup.readable ? QString::number(backup.notes) : QStringLiteral("cannot be read"));
        item->setText(2, backup.readable ? QString::number(backup.bookmarks) : QString());
        item->setTextAlignment(1, Qt::AlignRight);
        item->setTextAlignment(2, Qt::AlignRight);
    }
    const QString folder = QDir::toNativeSeparators(m_folder);
    lblFolder->setText(m_backups.empty()
                           ? QStringLiteral("There are no copies of your notes in %1 yet. A copy is made once a day "
                                            "when the book is opened.")
                                 .arg(folder)
                           : QStringLiteral("Copies of your notes in %1; choose the one to restore.").arg(folder));
    cmdRestore->setEnabled(!m_backups.empty());
    if (!m_backups.empty())
        lstBackups->setCurrentItem(lstBackups->topLevelItem(0));
}

// Calls mergeWork twice: the first result serves only to count the notes that differ, and the
// second call restores with the reader's answer. A failure on the way is shown and ends the method
// before the report box is touched.
void frmRestoreNotes::Restore() {
    const int chosen = lstBackups->indexOfTopLevelItem(lstBackups->currentItem());
    const auto book = m_main.book();
    if (chosen < 0 || chosen >= int(m_backups.size()) || !book)
        return;
    if (book->isReadOnly()) {
        platform::message(this, Icon::Exclamation,
                          QStringLiteral("The book cannot be written, so no notes can be restored into it."));
        return;
    }
    // This refers into m_backups, and its path is used again for the report, so load() must not
    // run before the method is done.
    const data::Backup& backup = m_backups[std::size_t(chosen)];
    const platform::WaitCursor wait;
    // The note being typed counts as the book's own.
    m_main.saveNote();
    const auto file = data::readWorkFile(backup.path);
    if (!file) {
        platform::message(this, Icon::Exclamation,
                          QStringLiteral("This copy of your notes cannot be read.\n%1").arg(file.error()));
        return;
    }
    const auto plan = data::mergeWork(*book, *file, false, true);
    if (!plan) {
        platform::message(this, Icon::Exclamation, QStringLiteral("No notes were restored.\n%1").arg(plan.error()));
        return;
    }
    // Stays false when nothing differs, and then nothing is asked. If 3 of 40 notes differ, the
    // question is about those 3: Yes replaces them, No keeps the book's.
    bool replace = false;
    if (const int differ = plan->count(data::NoteOutcome::Kept); differ > 0) {
        replace = platform::message(this, Icon::Question,
                                    QStringLiteral("%1 of the notes in this copy differ from the notes the book "
                                                   "holds now.\nReplace the book's notes with the copy's?\n\nNo "
                                                   "keeps the book's own notes and restores the others.")
                                        .arg(differ),
                                    platform::Buttons::YesNo) == platform::Answer::Yes;
    }
    const auto report = data::mergeWork(*book, *file, replace);
    if (!report) {
        platform::message(this, Icon::Exclamation, QStringLiteral("No notes were restored.\n%1").arg(report.error()));
        return;
    }
    // The merge worked on the book and not on the open window, which has to read its notes again
    // to show the result.
    m_main.rereadNotes();
    // The text comes from the second merge, so it tells what was done with the reader's answer; it
    // takes the place of an earlier restore's report.
    txtReport->setPlainText(QStringLiteral("From %1:\n").arg(QDir::toNativeSeparators(backup.path)) +
                            data::mergeReportText(*report));
}

} // namespace velmo::output
