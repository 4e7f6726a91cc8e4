#include "navigation/CopyActions.h"
#include "navigation/frmTempWindow.h"
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace velmo;
namespace textbox = platform::textbox;

namespace {
const QString kPage = QStringLiteral("In the beginning.\r\n\r\nAnd then.\r\n\r\n");

QPushButton *cmdTemp(QWidget *window, int index) {
    for (auto *button : window->findChildren<QPushButton *>(QStringLiteral("cmdTemp"))) {
        if (button->property("index").toInt() == index)
            return button;
    }
    return nullptr;
}
} // namespace

// Edit, Copy and the temporary window over the main window's page text.
class TempWindowTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;
    std::unique_ptr<reader::frmMain> m_main;

    QPlainTextEdit *txtMain() { return m_main->txtMain; }

    navigation::frmTempWindow *openTempWindow() {
        navigation::showTempWindow(*m_main);
        const auto open = m_main->findChildren<navigation::frmTempWindow *>();
        return open.isEmpty() ? nullptr : open.last();
    }

private slots:
    void init() {
        m_services = test::installRecordingServices();
        settings::SettingsRecord = {};
        settings::SettingsRecord.FontName = QStringLiteral("Arial");
        settings::SettingsRecord.FontSize = 14;
        settings::SettingsRecord.ForeColor = 0x0000FF;
        settings::SettingsRecord.BackColor = 0x00FFFF;
        m_main = std::make_unique<reader::frmMain>();
        if (!m_main->txtMain)
            m_main->txtMain = new QPlainTextEdit(m_main.get());
        textbox::setText(txtMain(), kPage);
        m_main->show();
    }
    void cleanup() { m_main.reset(); }

    void copy_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("copied"); // empty: refused
        QTest::newRow("nothing") << 0 << 0 << QString();
        QTest::newRow("one character") << 3 << 1 << QString();
        QTest::newRow("two characters") << 3 << 2 << QStringLiteral("th");
        QTest::newRow("a line end counts twice") << 17 << 2 << QStringLiteral("\r\n");
        QTest::newRow("across sections") << 12 << 12 << QStringLiteral("ning.\r\n\r\nAnd");
    }

    void copy() {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, copied);
        m_services.clipboard->text = QStringLiteral("held before");
        textbox::select(txtMain(), start, length);
        navigation::copySelection(*m_main);
        if (copied.isEmpty()) {
            QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
            const test::ShownMessage &m = m_services.messages->shown.front();
            QCOMPARE(m.icon, platform::Icon::Information);
            QCOMPARE(m.buttons, platform::Buttons::Ok);
            QCOMPARE(m.title, QStringLiteral("The Velmoran"));
            QCOMPARE(m.text, QStringLiteral("Please highlight some text first"));
            QVERIFY(m_services.clipboard->operations.isEmpty());
            QCOMPARE(m_services.clipboard->text, QStringLiteral("held before"));
        } else {
            QVERIFY(m_services.messages->shown.empty());
            QCOMPARE(m_services.clipboard->operations, (QStringList{QStringLiteral("clear"), "text:" + copied}));
            QCOMPARE(m_services.clipboard->text, copied);
        }
    }

    void opensThePageInTheReadersFontWithoutItsColours() {
        settings::SettingsRecord.FontBold = -1;
        settings::SettingsRecord.FontItalic = -1;
        navigation::frmTempWindow *w = openTempWindow();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Temporary Window"));
        QCOMPARE(w->size(), QSize(527, 340)); // 7905 x 5100 twips at 96 DPI
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(w->pos(), QPoint((1280 - 527) / 2, (1024 - 340) / 2));

        auto *box = w->findChild<QPlainTextEdit *>(QStringLiteral("txtTempWindow"));
        QVERIFY(box);
        QCOMPARE(box->geometry(), QRect(0, 0, 521, 305));
        QCOMPARE(textbox::text(box), kPage);
        QCOMPARE(box->font().family(), QStringLiteral("Arial"));
        QCOMPARE(box->font().pointSize(), 14);
        QVERIFY(box->font().bold());
        QVERIFY(box->font().italic());
        QCOMPARE(box->palette().color(QPalette::Text), w->palette().color(QPalette::Text));
        QCOMPARE(box->palette().color(QPalette::Base), QApplication::palette(box).color(QPalette::Base));

        const std::array<std::pair<QString, QRect>, 3> buttons{
            {{QStringLiteral("Cl&ose"), QRect(448, 312, 73, 25)},
             {QStringLiteral("&Copy"), QRect(288, 312, 73, 25)},
             {QStringLiteral("Select &All"), QRect(368, 312, 73, 25)}}};
        for (int i = 0; i < 3; ++i) {
            QPushButton *b = cmdTemp(w, i);
            QVERIFY(b);
            QCOMPARE(b->text(), buttons[std::size_t(i)].first);
            QCOMPARE(b->geometry(), buttons[std::size_t(i)].second);
        }
        QVERIFY(cmdTemp(w, 1)->isDefault());

        // Tab order: the text, Copy, Select All, Close.
        QTRY_COMPARE(QApplication::focusWidget(), box);
        for (int index : {1, 2, 0}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), cmdTemp(w, index));
        }
    }

    void aSecondOpeningLeavesOneWindowWithTheFreshPage() {
        QPointer<navigation::frmTempWindow> first = openTempWindow();
        QVERIFY(first);
        auto *firstBox = first->findChild<QPlainTextEdit *>(QStringLiteral("txtTempWindow"));
        firstBox->moveCursor(QTextCursor::End);
        QTest::keyClicks(firstBox, QStringLiteral("typed here"));

        const QString second = QStringLiteral("The second page.\r\n\r\n");
        textbox::setText(txtMain(), second);
        settings::SettingsRecord.FontSize = 24;
        QPointer<navigation::frmTempWindow> w = openTempWindow();
        QVERIFY(first.isNull());
        QCOMPARE(m_main->findChildren<navigation::frmTempWindow *>().size(), 1);
        auto *box = w->findChild<QPlainTextEdit *>(QStringLiteral("txtTempWindow"));
        QCOMPARE(textbox::text(box), second);
        QCOMPARE(box->font().pointSize(), 24);
    }

    void itsTextIsItsOwnCopy() {
        navigation::frmTempWindow *w = openTempWindow();
        auto *box = w->findChild<QPlainTextEdit *>(QStringLiteral("txtTempWindow"));
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, QStringLiteral("mine"));
        QCOMPARE(textbox::text(txtMain()), kPage);

        textbox::setText(txtMain(), QStringLiteral("Another page."));
        settings::SettingsRecord.FontSize = 30;
        QCOMPARE(textbox::text(box), kPage + QStringLiteral("mine"));
        QCOMPARE(box->font().pointSize(), 14);
    }

    void copyInTheWindow_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("copied");
        QTest::newRow("one character") << 1 << QString();
        QTest::newRow("a word") << 2 << QStringLiteral("In");
    }

    void copyInTheWindow() {
        QFETCH(int, length);
        QFETCH(QString, copied);
        navigation::frmTempWindow *w = openTempWindow();
        auto *box = w->findChild<QPlainTextEdit *>(QStringLiteral("txtTempWindow"));
        textbox::select(box, 0, length);
        QTest::mouseClick(cmdTemp(w, 1), Qt::LeftButton);
        if (copied.isEmpty()) {
            QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
            const test::ShownMessage &m = m_services.messages->shown.front();
            QCOMPARE(m.icon, platform::Icon::Information);
            QCOMPARE(m.title, QStringLiteral("The Velmoran"));
            QCOMPARE(m.text, QStringLiteral("Please highlight some test first"));
            QVERIFY(m_services.clipboard->operations.isEmpty());
        } else {
            QVERIFY(m_services.messages->shown.empty());
            QCOMPARE(m_services.clipboard->operations, (QStringList{QStringLiteral("clear"), "text:" + copied}));
        }
    }

    void selectAllThenCopyTakesTheWholeTextWithItsLineEnds() {
        navigation::frmTempWindow *w = openTempWindow();
        auto *box = w->findChild<QPlainTextEdit *>(QStringLiteral("txtTempWindow"));
        QTest::mouseClick(cmdTemp(w, 2), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QCOMPARE(textbox::selStart(box), 0);
        QCOMPARE(textbox::selLength(box), int(kPage.size()));
        QTest::keyClick(box, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the default button, Copy
        QCOMPARE(m_services.clipboard->text, kPage);
    }

    void closeAndEscUnloadIt_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Close") << false;
        QTest::newRow("Esc") << true;
    }

    void closeAndEscUnloadIt() {
        QFETCH(bool, escape);
        QPointer<navigation::frmTempWindow> w = openTempWindow();
        QVERIFY(w);
        auto *box = w->findChild<QPlainTextEdit *>(QStringLiteral("txtTempWindow"));
        QTRY_COMPARE(QApplication::focusWidget(), box);
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(w.isNull());
        QVERIFY(m_main->isVisible());
        QVERIFY(openTempWindow()); // and a fresh one opens again
    }
};

VELMO_TEST(TempWindowTest)
#include "tst_tempwindow.moc"
