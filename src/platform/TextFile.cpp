// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextFile.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <QAtomicInt>
#include <QCoreApplication>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace velmo::platform {

namespace {

// The file a path names: the file a symbolic link points to, so that the link itself stays.
QString targetOf(const QString& path) {
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

#if defined(Q_OS_UNIX)

Status failure(int error) {
    return Status::failure(QString::fromLocal8Bit(std::strerror(error)));
}

// Opens a new file beside target, with a name no other writer of this or another process takes.
int openTemporary(const QString& target, QByteArray& name) {
    static QAtomicInt counter;
    const QFileInfo info(target);
    for (;;) {
        name = QFile::encodeName(
            info.absolutePath() + QStringLiteral("/.") + info.fileName() +
            QStringLiteral("-velmo-%1-%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1)));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

Status writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno);
        }
        data += written;
        left -= written;
    }
    return {};
}

// Writes, syncs and checks the hidden file, which the caller removes on failure.
Status fillTemporary(int fd, const QByteArray& bytes, const struct stat* old) {
    if (old && ::fchmod(fd, old->st_mode & 07777) != 0)
        return failure(errno);
    if (Status written = writeAll(fd, bytes); !written)
        return written;
    if (::fsync(fd) != 0)
        return failure(errno);
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return failure(errno);
    if (made.st_size != static_cast<off_t>(bytes.size()))
        return Status::failure(
            QStringLiteral("only %1 of %2 bytes reached the disk").arg(made.st_size).arg(bytes.size()));
    return {};
}

#endif

} // namespace

Status writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString target = targetOf(path);
#if defined(Q_OS_UNIX)
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old {};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return failure(EISDIR);
    // A read-only file stays as the reader made it, though its folder would let it be replaced.
    if (exists && ::access(targetName.constData(), W_OK) != 0)
        return failure(errno);

    QByteArray temporary;
    const int fd = openTemporary(target, temporary);
    if (fd < 0)
        return failure(errno);
    Status filled = fillTemporary(fd, bytes, exists ? &old : nullptr);
    if (::close(fd) != 0 && filled)
        filled = failure(errno);
    if (filled && ::rename(temporary.constData(), targetName.constData()) != 0)
        filled = failure(errno);
    if (!filled) {
        ::unlink(temporary.constData());
        return filled;
    }
    // The rename itself reaches the disk with the folder. The file is in place by now whatever this
    // answers, so a folder that cannot be synced (some file systems refuse) is no failure to report.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
#else
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(file.errorString());
    // The write is buffered: its error shows only at the flush, which must come before the commit.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Status::failure(reason);
    }
    if (!file.commit())
        return Status::failure(file.errorString());
    return {};
#endif
}

Status writeTextFile(const QString& path, const QString& text) {
    return writeFileAtomically(path, text.toUtf8());
}

} // namespace velmo::platform
