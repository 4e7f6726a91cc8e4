// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/frmMain.h"
#include "search/SearchActions.h"
#include "search/SearchFixture.h"
#include "support/MainWindow.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextEdit>

#include <algorithm>

using namespace velmo;
using test::section;

namespace {
const QString kNoMore = QStringLiteral("There were no more paragraphs found containing your search text.");
} // namespace

// The find bar as the main window places it: its keys and menu items, the mark of its hit on the
// page, and the reader's own notice of a find that failed.
class FindKeysTest final : public test::ReaderTest {
    Q_OBJECT

    void find(const QString& text, int button, bool wholeWord = false) {
        ui().optFind(wholeWord ? 0 : 1)->setChecked(true);
        ui().txtFind()->setText(text);
        ui().cmdFind(button)->click();
    }
    QStringList texts() const {
        QStringList all;
        for (const test::ShownMessage& m : m_services.messages->shown)
            all.append(m.text);
        return all;
    }
    // The texts the find hit's mark covers on the page.
    QStringList findHitMarks() const {
        QStringList texts;
        for (const QTextEdit::ExtraSelection& mark : ui().txtMain()->extraSelections()) {
            if (mark.format.fontOverline())
                texts << mark.cursor.selectedText();
        }
        return texts;
    }
    QString lastMessage() const {
        return m_services.messages->shown.empty() ? QString() : m_services.messages->shown.back().text;
    }

private slots:
    void init() { ReaderTest::init(); }
    void cleanup() { ReaderTest::cleanup(); }
    void nothingFoundLeavesTheReaderWhereItWas() {
        open({section(1, 3, {}, "alpha"), section(2, 3, {}, "beta"), section(3, 4, {}, "gamma"),
              section(4, 4, {}, "delta")},
             1);
        ui().cursor().moveNext();
        const QString page = test::pageText(*m_main);
        for (int button = 0; button < 4; ++button) {
            m_services.messages->shown.clear();
            find(QStringLiteral("omega"), button);
            QCOMPARE(test::currentId(*m_main), 2);
            QCOMPARE(test::pageText(*m_main), page);
            // The reader's own notice of the failed find comes first.
            QCOMPARE(texts(), (QStringList{QStringLiteral("No more text found with your attributes."), kNoMore}));
            QCOMPARE(m_services.messages->shown.back().icon, platform::Icon::Information);
            QCOMPARE(m_services.messages->shown.back().title, QStringLiteral("The Velmoran"));
        }
        // No wrap-around at either end.
        find(QStringLiteral("alpha"), 0);
        QCOMPARE(test::currentId(*m_main), 2);
        QCOMPARE(lastMessage(), kNoMore);
        find(QStringLiteral("delta"), 1);
        QCOMPARE(test::currentId(*m_main), 2);
        QCOMPARE(lastMessage(), kNoMore);
    }

    void enterFindsTheNextHitEachTimeAndEveryKeyClearsTheHighlight() {
        open({section(1, 3, {}, "none"), section(2, 3, {}, "some love here, love"), section(3, 4, {}, "more love")}, 1);
        m_main->activateWindow();
        QLineEdit* box = ui().txtFind();
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("love"));
        // Each Enter finds the next hit, on the page and then in the book; the box keeps the focus.
        const std::vector<std::pair<qint64, int>> hits{{2, 5}, {2, 16}, {3, 5}};
        for (const auto& [id, start] : hits) {
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(test::currentId(*m_main), id);
            QCOMPARE(platform::textbox::selStart(ui().txtMain()), start);
            QCOMPARE(platform::textbox::selText(ui().txtMain()), QStringLiteral("love"));
            QTRY_VERIFY(box->hasFocus());
            QCOMPARE(findHitMarks(), QStringList{QStringLiteral("love")});
        }
        QVERIFY(m_services.messages->shown.empty());

