// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MainWindow.h"

#include "feast/FeastCalendar.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "support/TestBook.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

namespace velmo::test {

std::unique_ptr<reader::frmMain> loadMainWindow(session::State& state, settings::Store& store, bool show) {
    feast::InitLookupTables(state);
    store.LoadSettings();
    auto main = std::make_unique<reader::frmMain>(state, store);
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

void runQueuedEvents(int turns) {
    for (int i = 0; i < turns; ++i) {
        bool ran = false;
        QTimer::singleShot(0, QCoreApplication::instance(), [&ran] { ran = true; });
        QTRY_VERIFY(ran);
    }
}

void ReaderTest::open(const std::vector<data::Section>& rows, std::optional<int> sectionsPerPage) {
    QVERIFY(m_home->writeBook(rows));
    if (sectionsPerPage)
        m_home->writeSettings(
            {QStringLiteral("[Settings]"), QStringLiteral("ParagraphsPerPage=%1").arg(*sectionsPerPage)});
    m_main = loadMainWindow(m_home->state, m_home->store);
    QVERIFY(m_main);
    // The book's find index is built in the background at its first open: each case
    // begins once it is there, on a book nothing else writes.
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->findChild<QLabel*>(QStringLiteral("lblIndexing")), 30000);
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
