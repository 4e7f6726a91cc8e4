// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/interchange/JetConversion.h"

#include "data/interchange/JetBook.h"
#include "data/store/Book.h"
#include "data/store/ShownPath.h"
#include "data/store/TemporaryFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace velmo::data {

namespace {

namespace fs = std::filesystem;

fs::path fsPath(const QString& path) {
    return fs::path(path.toStdU16String());
}

QString reason(const std::error_code& error) {
    return QString::fromLocal8Bit(error.message());
}

QString keptCandidate(const QString& path, int n) {
    return n == 0 ? path + QStringLiteral(".access") : path + QStringLiteral(".access.%1").arg(n);
}

constexpr int kMostKeptNames = 10000;

// Anything at all under that name, a dangling link included. A name that cannot
// be looked at counts as free: keeping the original under it then fails and says why.
bool nameTaken(const QString& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(fsPath(path), error);
    return !error && status.type() != fs::file_type::not_found;
}

// File systems without hard links (FAT, some network shares) say so in one of these ways.
bool linksUnavailable(const std::error_code& error) {
    return error == std::errc::operation_not_permitted || error == std::errc::not_supported ||
           error == std::errc::operation_not_supported || error == std::errc::function_not_supported ||
           error == std::errc::cross_device_link;
}

// What tells whether the original changed while it was being converted.
struct Stamp {
    qint64 size = -1;
    QDateTime modified;
    friend bool operator==(const Stamp&, const Stamp&) = default;
};

Stamp stampOf(const QString& path) {
    const QFileInfo info(path);
    return {info.size(), info.lastModified()};
}

// Removes the temporary file unless the conversion got as far as renaming it.
struct TemporaryFile {
    QString path;
    ~TemporaryFile() {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

// The mode a new file is given here: read and write for all, less the umask.
fs::perms usualFileMode() {
    fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                     fs::perms::others_read | fs::perms::others_write;
#ifdef Q_OS_UNIX
    // The umask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~fs::perms(mask);
#endif
    return mode;
}

} // namespace

QString keptAccessName(const QString& path) {
    for (int n = 0; n < kMostKeptNames; ++n) {
        if (!nameTaken(keptCandidate(path, n)))
            return keptCandidate(path, n);
    }
    return keptCandidate(path, kMostKeptNames);
}

bool folderCanBeWritten(const QString& folder) {
    const QFileInfo info(folder);
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isDir() && info.isWritable() && (info.permissions() & anyWrite);
}

namespace {

// Why the book at path could not be converted, in the reader's words.
QString notConverted(const QString& path, const QString& what) {
    return QStringLiteral("The book %1 could not be converted: %2.").arg(shownPath(path), what);
}
QString notConverted(const QString& path, const QString& what, const QString& because) {
    return QStringLiteral("The book %1 could not be converted: %2. %3").arg(shownPath(path), what, because);
}

// Writes the rows read from the book at path into a new book at to.
Status writeConverted(const QString& path, const QString& to, const std::vector<Section>& rows,
                      const Progress& written) {
    Book::Writer writer(to);
    Status added;
    for (std::size_t i = 0; i < rows.size() && added; ++i) {
        added = writer.add(rows[i]);
        if (written)
            written(qint64(i + 1), qint64(rows.size()));
    }
    if (const Status finished = added ? writer.finish() : added; !finished)
        return Status::failure(
            notConverted(path, QStringLiteral("the converted book could not be written"), finished.error()));
    return {};
}

// Reads the converted book back before it replaces anything; it gains its find index on the way.
Status checkConverted(const QString& path, const QString& converted, const std::vector<Section>& rows,
                      const Progress& indexed) {
    Book::Options options;
    if (indexed)
        options.progress = [&indexed](int percent) { indexed(percent, 100); };
    const auto check = Book::open(converted, options);
    if (!check)
        return Status::failure(
            notConverted(path, QStringLiteral("the converted book could not be read back"), check.error()));
    if ((*check)->readAll() != rows)
        return Status::failure(
            notConverted(path, QStringLiteral("the converted book does not read back as the original")));
    return {};
}

struct KeptOriginal {
    QString path;
    bool linked = false; // a second name of the file, not the file moved
};

// Keeps the original under a new name. A hard link keeps it without moving it,
// so the book's own name never goes missing, and it fails rather than replace
// a file already there. Where links are not to be had, rename it instead.
Result<KeptOriginal> keepOriginal(const QString& path) {
    using R = Result<KeptOriginal>;
    for (int n = 0; n < kMostKeptNames; ++n) {
        const QString candidate = keptCandidate(path, n);
        std::error_code error;
        fs::create_hard_link(fsPath(path), fsPath(candidate), error);
        if (!error)
            return KeptOriginal{candidate, true};
        if (error == std::errc::file_exists)
            continue;
        if (!linksUnavailable(error))
            return R::failure(notConverted(
                path,
                QStringLiteral("the original could not be kept as %1 (%2)").arg(shownPath(candidate), reason(error))));
        if (!nameTaken(candidate)) {
            fs::rename(fsPath(path), fsPath(candidate), error);
            if (error)
                return R::failure(notConverted(path, QStringLiteral("the original could not be kept as %1 (%2)")
                                                         .arg(shownPath(candidate), reason(error))));
            return KeptOriginal{candidate, false};
        }
    }
    return R::failure(notConverted(path, QStringLiteral("there is no free name to keep the original under")));
}

} // namespace

Result<QString> convertJetBook(const QString& path, const ConversionProgress& progress) {
    using R = Result<QString>;
    const Stamp before = stampOf(path);
    const auto stageProgress = [&](ConversionStage stage) -> Progress {
        if (!progress)
            return {};
        return [&progress, stage](qint64 done, qint64 total) { progress(stage, done, total); };
    };
    const auto rows = readJetBook(path, stageProgress(ConversionStage::Reading));
    if (!rows)
        return R::failure(rows.error());

    // The converted book is made beside the original, so that putting it in place
    // is a rename within one folder.
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    TemporaryFile temporary;
    {
        const QString stem = QString::fromLatin1(temporaries::kConversionStem);
        temporaries::removeAbandoned(folder, {stem});
        QTemporaryFile reserved(temporaries::pattern(folder, stem));
        if (!reserved.open())
            return R::failure(notConverted(path, QStringLiteral("nothing can be written in its folder %1 (%2)")
                                                     .arg(shownPath(folder), reserved.errorString())));
        reserved.setAutoRemove(false);
        temporary.path = reserved.fileName();
    }
    if (const Status written = writeConverted(path, temporary.path, *rows, stageProgress(ConversionStage::Writing));
        !written)
        return R::failure(written.error());
    if (const Status checked = checkConverted(path, temporary.path, *rows, stageProgress(ConversionStage::Indexing));
        !checked)
        return R::failure(checked.error());
    // The converted book is a new file of the reader's: it takes the folder's usual
    // mode, not the original's (a read-only original would make a book that takes no note).
    // Where modes cannot be set (FAT), the file made here is writable already.
    std::error_code modeNotSet;
    fs::permissions(fsPath(temporary.path), usualFileMode(), modeNotSet);

    if (!(stampOf(path) == before))
        return R::failure(notConverted(
            path, QStringLiteral("the file changed while it was being converted (is it open in another program?)")));

    const auto kept = keepOriginal(path);
    if (!kept)
        return R::failure(kept.error());
    std::error_code error;
    fs::rename(fsPath(temporary.path), fsPath(path), error);
    if (error) {
        // Put the original back as it was.
        std::error_code undo;
        if (kept->linked)
            fs::remove(fsPath(kept->path), undo);
        else
            fs::rename(fsPath(kept->path), fsPath(path), undo);
        return R::failure(
            notConverted(path, QStringLiteral("the converted book could not take its place (%1)").arg(reason(error))));
    }
    temporary.path.clear();
    return kept->path;
}

} // namespace velmo::data
