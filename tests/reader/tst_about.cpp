// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/frmAbout.h"
#include "reader/frmMain.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"
#include "velmo/BuildInfo.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace velmo;

// The About window, opened from the Help menu of the real main window.
class AboutTest final : public test::ReaderTest {
    Q_OBJECT

    reader::frmAbout* chooseAbout() {
        // Returns null unless the main window has exactly one About child, so a window left over
        // from an earlier choice fails the caller's check just as a missing one does.
        ui().choose(reader::MenuItem::About);
        const auto open = m_main->findChildren<reader::frmAbout*>();
        return open.size() == 1 ? open.front() : nullptr;
    }

private slots:
    // Runs before each test. The base set-up is called by name because this init hides it, and a
    // book of one section is then opened.
    void init() {
        ReaderTest::init();
        open({test::section(1, 1, QStringLiteral("I"), QStringLiteral("In the beginning."))});
    }
    void cleanup() { ReaderTest::cleanup(); }

    void showsTheTitleInItsDesignedFace() {
        reader::frmAbout* about = chooseAbout();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QVERIFY(!about->isModal());
        QCOMPARE(about->windowTitle(), QStringLiteral("About..."));
        // At 15 twips to the pixel, 4830 / 15 = 322 and 3855 / 15 = 257. The position checked
        // below uses the same scale: 7185 / 15 = 479, and 5752.5 / 15 = 383.5, which rounds to
        // 384.
        QCOMPARE(about->size(), QSize(322, 257)); // 4830 x 3855 twips at 96 DPI
        // Equal limits mean that the reader cannot resize the window.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        // Centred in twips: (19200 - 4830) / 2 and (15360 - 3855) / 2.
        QCOMPARE(about->pos(), QPoint(479, 384));

        auto* lblTitle = about->findChild<QLabel*>(QStringLiteral("lblTitle"));
        QVERIFY(lblTitle);
        QCOMPARE(lblTitle->text(), QStringLiteral("The Velmoran: Study Tool"));
        QCOMPARE(lblTitle->geometry(), QRect(28, 0, 272, 56));
        QCOMPARE(lblTitle->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(lblTitle->font().pointSizeF(), 15.75);
        QVERIFY(!lblTitle->font().bold());
        QCOMPARE(lblTitle->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // Tests the one flag, since the alignment may carry a vertical flag as well.
        QVERIFY(lblTitle->alignment() & Qt::AlignHCenter);
        auto* lblVersion = about->findChild<QLabel*>(QStringLiteral("lblVersion"));
        QVERIFY(lblVersion);
        QCOMPARE(lblVersion->text(), QStringLiteral("Version ") + QLatin1String(kVersion));
        QVERIFY(!lblTitle->geometry().intersects(lblVersion->geometry()));

        auto* cmdClose = about->findChild<QPushButton*>(QStringLiteral("cmdClose"));
        QVERIFY(cmdClose);
        QCOMPARE(cmdClose->text(), QStringLiteral("&Close"));
        QCOMPARE(cmdClose->geometry(), QRect(245, 224, 73, 25));
        // Focus arrives through the event loop, so this waits for it. The Space row of the next
        // test presses Close only because the button has the focus.
        QTRY_COMPARE(QApplication::focusWidget(), cmdClose);
    }

    void closeAndEscUnloadIt_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+C") << int(Qt::Key_C) << int(Qt::AltModifier);
        QTest::newRow("Space on Close") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    void closeAndEscUnloadIt() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // QPointer turns null when the window is destroyed, so the test can tell a window that was
        // unloaded from one that was merely hidden.
        QPointer<reader::frmAbout> about = chooseAbout();
        QVERIFY(about);
        // Until About is the focus window, the key below could go to a widget of the main window,
        // or to no widget at all.
        QTRY_COMPARE(QGuiApplication::focusWindow(), about->windowHandle());
        // The key is sent to whichever widget has the focus, as a real key press would be. Alt+C
        // works through the mnemonic in "&Close".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(about.isNull());
        QVERIFY(m_main->isVisible());
    }

    void chosenFromTheMenuByKeyboardItStays() {
        // The Help menu closes and gives the focus back to the main window as About opens.
        ui().txtMain()->setFocus();
        QTest::keyClick(ui().txtMain(), Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(ui().mnuMain(5)->isVisible());
        QTest::keyClick(ui().mnuMain(5), Qt::Key_A);
        // Waits for the window to exist. A failure here leaves the test, so front() below is never
        // called on an empty list.
        QTRY_COMPARE(m_main->findChildren<reader::frmAbout*>().size(), 1);
        QPointer<reader::frmAbout> about = m_main->findChildren<reader::frmAbout*>().front();
        // qWaitFor returns false when the time runs out, so this passes only if About survives the
        // full 300 ms, during which the events of the closing menu are handled.
        QVERIFY(!QTest::qWaitFor([&] { return about.isNull(); }, 300));
        QTRY_COMPARE(QGuiApplication::focusWindow(), about->windowHandle());
        QVERIFY(about->isVisible());
    }

    void activatingTheMainWindowUnloadsIt() {
        QPointer<reader::frmAbout> about = chooseAbout();
        QVERIFY(about);
        QTRY_COMPARE(QGuiApplication::focusWindow(), about->windowHandle());
        m_main->activateWindow();
        QTRY_VERIFY(about.isNull());
        QVERIFY(m_main->isVisible());
        // Losing the activation closes About without any message to the reader.
        QVERIFY(m_services.messages->shown.empty());
    }

    void choosingAboutAgainOpensAFreshOne() {
        QPointer<reader::frmAbout> first = chooseAbout();
        QVERIFY(first);
        QTRY_COMPARE(QGuiApplication::focusWindow(), first->windowHandle());
        m_main->activateWindow();
        // The first window must be gone before About is chosen again, because chooseAbout returns
        // null when it finds two.
        QTRY_VERIFY(first.isNull());

        QPointer<reader::frmAbout> second = chooseAbout();
        QVERIFY(second);
        QVERIFY(second->isVisible());
        QCOMPARE(second->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                 QStringLiteral("The Velmoran: Study Tool"));
    }
};

VELMO_TEST(AboutTest)
#include "tst_about.moc"
