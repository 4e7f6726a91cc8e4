#include "reader/AboutActions.h"
#include "reader/frmAbout.h"
#include "reader/frmMain.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace velmo;

// The About window, opened from the real main window's Help menu.
class AboutTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;
    std::unique_ptr<reader::frmMain> m_main;

    reader::frmAbout *openAbout() {
        reader::showAbout(*m_main);
        return m_main->findChild<reader::frmAbout *>(QStringLiteral("frmAbout"));
    }

private slots:
    void init() {
        m_services = test::installRecordingServices();
        m_main = std::make_unique<reader::frmMain>();
        m_main->show();
        m_main->activateWindow();
        QTRY_VERIFY(m_main->isActiveWindow());
    }
    void cleanup() { m_main.reset(); }

    void showsTheTitleInItsDesignedFace() {
        auto *about = openAbout();
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("About..."));
        QCOMPARE(about->size(), QSize(322, 257)); // 4830 x 3855 twips at 96 DPI
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QCOMPARE(about->pos(), QPoint((1280 - 322) / 2, (1024 - 257) / 2));

        auto *lblTitle = about->findChild<QLabel *>(QStringLiteral("lblTitle"));
        QVERIFY(lblTitle);
        QCOMPARE(lblTitle->text(), QStringLiteral("The Velmoran: Study Tool"));
        QCOMPARE(lblTitle->geometry(), QRect(28, 0, 272, 56));
        QCOMPARE(lblTitle->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(lblTitle->font().pointSizeF(), 15.75);
        QVERIFY(!lblTitle->font().bold());
        QCOMPARE(lblTitle->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(lblTitle->alignment() & Qt::AlignHCenter);

        auto *cmdClose = about->findChild<QPushButton *>(QStringLiteral("cmdClose"));
        QVERIFY(cmdClose);
        QCOMPARE(cmdClose->text(), QStringLiteral("&Close"));
        QCOMPARE(cmdClose->geometry(), QRect(245, 224, 73, 25));
        QTRY_COMPARE(QApplication::focusWidget(), cmdClose);
    }

    void closeAndEscUnloadIt_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Close") << false;
        QTest::newRow("Esc") << true;
    }

    void closeAndEscUnloadIt() {
        QFETCH(bool, escape);
        QPointer<reader::frmAbout> about = openAbout();
        QVERIFY(about);
        QTRY_VERIFY(about->isActiveWindow());
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::keyClick(about->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::Key_Space);
        QTRY_VERIFY(about.isNull());
    }

    void activatingTheMainWindowUnloadsIt() {
        QPointer<reader::frmAbout> about = openAbout();
        QVERIFY(about);
        QTRY_VERIFY(about->isActiveWindow());
        m_main->activateWindow();
        QTRY_VERIFY(about.isNull());
        QVERIFY(m_main->isVisible());
    }

    void choosingAboutAgainOpensAFreshOne() {
        QPointer<reader::frmAbout> first = openAbout();
        QVERIFY(first);
        QTRY_VERIFY(first->isActiveWindow());
        m_main->activateWindow();
        QTRY_VERIFY(first.isNull());

        QPointer<reader::frmAbout> second = openAbout();
        QVERIFY(second);
        QVERIFY(second->isVisible());
        QCOMPARE(second->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
                 QStringLiteral("The Velmoran: Study Tool"));
        QCOMPARE(m_main->findChildren<reader::frmAbout *>().size(), 1);
    }
};

VELMO_TEST(AboutTest)
#include "tst_about.moc"
