// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/ReaderWork.h"
#include "platform/Result.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Dated copies of the reader's own work (notes and named bookmarks), each a notes
// file "notes-2026-12-25T093000.tsv" in one folder: so that a new edition put in
// place of the book, or a slip, never costs the reader years of notes.
namespace velmo::data {

class Book;

inline constexpr int kBackupsKept = 30;

// $XDG_DATA_HOME/velmo/backups (~/.local/share/velmo/backups).
QString backupFolder();

struct Backup {
    QString path;
    QDateTime made; // local time, from the file's name
    int notes = 0;
    int bookmarks = 0;
    bool readable = true; // false when the file is not a notes file (notes and bookmarks are then 0)
};
// The backups in folder, newest first.
std::vector<Backup> listBackups(const QString& folder);
// Whether folder holds a backup made on day.
bool hasBackupOf(const QString& folder, QDate day);

// Writes work as a backup made at now into folder (made if need be), atomically,
// then removes the oldest beyond keep. Returns the new file's path.
Result<QString> writeBackup(const ReaderWork& work, const QString& folder, const QDateTime& now,
                            int keep = kBackupsKept);

// The backup of a book's work on the day of now, unless there is one of that day
// already or the book holds no work of the reader's: the path written, or none.
Result<std::optional<QString>> backUpOncePerDay(const Book& book, const QString& folder, const QDateTime& now);

} // namespace velmo::data
