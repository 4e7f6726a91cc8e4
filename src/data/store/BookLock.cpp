// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/BookLock.h"

#include "data/store/ShownPath.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace velmo::data {

namespace {
// A holder names itself in the lock file as it makes it: a file that names no one
// this long after it was made was left half made (a crash or a power cut at that
// moment), and no one holds it.
constexpr qint64 kHalfMadeAfterMs = 10000;
} // namespace

BookLock::BookLock(const QString& bookPath, QObject* parent)
    : QObject(parent), m_path(lockPath(bookPath)), m_file(m_path) {
    // A reader holds its book for hours: only a holder that is no longer running
    // leaves a stale lock, never one that has merely held it long.
    m_file.setStaleLockTime(0);
}

BookLock::Outcome BookLock::take() {
    if (m_file.isLocked() || m_file.tryLock(0))
        return Outcome::Taken;
    if (m_file.error() == QLockFile::PermissionError || m_file.error() == QLockFile::UnknownError)
        return Outcome::NotPossible;
    // Qt takes a lock over only from a holder it finds named there and no longer running.
    qint64 pid = 0;
    QString host;
    QString program;
    const bool namesNoOne = !m_file.getLockInfo(&pid, &host, &program);
    const QDateTime made = QFileInfo(m_path).lastModified();
    const bool halfMade = namesNoOne && made.isValid() && made.msecsTo(QDateTime::currentDateTime()) > kHalfMadeAfterMs;
    if (halfMade && m_file.removeStaleLockFile() && m_file.tryLock(0))
        return Outcome::Taken;
    // Qt tells a holder gone only on this computer; on another it may still be running.
    if (!namesNoOne && !host.isEmpty() && host != QSysInfo::machineHostName())
        return Outcome::HeldOnOtherHost;
    return Outcome::HeldElsewhere;
}

bool BookLock::takeOver() {
    return m_file.isLocked() || (m_file.removeStaleLockFile() && m_file.tryLock(0));
}

QString BookLock::holderHost() const {
    qint64 pid = 0;
    QString host;
    QString program;
    return m_file.getLockInfo(&pid, &host, &program) ? host : QString();
}

QString BookLock::holder() const {
    qint64 pid = 0;
    QString host;
    QString program;
    if (!m_file.getLockInfo(&pid, &host, &program))
        return {};
    // Qt checks a live holder by its program's name, so velmo-book cannot name its
    // command there; a holder on this computer tells it in its command line.
    if (program == QLatin1String("velmo-book") && host == QSysInfo::machineHostName()) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (commandLine.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> args = commandLine.readAll().split('\0');
            if (args.size() > 1 && !args[1].isEmpty() && !args[1].startsWith('-'))
                return program + u' ' + QString::fromLocal8Bit(args[1]);
        }
    }
    return program;
}

QString BookLock::lockPath(const QString& bookPath) {
    // The same file reached by another path (a link, a relative name) has the same lock.
    const QFileInfo book(bookPath);
    const QString canonical = book.canonicalFilePath();
    return (canonical.isEmpty() ? book.absoluteFilePath() : canonical) + QStringLiteral(".lock");
}

QString otherHostText(const QString& bookPath, const QString& host) {
    return QStringLiteral("The book %1 was last opened on the computer %2 and not closed there. If it is not open "
                          "there now, Velmo can take it over.")
        .arg(shownPath(bookPath), host);
}

} // namespace velmo::data
