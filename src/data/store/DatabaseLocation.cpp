// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/DatabaseLocation.h"

#include "platform/FileExists.h"
#include "velmo/BuildInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmo::data {

namespace {

// Builds the ordered list of places where the book may lie and picks the first that exists.
// SearchEnvironment::fromSystem gathers the folders once, and the other functions work from that
// value. databaseCandidates alone holds the order: LoadDataBasePath walks its list and ownBookPath
// takes its head, so a change there moves both where a book is found and where missingBookAdvice
// tells the reader to put one. fromSystem leaves chosenBook empty for the caller to fill in.
const QString kFile = QStringLiteral("velmo.mdb");
const QString kFolder = QStringLiteral("velmo");

QString withoutTrailingSlash(QString folder) {
    // The size check keeps a lone "/" from becoming an empty string; "/srv//" becomes "/srv".
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

} // namespace

SearchEnvironment SearchEnvironment::fromSystem() {
    SearchEnvironment env;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path counts as unset, since it would name another folder whenever the working
    // folder changed.
    env.dataHome = !dataHome.isEmpty() && QDir::isAbsolutePath(dataHome)
                       ? dataHome
                       : QDir::homePath() + QStringLiteral("/.local/share");
    env.firstDataDir = QStringLiteral("/usr/local/share");
    const QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    // The first absolute entry wins: "share:/opt/share:/usr/share" gives /opt/share. With none,
    // the default set above stays.
    for (const QString& dir : dataDirs) {
        if (QDir::isAbsolutePath(dir)) {
            env.firstDataDir = dir;
            break;
        }
    }
    env.currentDir = QDir::toNativeSeparators(QDir::currentPath());
    // The sample book is installed in one of the shared data folders, or found beside an installed program.
    QStringList samples;
    for (const QString& dir : dataDirs.isEmpty()
                                  ? QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}
                                  : dataDirs) {
        if (QDir::isAbsolutePath(dir))
            samples << QDir(dir).filePath(kFolder + u'/' + kFile);
    }
    // Qt knows the program's folder only once an application object exists. Without one programDir
    // stays empty, and databaseCandidates leaves that place out.
    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath();
        env.programDir = QDir::toNativeSeparators(programDir);
        samples << QDir::cleanPath(programDir + u'/' + QLatin1String(kSampleBookFromProgram));
    }
    for (const QString& sample : samples) {
        if (QFileInfo(sample).isFile()) {
            env.sampleBook = QDir::toNativeSeparators(sample);
            break;
        }
    }
    return env;
}

QStringList databaseCandidates(const SearchEnvironment& env) {
#ifdef Q_OS_WIN
    const QString c = QStringLiteral("c:\\");
    const QString d = QStringLiteral("d:\\");
    const QString sep = QStringLiteral("\\");
#else
    // The drive letters stand for the user's data folder and the first shared one.
    const QString sep = QStringLiteral("/");
    const QString c = withoutTrailingSlash(env.dataHome) + sep;
    const QString d = withoutTrailingSlash(env.firstDataDir) + sep;
#endif
    const auto under = [&](const QString& prefix) { return prefix + kFolder + sep + kFile; };
    QStringList candidates;
    // A chosen book that is no longer there does not end the search: LoadDataBasePath goes on to
    // the usual places.
    if (!env.chosenBook.isEmpty())
        candidates << env.chosenBook;
    candidates << QStringList{
        under(c),
        under(d),
        kFile,
        // No check for a trailing separator: in a root folder the path holds two in a row.
        env.currentDir.trimmed() + sep + kFile,
    };
    // Two places for each name, after the four above, make the ten usual ones; with c as
    // "/home/u/.local/share/" the first is /home/u/.local/share/qrack/velmo/velmo.mdb.
    for (const QString& sibling : {QStringLiteral("qrack"), QStringLiteral("tseek"), QStringLiteral("mirel")}) {
        candidates << under(c + sibling + sep) << under(d + sibling + sep);
    }
    if (!env.programDir.isEmpty())
        candidates << withoutTrailingSlash(env.programDir) + sep + kFile;
    return candidates;
}

// With the chosen book cleared, the head of the list is the one under the data folder. front()
// needs a list that is not empty, which the fixed entries ensure.
QString ownBookPath(const SearchEnvironment& env) {
    SearchEnvironment usual = env;
    usual.chosenBook.clear();
    return databaseCandidates(usual).front();
}

QString LoadDataBasePath(const SearchEnvironment& env) {
    for (const QString& candidate : databaseCandidates(env)) {
        if (platform::FileExists(candidate))
            return candidate;
    }
    return {};
}

QString missingBookAdvice(const SearchEnvironment& env) {
    QString advice = QStringLiteral("\r\n\r\nPut your book at %1.").arg(ownBookPath(env));
    if (!env.sampleBook.isEmpty())
        advice +=
            QStringLiteral(" To start with the sample book that came with Velmo, copy %1 there.").arg(env.sampleBook);
    return advice;
}

} // namespace velmo::data
