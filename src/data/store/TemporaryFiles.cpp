// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/TemporaryFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace velmo::data::temporaries {

namespace {

// The computer's name as it may stand in a file name: letters and digits only.
QString hostTag() {
    QString tag;
    for (const QChar c : QSysInfo::machineHostName()) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            tag += c;
    }
    return tag.isEmpty() ? QStringLiteral("host") : tag.left(32);
}

bool processIsGone(qint64 pid) {
#ifdef Q_OS_UNIX
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid)
    return false; // told nowhere else: kept
#endif
}

const QRegularExpression& temporaryName() {
    static const QRegularExpression name(
        QStringLiteral("^\\.(.+)-([A-Za-z0-9]+)-([0-9]+)-[A-Za-z0-9]{6}(-journal|-wal|-shm)?$"));
    return name;
}

// Whether stem is one of stems, or a temporary name of one: a conversion's book is
// written beside its own temporary file, and takes that file's name as its stem.
bool ofStems(const QString& stem, const QStringList& stems) {
    if (stems.contains(stem))
        return true;
    const QRegularExpressionMatch inner = temporaryName().match(stem);
    return inner.hasMatch() && inner.captured(4).isEmpty() && stems.contains(inner.captured(1));
}

} // namespace

QString pattern(const QString& folder, const QString& stem) {
    return QStringLiteral("%1/.%2-%3-%4-XXXXXX").arg(folder, stem, hostTag()).arg(QCoreApplication::applicationPid());
}

void removeAbandoned(const QString& folder, const QStringList& stems) {
    const QString host = hostTag();
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = temporaryName().match(file);
        if (!match.hasMatch() || match.captured(2) != host || !ofStems(match.captured(1), stems))
            continue;
        if (processIsGone(match.captured(3).toLongLong()))
            QFile::remove(dir.filePath(file));
    }
}

} // namespace velmo::data::temporaries