        // A modifier alone keeps the hit; any other key clears it and its mark.
        QTest::keyClick(box, Qt::Key_Shift);
        QCOMPARE(platform::textbox::selLength(ui().txtMain()), 4);
        QTest::keyClick(box, Qt::Key_End);
        QCOMPARE(platform::textbox::selStart(ui().txtMain()), 5);
        QCOMPARE(platform::textbox::selLength(ui().txtMain()), 0);
        QVERIFY(findHitMarks().isEmpty());
    }

    void theHitIsMarkedApartFromTheQueryMarks() {
        open({section(1, 3, {}, "faith and love"), section(2, 3, {}, "love and faith")}, 2);
        ui().cursor().setRecordSource(data::Criterion::like(data::Field::Body, QStringLiteral("*faith*")));
        ui().cursor().refresh();
        find(QStringLiteral("l?ve"), 2);
        QCOMPARE(findHitMarks(), QStringList{QStringLiteral("love")});
        const QList<QTextEdit::ExtraSelection> marks = ui().txtMain()->extraSelections();
        const auto hit = std::find_if(marks.begin(), marks.end(),
                                      [](const QTextEdit::ExtraSelection& m) { return m.format.fontOverline(); });
        QVERIFY(hit != marks.end());
        int queryMarks = 0;
        for (const QTextEdit::ExtraSelection& mark : marks) {
            if (&mark == &*hit)
                continue;
            ++queryMarks;
            QCOMPARE(mark.cursor.selectedText(), QStringLiteral("faith"));
            QVERIFY(!mark.format.fontUnderline() && !mark.format.fontOverline());
            QCOMPARE(mark.format.background(), hit->format.background());
        }
        QCOMPARE(queryMarks, 2);
        // The mark follows the page's selection: a selection of the reader's own drops it.
        platform::textbox::select(ui().txtMain(), 0, 3);
        QVERIFY(findHitMarks().isEmpty());
    }

    void theFindKeys() {
        open({section(1, 3, {}, "none"), section(2, 3, {}, "a word"), section(3, 4, {}, "none"),
              section(4, 4, {}, "word again")},
             1);
        m_main->activateWindow();
        QLineEdit* box = ui().txtFind();
        box->setText(QStringLiteral("word"));
        ui().txtMain()->setFocus();
        // Ctrl+F: the focus in the find box, its text selected to type over.
        QTest::keyClick(ui().txtMain(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(box->selectedText(), QStringLiteral("word"));
        // F3 and Find Previous from the box: the box keeps the focus.
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(test::currentId(*m_main), 2);
        QCOMPARE(platform::textbox::selText(ui().txtMain()), QStringLiteral("word"));
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(test::currentId(*m_main), 4);
        m_main->findChild<QAction*>(QStringLiteral("mnuEditFindPrevious"))->trigger();
        QCOMPARE(test::currentId(*m_main), 2);
        QTRY_VERIFY(box->hasFocus());
        // From the page the focus goes to the hit, as with the buttons.
        ui().txtMain()->setFocus();
        QTest::keyClick(ui().txtMain(), Qt::Key_F3);
        QCOMPARE(test::currentId(*m_main), 4);
        QTRY_VERIFY(ui().txtMain()->hasFocus());
        QVERIFY(m_services.messages->shown.empty());

        const auto key = [this](const char* name) {
            auto* item = m_main->findChild<QAction*>(QString::fromLatin1(name));
            return item ? item->shortcut().toString(QKeySequence::PortableText) : QString();
        };
        QCOMPARE(key("mnuEditFind"), QStringLiteral("Ctrl+F"));
        QCOMPARE(key("mnuEditFindNext"), QStringLiteral("F3"));
        // Shift+F3 shows three sections to a page, as it always has.
        QCOMPARE(key("mnuEditFindPrevious"), QString());
        QVERIFY(ui().mnuMain(1)->actions().contains(m_main->findChild<QAction*>(QStringLiteral("mnuEditFind"))));
    }

    void noKeyIsTakenTwice() {
        open({section(1, 3, {}, "none")}, 1);
        // Every menu item's keys, every shortcut of the window, the menu bar's Alt letters
        // and the buttons' access keys.
        QMap<QKeySequence, QString> owners;
        const auto take = [&owners](const QKeySequence& key, const QString& owner) {
            if (key.isEmpty())
                return;
            QVERIFY2(!owners.contains(key), qPrintable(key.toString() + QStringLiteral(": ") + owners.value(key) +
                                                       QStringLiteral(" and ") + owner));
            owners.insert(key, owner);
        };
        for (const QAction* item : m_main->findChildren<QAction*>()) {
            for (const QKeySequence& key : item->shortcuts())
                take(key, item->objectName());
        }
        for (const QShortcut* shortcut : m_main->findChildren<QShortcut*>()) {
            for (const QKeySequence& key : shortcut->keys())
                take(key, shortcut->objectName());
        }
        for (int i = 0; i < 6; ++i)
            take(QKeySequence::mnemonic(ui().mnuMain(i)->title()), ui().mnuMain(i)->title());
        for (const QAbstractButton* button : ui().clientArea()->findChildren<QAbstractButton*>())
            take(button->shortcut(), button->objectName());
        QVERIFY(owners.contains(QKeySequence(Qt::Key_F3)));
    }
};

VELMO_TEST(FindKeysTest)
#include "tst_findkeys.moc"
