// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/frmTempWindow.h"
#include "reader/frmAbout.h"
#include "reader/frmMain.h"
#include "session/State.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QPointer>
#include <QtTest>

using namespace velmo;

// The windows a main window opens are its own: they are kept by it, so a second
// main window in the same run neither takes them over nor finds them gone.
class OpenWindowsTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;
    std::unique_ptr<test::ReaderHome> m_home;
    session::State m_secondState;

    template <class Window> static QList<Window*> shownOf(reader::frmMain& main) {
        QList<Window*> shown;
        for (Window* window : main.findChildren<Window*>())
            if (window->isVisible())
                shown.append(window);
        return shown;
    }

private slots:
    void init() {
        m_services = test::installRecordingServices();
        m_home = std::make_unique<test::ReaderHome>();
        m_secondState = {};
        QVERIFY(m_home->writeBook({test::section(1, 1, QStringLiteral("I"), QStringLiteral("In the beginning.")),
                                   test::section(2, 2, QStringLiteral("II"), QStringLiteral("And after."))}));
    }
    void cleanup() { m_home.reset(); }

    void eachMainWindowBringsBackItsOwnWindow() {
        auto first = test::loadMainWindow(m_home->state, m_home->store);
        auto second = test::loadMainWindow(m_secondState, m_home->store);
        QVERIFY(first && second);

        first->action(reader::MenuItem::About)->trigger();
        const QList<reader::frmAbout*> firstAbout = shownOf<reader::frmAbout>(*first);
        QCOMPARE(firstAbout.size(), 1);
        second->action(reader::MenuItem::About)->trigger();
        QCOMPARE(shownOf<reader::frmAbout>(*second).size(), 1);
        // Asked again, the first main window brings its own About forward rather than opening another.
        first->action(reader::MenuItem::About)->trigger();
        QCOMPARE(shownOf<reader::frmAbout>(*first), firstAbout);
        QCOMPARE(shownOf<reader::frmAbout>(*second).size(), 1);

        // A temporary window of one main window does not replace the other's.
        first->action(reader::MenuItem::TempWindow)->trigger();
        QPointer<navigation::frmTempWindow> firstTemp = first->findChild<navigation::frmTempWindow*>();
        QVERIFY(firstTemp);
        second->action(reader::MenuItem::TempWindow)->trigger();
        QVERIFY(firstTemp);
        QVERIFY(second->findChild<navigation::frmTempWindow*>());
        // Within one main window, a fresh temporary window takes the place of the old one at once.
        first->action(reader::MenuItem::TempWindow)->trigger();
        QVERIFY(!firstTemp);
        QCOMPARE(first->findChildren<navigation::frmTempWindow*>().size(), 1);
    }

    void aLaterMainWindowOpensItsOwnWindow() {
        auto first = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(first);
        first->action(reader::MenuItem::About)->trigger();
        QCOMPARE(shownOf<reader::frmAbout>(*first).size(), 1);
        first.reset();

        auto second = test::loadMainWindow(m_secondState, m_home->store);
        QVERIFY(second);
        second->action(reader::MenuItem::About)->trigger();
        const QList<reader::frmAbout*> about = shownOf<reader::frmAbout>(*second);
        QCOMPARE(about.size(), 1);
        QCOMPARE(about.front()->parentWidget(), second.get());
    }
};

VELMO_TEST(OpenWindowsTest)
#include "tst_openwindows.moc"
