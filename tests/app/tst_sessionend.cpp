// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OpenWindow.h"
#include "app/Startup.h"
#include "data/store/Book.h"
#include "data/store/BookLock.h"
#include "navigation/frmAddBookMark.h"
#include "reader/frmMain.h"
#include "support/MainWindow.h"
#include "support/ReaderDriver.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>

#include <unistd.h>
#endif

using namespace velmo;
using velmo::test::section;

namespace {

// Ends the reader from outside by SIGTERM and SIGHUP and checks what survives, then checks that a
// new bookmark reaches the settings file while the reader still runs. Before a test runs, init()
// writes a two-section book into the home that ReaderTest provides. One signal test runs the
// reader inside the test's own process, where the home counts the ends; the other starts the
// separate velmo program and judges it by its exit code and the files it leaves.
std::vector<data::Section> twoSections() {
    return {section(1, 1, QStringLiteral("I"), QStringLiteral("First")),
            section(2, 2, QStringLiteral("II"), QStringLiteral("Second"))};
}

// VELMO_BIN_DIR wins when it is set; otherwise the program is looked for in the folder of the
// running test. Only a path is built, so a missing program first shows at waitForStarted().
QString program(const QString& name) {
    QString dir = qEnvironmentVariable("VELMO_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(name);
}

// Written into the settings before the program starts and searched for after it has ended, so it
// shows that a bookmark survives the rewriting of the file.
const QString kBookmark = QStringLiteral("BookMarkText0=Kept");

} // namespace

// The reader ended from outside (a shutdown, a logout, a closed terminal) keeps the
// note being typed, the settings and the bookmarks, and lets go of the book.
class SessionEndTest final : public test::ReaderTest {
    Q_OBJECT

private slots:
    void init() {
        ReaderTest::init();
        QVERIFY(m_home->writeBook(twoSections()));
    }

    void aSignalSavesTheNoteBeingTyped_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void aSignalSavesTheNoteBeingTyped() {
#ifndef Q_OS_UNIX
        QSKIP("signals are Unix's");
#else
        QFETCH(int, signal);
        auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(main);
        const test::ReaderDriver ui(*main);
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        ui.txtNote()->setFocus();
        QTest::keyClicks(ui.txtNote(), QStringLiteral("half typed"));
        // Still 0 after the typing, so the end counted below comes from the signal.
        QCOMPARE(m_home->ends, 0);
        // The signal goes to the test's own process. The default action of both signals is to end
        // it, so the handling must already be in place once startProgram() has returned.
        QVERIFY(::kill(::getpid(), signal) == 0);
        QTRY_COMPARE(m_home->ends, 1);
        QCOMPARE(m_home->lastExitCode, 0);
        QVERIFY(m_services.messages->shown.empty());
        // Read through a second Book, so the note must be in the file and not just in the window.
        QCOMPARE(data::Book::open(m_home->bookPath()).value()->readAll()[0].note, QStringLiteral("half typed"));
        QVERIFY(m_home->readSettings().contains(QStringLiteral("ParagraphsPerPage=")));
        main.reset();
        QVERIFY(!QFileInfo::exists(data::BookLock::lockPath(m_home->bookPath())));
#endif
    }

    // The real program, ended by a real signal as a session's end sends it.
    void theProgramEndedBySignalSavesItsSettingsAndLetsGoOfTheBook_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void theProgramEndedBySignalSavesItsSettingsAndLetsGoOfTheBook() {
#ifndef Q_OS_UNIX
        QSKIP("signals are Unix's");
#else
        QFETCH(int, signal);
        m_home->writeSettings({QStringLiteral("[Settings]"), kBookmark, QStringLiteral("BookMarkID0=2")});
        QProcess velmo;
        velmo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        velmo.start(program(QStringLiteral("velmo")), {});
        QVERIFY(velmo.waitForStarted());
        // Once its window answers, the program is up and listens for the signals too.
        QTRY_VERIFY_WITH_TIMEOUT(app::bringOpenWindowForward(m_home->bookPath(), 200), 20000);
        QVERIFY(QFileInfo::exists(data::BookLock::lockPath(m_home->bookPath())));
        QVERIFY(::kill(pid_t(velmo.processId()), signal) == 0);
        QVERIFY(velmo.waitForFinished(20000));
        // A program killed by the signal itself would report CrashExit here.
        QCOMPARE(velmo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(velmo.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(data::BookLock::lockPath(m_home->bookPath())));
        const QString saved = m_home->readSettings();
        // FontSize was not among the lines written above, so finding it shows that the program
        // wrote the file anew.
        QVERIFY2(saved.contains(QStringLiteral("FontSize=")), qPrintable(saved));
        QVERIFY(saved.contains(kBookmark));
#endif
    }

    // A bookmark is in the settings file as soon as it is added, not only once the reader closes.
    void aBookmarkIsWrittenAtOnce() {
        auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(main);
        main->action(reader::MenuItem::AddBookmark)->trigger();
        // The QPointer turns null when the dialog is deleted, which is how the test sees that
        // Return closed it.
        QPointer<navigation::frmAddBookMark> add = main->findChild<navigation::frmAddBookMark*>();
        QVERIFY(add);
        QTest::keyClicks(add->txtAddBookMark, QStringLiteral("At once"));
        QTest::keyClick(add->txtAddBookMark, Qt::Key_Return);
        QTRY_VERIFY(add.isNull());
        // No end has been counted, so the bookmark read next was not written by a close.
        QCOMPARE(m_home->ends, 0);
        const QString saved = m_home->readSettings();
        QVERIFY2(saved.contains(QStringLiteral("BookMarkText0=At once")), qPrintable(saved));
        QVERIFY(saved.contains(QStringLiteral("BookMarkID0=1")));
    }
};

VELMO_TEST(SessionEndTest)
#include "tst_sessionend.moc"
