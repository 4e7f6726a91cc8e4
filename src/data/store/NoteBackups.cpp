// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/NoteBackups.h"

#include "data/store/DatabaseLocation.h"
#include "data/store/ShownPath.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace velmo::data {

namespace {

// Writes dated copies of the reader's notes to a folder, lists them and removes the oldest. A
// copy's date is kept only in its file name: madeOf reads it back and so decides which files count
// as backups, for the list, the daily check and the clearing out alike. backUpOncePerDay checks
// the day, reads the notes and passes them to writeBackup, which itself sets no limit per day.
const QString kPrefix = QStringLiteral("notes-");
const QString kSuffix = QStringLiteral(".tsv");
// madeOf cuts the stamp out by the length of this format, so each field must come out as long as
// its pattern (17 characters in all). It has no colon, which Windows does not allow in file names.
const QString kStampFormat = QStringLiteral("yyyy-MM-ddTHHmmss");

// "notes-2026-12-25T093000.tsv", or "notes-2026-12-25T093000-2.tsv" for a second one in the same second.
QDateTime madeOf(const QString& fileName) {
    if (!fileName.startsWith(kPrefix) || !fileName.endsWith(kSuffix))
        return {};
    const QString stamp = fileName.mid(kPrefix.size(), kStampFormat.size());
    const QString rest = fileName.mid(kPrefix.size() + kStampFormat.size());
    if (rest != kSuffix && !(rest.startsWith(u'-') && rest.endsWith(kSuffix)))
        return {};
    return QDateTime::fromString(stamp, kStampFormat);
}

// The backup files, oldest first (their names sort as their dates).
QStringList backupNames(const QString& folder) {
    QStringList names;
    // The pattern only narrows the listing; a file such as notes-old.tsv matches it, but gives no
    // valid date and is left out.
    for (const QString& name :
         QDir(folder).entryList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name)) {
        if (madeOf(name).isValid())
            names << name;
    }
    // Plain name order would put "-10" before "-2", and "-2.tsv" before ".tsv". Within one second
    // the shorter name goes first, which gives .tsv, -2.tsv, -10.tsv.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QDateTime ma = madeOf(a), mb = madeOf(b);
        return ma != mb ? ma < mb : a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

} // namespace

QString backupFolder() {
    return SearchEnvironment::fromSystem().dataHome + QStringLiteral("/velmo/backups");
}

std::vector<Backup> listBackups(const QString& folder) {
    std::vector<Backup> all;
    const QStringList names = backupNames(folder);
    // Walked backwards, so the newest copy comes first.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        Backup backup{QDir(folder).filePath(*name), madeOf(*name), 0, 0, true};
        if (const auto file = readWorkFile(backup.path)) {
            backup.notes = int(file->notes.size());
            backup.bookmarks = int(file->bookmarks.size());
        } else {
            // A copy that cannot be read stays in the list, with both counts at 0.
            backup.readable = false;
        }
        all.push_back(std::move(backup));
    }
    return all;
}

// Goes by the dates in the names alone, so a copy that cannot be read counts for its day too.
bool hasBackupOf(const QString& folder, QDate day) {
    const QStringList names = backupNames(folder);
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return madeOf(name).date() == day; });
}

Result<QString> writeBackup(const ReaderWork& work, const QString& folder, const QDateTime& now, int keep) {
    using R = Result<QString>;
    const auto fail = [&](const QString& reason) {
        return R::failure(QStringLiteral("A copy of your notes could not be saved in %1: %2.")
                              .arg(QDir::toNativeSeparators(folder), reason));
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder cannot be made"));
    const QString base = kPrefix + now.toString(kStampFormat);
    QString path = QDir(folder).filePath(base + kSuffix);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(base + QStringLiteral("-%1").arg(n) + kSuffix);
    if (const Status written = platform::writeFileAtomically(path, writeWorkFile(work)); !written)
        return fail(written.error());
    // The new copy is in place before any old one goes.
    const QStringList names = backupNames(folder);
    // The names were listed after the write, so the new copy counts towards keep. With 32 names
    // and keep at 30, those at 0 and 1 go; with 30 or fewer none does. A keep of 0 would remove
    // the new copy as well.
    for (qsizetype i = 0; i + keep < names.size(); ++i)
        QFile::remove(QDir(folder).filePath(names[i]));
    return path;
}

Result<std::optional<QString>> backUpOncePerDay(const Book& book, const QString& folder, const QDateTime& now) {
    using R = Result<std::optional<QString>>;
    // An empty optional is a success with nothing written, unlike a failure. Asking first spares
    // reading the notes again on the same day.
    if (hasBackupOf(folder, now.date()))
        return std::optional<QString>();
    const auto work = readReaderWork(book);
    if (!work)
        return R::failure(work.error());
    // A day without any notes writes no copy: thirty of them would push out every copy that has notes.
    if (work->isEmpty())
        return std::optional<QString>();
    const auto written = writeBackup(*work, folder, now);
    if (!written)
        return R::failure(written.error());
    return std::optional<QString>(*written);
}

} // namespace velmo::data
