#include "data/BookLock.h"

#include <QFileInfo>

namespace velmo::data {

BookLock::BookLock(const QString& bookPath, QObject* parent) : QObject(parent), m_file(lockPath(bookPath)) {
    // A reader holds its book for hours: only a holder that is no longer running
    // leaves a stale lock, never one that has merely held it long.
    m_file.setStaleLockTime(0);
}

BookLock::Outcome BookLock::take() {
    if (m_file.isLocked() || m_file.tryLock(0))
        return Outcome::Taken;
    return m_file.error() == QLockFile::LockFailedError ? Outcome::HeldElsewhere : Outcome::NotPossible;
}

QString BookLock::holder() const {
    qint64 pid = 0;
    QString host;
    QString program;
    return m_file.getLockInfo(&pid, &host, &program) ? program : QString();
}

QString BookLock::lockPath(const QString& bookPath) {
    // The same file reached by another path (a link, a relative name) has the same lock.
    const QFileInfo book(bookPath);
    const QString canonical = book.canonicalFilePath();
    return (canonical.isEmpty() ? book.absoluteFilePath() : canonical) + QStringLiteral(".lock");
}

} // namespace velmo::data
