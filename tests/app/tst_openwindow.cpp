// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OpenWindow.h"
#include "app/Startup.h"
#include "data/store/BookLock.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QtTest>

using namespace velmo;
using velmo::test::section;

namespace {

QString program(const QString& name) {
    QString dir = qEnvironmentVariable("VELMO_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(name);
}

} // namespace

// A second start on a book that is open brings the open window forward and ends
// without a word; only a window that does not answer leaves the reader to be told.
class OpenWindowTest final : public test::ReaderTest {
    Q_OBJECT

private slots:
    void init() {
        ReaderTest::init();
        QVERIFY(m_home->writeBook({section(1, 1, QStringLiteral("I"), QStringLiteral("First"))}));
    }

    void aSecondProgramBringsTheMinimisedWindowForward() {
        data::BookLock lock(m_home->bookPath());
        QCOMPARE(lock.take(), data::BookLock::Outcome::Taken);
        QWidget window;
        window.resize(300, 200);
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
        app::answerLaterStarts(m_home->bookPath(), &window);

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(program(QStringLiteral("velmo")), {});
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isMinimized(), 20000);
        QVERIFY(window.isVisible());
        // It ends by itself: a message box would keep it open.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    }

    void aWindowThatDoesNotAnswerWithinASecondLeavesTheOldMessage() {
        data::BookLock lock(m_home->bookPath());
        QCOMPARE(lock.take(), data::BookLock::Outcome::Taken);
        // It takes the call and never answers, as a window that hangs.
        QLocalServer silent;
        QLocalServer::removeServer(app::openWindowServerName(m_home->bookPath()));
        QVERIFY(silent.listen(app::openWindowServerName(m_home->bookPath())));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!app::startProgram(m_home->state, m_home->store));
        QVERIFY(waited.elapsed() >= 900);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QVERIFY(m_services.messages->shown[0].text.contains(QStringLiteral("is already open in another window")));
    }

    void everyPathToTheBookNamesOneSocket() {
        const QString linked = QDir(QFileInfo(m_home->bookPath()).absolutePath()).filePath(QStringLiteral("link.mdb"));
        QVERIFY(QFile::link(m_home->bookPath(), linked));
        QCOMPARE(app::openWindowServerName(linked), app::openWindowServerName(m_home->bookPath()));
        QVERIFY(app::openWindowServerName(m_home->bookPath()) !=
                app::openWindowServerName(m_home->bookPath() + QStringLiteral(".other")));
    }
};

VELMO_TEST(OpenWindowTest)
#include "tst_openwindow.moc"
