// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MainWindow.h"

#include "feast/FeastCalendar.h"
#include "platform/ProgramEnd.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "support/TestBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

namespace velmo::test {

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
    platform::setProgramEnd({});
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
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

std::unique_ptr<reader::frmMain> loadMainWindow(session::State& state, bool show) {
    feast::InitLookupTables(state);
    settings::LoadSettings();
    auto main = std::make_unique<reader::frmMain>(state);
    if (!main->load())
        return nullptr;
    if (show) {
        main->show();
        QApplication::setActiveWindow(main.get());
        if (!QTest::qWaitForWindowActive(main.get()))
            qWarning("The main window did not become active");
    }
    return main;
}

OpenedReader openReader(const std::vector<data::Section>& rows, int sectionsPerPage) {
    auto home = std::make_unique<ReaderHome>();
    if (!home->writeBook(rows))
        return {};
    home->writeSettings({QStringLiteral("[Settings]"), QStringLiteral("ParagraphsPerPage=%1").arg(sectionsPerPage)});
    auto main = loadMainWindow(home->state);
    if (!main || !QTest::qWaitForWindowActive(main.get()))
        return {};
    return OpenedReader(std::move(home), std::move(main));
}

void ReaderTest::open(const std::vector<data::Section>& rows) {
    QVERIFY(m_home->writeBook(rows));
    m_main = loadMainWindow(m_home->state);
    QVERIFY(m_main);
    // The book's find index is built in the background at its first open: each case
    // begins once it is there, on a book nothing else writes.
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->txtMain->findChild<QLabel*>(QStringLiteral("lblIndexing")), 30000);
}

void ReaderTest::init() {
    m_services = installRecordingServices();
    m_home = std::make_unique<ReaderHome>();
}

void ReaderTest::cleanup() {
    m_main.reset();
    // The windows the case left to be deleted go while the state they were opened over is still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_home.reset();
}

} // namespace velmo::test
