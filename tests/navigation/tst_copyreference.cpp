// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/CopyActions.h"
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "settings/frmoptions.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace velmo;
using settings::SettingsRecord;
namespace textbox = platform::textbox;

namespace {
// Three sections a page: the first holds a line end of its own, the last has no label.
const QString kPage = QStringLiteral("In the beginning.\r\nThe first light.\r\n\r\n"
                                     "And then & now.\r\n\r\n"
                                     "The third.\r\n\r\n");
constexpr int kSecond = 39; // where "And then & now." begins
constexpr int kThird = 58;  // where "The third." begins
} // namespace

// Edit, "Copy with &Reference" on the real main window.
class CopyReferenceTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;
    std::unique_ptr<test::ReaderHome> m_home;
    std::unique_ptr<reader::frmMain> m_main;

    QAction* copyWithReference() { return m_main->findChild<QAction*>(QStringLiteral("mnuEditCopyReference")); }

private slots:
    void init() {
        m_services = test::installRecordingServices();
        m_home = std::make_unique<test::ReaderHome>();
        QVERIFY(m_home->writeBook(
            {test::section(1, 1, QStringLiteral("I"), QStringLiteral("In the beginning.\r\nThe first light.")),
             test::section(2, 2, QStringLiteral("II"), QStringLiteral("And then & now.")),
             test::section(3, 2, QString(), QStringLiteral("The third.")),
             test::section(4, 3, QStringLiteral("IV"), QStringLiteral("Not on the page."))}));
        m_home->writeSettings({QStringLiteral("[Settings]"), QStringLiteral("ParagraphsPerPage=3")});
        m_main = test::loadMainWindow(m_home->state);
        QVERIFY(m_main);
        QCOMPARE(textbox::text(m_main->txtMain), kPage);
    }
    void cleanup() {
        m_main.reset();
        m_home.reset();
    }

    void theItemSitsInTheEditMenuOnItsKey() {
        QAction* item = copyWithReference();
        QVERIFY(item);
        QVERIFY(m_main->mnuMain[1]->actions().contains(item));
        QCOMPARE(item->text(), QStringLiteral("Copy with &Reference"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    }

    void copies_data() {
        QTest::addColumn<bool>("after");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("copied"); // as the clipboard gets it on Linux and macOS
        QTest::addColumn<QString>("html");
        QTest::newRow("caret in the first section, reference after")
            << true << 5 << 0 << QStringLiteral("In the beginning.\nThe first light.\n\nThe Velmoran p.1, I")
            << QStringLiteral("<p>In the beginning.<br>The first light.</p><p><cite>The Velmoran p.1, I</cite></p>");
        QTest::newRow("caret in the first section, reference before")
            << false << 5 << 0 << QStringLiteral("The Velmoran p.1, I\n\nIn the beginning.\nThe first light.")
            << QStringLiteral("<p><cite>The Velmoran p.1, I</cite></p><p>In the beginning.<br>The first light.</p>");
        QTest::newRow("caret in the second section")
            << true << kSecond + 3 << 0 << QStringLiteral("And then & now.\n\nThe Velmoran p.2, II")
            << QStringLiteral("<p>And then &amp; now.</p><p><cite>The Velmoran p.2, II</cite></p>");
        QTest::newRow("caret in a section without a label")
            << false << kThird << 0 << QStringLiteral("The Velmoran p.2\n\nThe third.")
            << QStringLiteral("<p><cite>The Velmoran p.2</cite></p><p>The third.</p>");
        QTest::newRow("selection within a section, after")
            << true << 7 << 9 << QStringLiteral("beginning\n\nThe Velmoran p.1, I")
            << QStringLiteral("<p>beginning</p><p><cite>The Velmoran p.1, I</cite></p>");
        QTest::newRow("selection within a section, before")
            << false << kSecond << 8 << QStringLiteral("The Velmoran p.2, II\n\nAnd then")
            << QStringLiteral("<p><cite>The Velmoran p.2, II</cite></p><p>And then</p>");
        QTest::newRow("selection across sections and pages")
            << false << 29 << 13 << QStringLiteral("The Velmoran pp.1-2, I-II\n\nlight.\n\nAnd")
            << QStringLiteral("<p><cite>The Velmoran pp.1-2, I-II</cite></p><p>light.<br><br>And</p>");
        QTest::newRow("selection ending in the empty line after a section")
            << true << kSecond << 19 << QStringLiteral("And then & now.\n\nThe Velmoran p.2, II")
            << QStringLiteral("<p>And then &amp; now.</p><p><cite>The Velmoran p.2, II</cite></p>");
    }

    void copies() {
        QFETCH(bool, after);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, copied);
        QFETCH(QString, html);
#ifdef Q_OS_WIN
        copied.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
#endif
        SettingsRecord.ReferenceAfter = after;
        m_services.clipboard->text = QStringLiteral("held before");
        m_main->txtMain->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), m_main->txtMain);
        textbox::select(m_main->txtMain, start, length);
        QTest::keyClick(m_main->txtMain, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(m_services.clipboard->operations,
                     (QStringList{QStringLiteral("clear"), "text:" + copied, "html:" + html}));
        QVERIFY(m_services.messages->shown.empty());
        // The page stays as it was, on its first section, with its selection.
        QCOMPARE(textbox::text(m_main->txtMain), kPage);
        QCOMPARE(m_main->datMain->field(u"ID").toLongLong(), 1);
        QCOMPARE(textbox::selStart(m_main->txtMain), start);
        QCOMPARE(textbox::selLength(m_main->txtMain), length);
    }

    void optionsChooseTheReferencesPlaceAndKeepIt() {
        QVERIFY(SettingsRecord.ReferenceAfter);
        m_main->action(reader::MenuItem::Options)->trigger();
        auto* dialog = m_main->findChild<settings::frmoptions*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->chkReferenceAfter->text(), QStringLiteral("Copy the reference &after the text"));
        QVERIFY(dialog->chkReferenceAfter->isChecked());
        dialog->chkReferenceAfter->setChecked(false);
        dialog->cmdOptions[0]->click();
        QVERIFY(!SettingsRecord.ReferenceAfter);

        textbox::select(m_main->txtMain, kThird, 0);
        copyWithReference()->trigger();
        QCOMPARE(m_services.clipboard->text, QStringLiteral("The Velmoran p.2\n\nThe third."));

        QVERIFY(m_main->close());
        m_main.reset();
        QVERIFY(m_home->readSettings().contains(QLatin1String("CopyReferenceAfter=False")));
        m_main = test::loadMainWindow(m_home->state);
        QVERIFY(m_main);
        QVERIFY(!SettingsRecord.ReferenceAfter);
    }
};

VELMO_TEST(CopyReferenceTest)
#include "tst_copyreference.moc"
