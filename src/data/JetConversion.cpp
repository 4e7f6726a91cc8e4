#include "data/JetConversion.h"

#include "data/Book.h"
#include "data/JetBook.h"
#include "data/ShownPath.h"
#include "data/TemporaryFiles.h"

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

Result<QString> convertJetBook(const QString& path, const ConversionProgress& progress) {
    using R = Result<QString>;
    const auto fail = [&](const QString& what) {
        return R::failure(QStringLiteral("The book %1 could not be converted: %2.").arg(shownPath(path), what));
    };
    const auto failBecause = [&](const QString& what, const QString& because) {
        return R::failure(
            QStringLiteral("The book %1 could not be converted: %2. %3").arg(shownPath(path), what, because));
    };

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
            return fail(QStringLiteral("nothing can be written in its folder %1 (%2)")
                            .arg(shownPath(folder), reserved.errorString()));
        reserved.setAutoRemove(false);
        temporary.path = reserved.fileName();
    }
    {
        Book::Writer writer(temporary.path);
        const Progress written = stageProgress(ConversionStage::Writing);
        Status added;
        for (std::size_t i = 0; i < rows->size() && added; ++i) {
            added = writer.add((*rows)[i]);
            if (written)
                written(qint64(i + 1), qint64(rows->size()));
        }
        if (const Status finished = added ? writer.finish() : added; !finished)
            return failBecause(QStringLiteral("the converted book could not be written"), finished.error());
    }

    // Read the converted book back before it replaces anything; it gains its find index on the way.
    {
        const Progress indexed = stageProgress(ConversionStage::Indexing);
        Book::Options options;
        if (indexed)
            options.progress = [&indexed](int percent) { indexed(percent, 100); };
        const auto check = Book::open(temporary.path, options);
        if (!check)
            return failBecause(QStringLiteral("the converted book could not be read back"), check.error());
        if ((*check)->readAll() != *rows)
            return fail(QStringLiteral("the converted book does not read back as the original"));
    }
    // The converted book is a new file of the reader's: it takes the folder's usual
    // mode, not the original's (a read-only original would make a book that takes no note).
    // Where modes cannot be set (FAT), the file made here is writable already.
    std::error_code modeNotSet;
    fs::permissions(fsPath(temporary.path), usualFileMode(), modeNotSet);

    if (!(stampOf(path) == before))
        return fail(QStringLiteral("the file changed while it was being converted (is it open in another program?)"));

    // Keep the original under a new name. A hard link keeps it without moving it,
    // so the book's own name never goes missing, and it fails rather than replace
    // a file already there. Where links are not to be had, rename it instead.
    QString kept;
    bool linked = false;
    for (int n = 0; n < kMostKeptNames && kept.isEmpty(); ++n) {
        const QString candidate = keptCandidate(path, n);
        std::error_code error;
        fs::create_hard_link(fsPath(path), fsPath(candidate), error);
        if (!error) {
            kept = candidate;
            linked = true;
        } else if (error == std::errc::file_exists) {
            continue;
        } else if (!linksUnavailable(error)) {
            return fail(
                QStringLiteral("the original could not be kept as %1 (%2)").arg(shownPath(candidate), reason(error)));
        } else if (!nameTaken(candidate)) {
            fs::rename(fsPath(path), fsPath(candidate), error);
            if (error)
                return fail(QStringLiteral("the original could not be kept as %1 (%2)")
                                .arg(shownPath(candidate), reason(error)));
            kept = candidate;
        }
    }
    if (kept.isEmpty())
        return fail(QStringLiteral("there is no free name to keep the original under"));

    std::error_code error;
    fs::rename(fsPath(temporary.path), fsPath(path), error);
    if (error) {
        // Put the original back as it was.
        std::error_code undo;
        if (linked)
            fs::remove(fsPath(kept), undo);
        else
            fs::rename(fsPath(kept), fsPath(path), undo);
        return fail(QStringLiteral("the converted book could not take its place (%1)").arg(reason(error)));
    }
    temporary.path.clear();
    return kept;
}

} // namespace velmo::data
