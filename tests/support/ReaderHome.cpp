// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReaderHome.h"

#include "platform/ProgramEnd.h"
#include "settings/Settings.h"
#include "support/TestBook.h"

#include <QDir>
#include <QFile>

namespace velmo::test {

// Points the process-wide settings the program depends on, its two XDG folders and its working
// folder, into a temporary folder, and turns the end of the program into a count. The old values
// are read in the initializer list, before anything is changed, and the destructor restores them,
// so homes that overlap must go in reverse order.
ReaderHome::ReaderHome()
    : m_oldData(qgetenv("XDG_DATA_HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_oldWork(QDir::currentPath()) {
    QDir(m_dir.path()).mkpath(QStringLiteral("data/velmo"));
    QDir(m_dir.path()).mkpath(QStringLiteral("config/velmo"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    // The working folder is searched too: it is the home's own, empty one.
    QDir(m_dir.path()).mkpath(QStringLiteral("work"));
    QDir::setCurrent(m_dir.filePath(QStringLiteral("work")));
    platform::setProgramEnd([this](int code) {
        ++ends;
        lastExitCode = code;
    });
}

ReaderHome::~ReaderHome() {
    // The hook holds this, so it is cleared before the members it writes to are gone.
    platform::setProgramEnd({});
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    // Done here because m_dir removes its folder after this body, and the process must have left
    // it by then.
    QDir::setCurrent(m_oldWork);
}

QString ReaderHome::bookPath() const {
    return m_dir.filePath(QStringLiteral("data/velmo/velmo.mdb"));
}

QString ReaderHome::settingsPath() const {
    return settings::settingsFilePath();
}

bool ReaderHome::writeBook(const std::vector<data::Section>& rows) const {
    QFile::remove(bookPath());
    return !makeBook(bookPath(), rows).isEmpty();
}

void ReaderHome::writeSettings(const QStringList& lines) const {
    QFile file(settingsPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

QString ReaderHome::readSettings() const {
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace velmo::test
