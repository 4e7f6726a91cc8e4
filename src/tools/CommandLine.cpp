// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/CommandLine.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmo::tools {

// Holds what the commands share when they talk to the outside: messages go to standard error,
// results to standard output, and the exit status tells whether the result got out whole. The
// first failed write is remembered for the whole process, so a command may keep calling
// writeOutput and leave the reason to finishOutput, which closes standard output and so has to
// come last. takeBookLock boils the outcome of taking a book's lock down to yes or no, with a
// message for no.
const char* const kUsage = "Usage:\n"
                           "  velmo-book import [--force | --keep-notes] [--force-lock] SOURCE DEST\n"
                           "  velmo-book export DB\n"
                           "  velmo-book find DB [--field body|note] [--whole-word] TEXT [--and|--or TEXT]...\n"
                           "  velmo-book check DB\n"
                           "  velmo-book notes DB [--format tsv|text]\n"
                           "  velmo-book merge-notes DB NOTES.tsv [--replace] [--force-lock]\n"
                           "  velmo-book COMMAND --help\n"
                           "  velmo-book --version\n";

void err(const QString& text) {
    const QByteArray bytes = (QStringLiteral("velmo-book: ") + text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// A result on standard output counts only once it is all written, flushed and
// closed: a full disk or a reader gone from the pipe must not end as success
// with half a file behind.
namespace {
int writeError = 0; // errno of the first write to standard output that failed
} // namespace

bool writeOutput(std::string_view chunk) {
    // Once a write has failed, later chunks are dropped, so the kept errno stays that of the first
    // failure. EIO stands in for an errno of 0, because 0 here means that nothing failed.
    if (writeError == 0 && std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size())
        writeError = errno ? errno : EIO;
    return writeError == 0;
}

bool outputFailed() {
    return writeError != 0;
}

int finishOutput(int status) {
    int error = writeError;
    if (error == 0 && std::fflush(stdout) != 0)
        error = errno;
    // The stream is closed even after a failure, but an error from closing counts only when there
    // was none before it.
    if (std::fclose(stdout) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return status;
    err(QStringLiteral("cannot write the output: %1.").arg(QString::fromLocal8Bit(std::strerror(error))));
    return 2;
}

int deliver(const QByteArray& bytes, int status) {
    writeOutput(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return finishOutput(status);
}

int usageError(const QString& text) {
    err(text);
    std::fputs(kUsage, stderr);
    return 2;
}

bool isHelp(const QString& arg) {
    return arg == QStringLiteral("--help") || arg == QStringLiteral("-h");
}

bool takeBookLock(data::BookLock& lock, const QString& path, const QString& byReader, bool forceLock) {
    const data::BookLock::Outcome outcome = lock.take();
    if (outcome == data::BookLock::Outcome::HeldOnOtherHost) {
        // A takeover that fails goes on to the messages about the holder below.
        if (forceLock && lock.takeOver())
            return true;
        if (!forceLock) {
            err(data::otherHostText(path, lock.holderHost()) + QStringLiteral(" Give --force-lock to take it over."));
            return false;
        }
    } else if (outcome != data::BookLock::Outcome::HeldElsewhere) {
        return true;
    }
    // The import name is compared before the prefix test, which it would pass as well. The bare
    // program name has no blank after it, so it needs a test of its own.
    const QString holder = lock.holder();
    const QString shown = QDir::toNativeSeparators(path);
    if (holder == QLatin1String("velmo-book import"))
        err(QStringLiteral("%1 is being made by another velmo-book import; let it finish first.").arg(shown));
    else if (holder.startsWith(QLatin1String("velmo-book ")))
        err(QStringLiteral("%1 is being written by %2; let it finish first.").arg(shown, holder));
    else if (holder == QLatin1String("velmo-book"))
        err(QStringLiteral("%1 is being written by another velmo-book; let it finish first.").arg(shown));
    else
        err(byReader.arg(shown));
    return false;
}

bool wantsHelp(const QStringList& args) {
    return std::any_of(args.begin(), args.end(), isHelp);
}

} // namespace velmo::tools
