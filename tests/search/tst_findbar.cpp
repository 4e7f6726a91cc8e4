// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchFixture.h"
#include "search/SearchActions.h"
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

class FindBarTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;

    void find(reader::frmMain& main, const QString& text, int button, bool wholeWord = false) {
        main.famTextToLookFor->optFind[wholeWord ? 0 : 1]->setChecked(true);
        main.famTextToLookFor->txtFind->setText(text);
        main.famTextToLookFor->cmdFind[button]->click();
    }
    QStringList texts() const {
        QStringList all;
        for (const test::ShownMessage& m : m_services.messages->shown)
            all.append(m.text);
        return all;
    }
    // The texts the find hit's mark covers on the page.
    static QStringList findHitMarks(reader::frmMain& main) {
        QStringList texts;
        for (const QTextEdit::ExtraSelection& mark : main.txtMain->extraSelections()) {
            if (mark.format.fontOverline())
                texts << mark.cursor.selectedText();
        }
        return texts;
    }
    QString lastMessage() const {
        return m_services.messages->shown.empty() ? QString() : m_services.messages->shown.back().text;
    }

private slots:
    void init() { m_services = test::installRecordingServices(); }

    void wholeWordNeedsABlankOnEachSide() {
        auto main = test::openReader({section(1, 3, {}, "love at the start"), section(2, 3, {}, "at the end love"),
                                      section(3, 3, {}, "love, a comma"), section(4, 3, {}, "a (love) here"),
                                      section(5, 4, {}, "truly love you"), section(6, 4, {}, "lovely")},
                                     1);
        QVERIFY(main);
        find(*main, QStringLiteral("  love "), 2, true);
        QCOMPARE(main->famTextToLookFor->txtFind->text(), QStringLiteral(" love "));
        QCOMPARE(test::currentId(*main), 5);
        QCOMPARE(platform::textbox::selStart(main->txtMain), 5);
        QCOMPARE(platform::textbox::selText(main->txtMain), QStringLiteral(" love "));

        find(*main, main->famTextToLookFor->txtFind->text(), 3, true);
        QCOMPARE(test::currentId(*main), 5);
        find(*main, main->famTextToLookFor->txtFind->text(), 1, true);
        QCOMPARE(test::currentId(*main), 5);
        QCOMPARE(lastMessage(), kNoMore);
        QCOMPARE(main->famTextToLookFor->txtFind->text(), QStringLiteral(" love "));
    }

    void caseIsIgnoredInFindAndHighlight() {
        auto main = test::openReader({section(1, 3, {}, "nothing here"), section(2, 3, {}, "nor here"),
                                      section(3, 4, {}, "first line\r\nthen Love comes")},
                                     2);
        QVERIFY(main);
        find(*main, QStringLiteral("LOVE"), 2);
        QCOMPARE(test::currentId(*main), 3);
        // Offsets count both characters of the line end.
        QCOMPARE(platform::textbox::selStart(main->txtMain), 17);
        QCOMPARE(platform::textbox::selText(main->txtMain), QStringLiteral("Love"));
    }

    void nextStaysOnThePageWhileTheTextIsThere() {
        auto main = test::openReader({section(1, 3, {}, "one love"), section(2, 3, {}, "two love"),
                                      section(3, 4, {}, "three"), section(4, 4, {}, "four love")},
                                     2);
        QVERIFY(main);
        find(*main, QStringLiteral("love"), 2);
        QCOMPARE(test::currentId(*main), 1);
        QCOMPARE(platform::textbox::selStart(main->txtMain), 4);

        struct Step {
            qint64 id;
            int selStart;
        };
        // "one love" CR LF CR LF "two love": the second occurrence is on the same page.
        const std::vector<Step> walk{{1, 16}, {2, 4}, {4, 5}};
        for (const Step& step : walk) {
            main->famTextToLookFor->cmdFind[0]->click();
            QCOMPARE(test::currentId(*main), step.id);
            QCOMPARE(platform::textbox::selStart(main->txtMain), step.selStart);
            QCOMPARE(platform::textbox::selText(main->txtMain), QStringLiteral("love"));
        }
        QVERIFY(m_services.messages->shown.empty());
        main->famTextToLookFor->cmdFind[0]->click();
        QCOMPARE(test::currentId(*main), 4);
        QCOMPARE(lastMessage(), kNoMore);
    }

    void firstAndLastDoNotDependOnTheCurrentSection() {
        auto main =
            test::openReader({section(1, 3, {}, "a word"), section(2, 3, {}, "none"), section(3, 4, {}, "word again"),
                              section(4, 4, {}, "none"), section(5, 5, {}, "last word"), section(6, 5, {}, "none")},
                             1);
        QVERIFY(main);
        for (int start : {1, 3, 6}) {
            main->datMain->moveFirst();
            for (int i = 1; i < start; ++i)
                main->datMain->moveNext();
            find(*main, QStringLiteral("word"), 2);
            QCOMPARE(test::currentId(*main), 1);
            for (int i = 1; i < start; ++i)
                main->datMain->moveNext();
            find(*main, QStringLiteral("word"), 3);
            QCOMPARE(test::currentId(*main), 5);
        }
        QVERIFY(m_services.messages->shown.empty());
    }

    void nothingFoundLeavesTheReaderWhereItWas() {
        auto main = test::openReader({section(1, 3, {}, "alpha"), section(2, 3, {}, "beta"), section(3, 4, {}, "gamma"),
                                      section(4, 4, {}, "delta")},
                                     1);
        QVERIFY(main);
        main->datMain->moveNext();
        const QString page = test::pageText(*main);
        for (int button = 0; button < 4; ++button) {
            m_services.messages->shown.clear();
            find(*main, QStringLiteral("omega"), button);
            QCOMPARE(test::currentId(*main), 2);
            QCOMPARE(test::pageText(*main), page);
            // The reader's own notice of the failed find comes first.
            QCOMPARE(texts(), (QStringList{QStringLiteral("No more text found with your attributes."), kNoMore}));
            QCOMPARE(m_services.messages->shown.back().icon, platform::Icon::Information);
            QCOMPARE(m_services.messages->shown.back().title, QStringLiteral("The Velmoran"));
        }
        // No wrap-around at either end.
        find(*main, QStringLiteral("alpha"), 0);
        QCOMPARE(test::currentId(*main), 2);
        QCOMPARE(lastMessage(), kNoMore);
        find(*main, QStringLiteral("delta"), 1);
        QCOMPARE(test::currentId(*main), 2);
        QCOMPARE(lastMessage(), kNoMore);
    }

    void wildcardsKeepTheirMeaningAndQuotesDoNoHarm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("found");
        QTest::addColumn<QString>("selected");
        QTest::newRow("question mark") << "l?ve" << qint64(2) << "live";
        QTest::newRow("hash") << "page #" << qint64(3) << "page 7";
        QTest::newRow("a quote") << "it's" << qint64(4) << "it's";
        QTest::newRow("a quote ending a literal") << "x' OR '1'='1" << qint64(-1) << "";
        QTest::newRow("brackets") << "[*]" << qint64(5) << "*";
    }
    void wildcardsKeepTheirMeaningAndQuotesDoNoHarm() {
        QFETCH(QString, text);
        QFETCH(qint64, found);
        QFETCH(QString, selected);
        auto main = test::openReader({section(1, 3, {}, "nothing"), section(2, 3, {}, "we live"),
                                      section(3, 4, {}, "see page 7"), section(4, 4, {}, "it's here"),
                                      section(5, 5, {}, "a star *")},
                                     1);
        QVERIFY(main);
        find(*main, text, 2);
        if (found < 0) {
            QCOMPARE(test::currentId(*main), 1);
            QCOMPARE(lastMessage(), kNoMore);
            return;
        }
        QCOMPARE(test::currentId(*main), found);
        QCOMPARE(platform::textbox::selText(main->txtMain), selected);
    }

    void anOccurrenceAtTheFirstCharacterIsHighlighted() {
        auto main = test::openReader({section(1, 3, {}, "none"), section(2, 3, {}, "Word first")}, 1);
        QVERIFY(main);
        find(*main, QStringLiteral("word"), 0);
        QCOMPARE(test::currentId(*main), 2);
        QCOMPARE(platform::textbox::selStart(main->txtMain), 0);
        QCOMPARE(platform::textbox::selLength(main->txtMain), 4);
    }

    void anEmptyTextIsRefused_data() {
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("box");
        QTest::newRow("any part") << false << "";
        QTest::newRow("whole word") << true << "  ";
    }
    void anEmptyTextIsRefused() {
        QFETCH(bool, wholeWord);
        QFETCH(QString, box);
        auto main = test::openReader({section(1, 3, {}, "a b"), section(2, 3, {}, "c d")}, 1);
        QVERIFY(main);
        main->datMain->moveNext();
        for (int button = 0; button < 4; ++button) {
            m_services.messages->shown.clear();
            find(*main, QStringLiteral("    "), button, wholeWord);
            QCOMPARE(main->famTextToLookFor->txtFind->text(), box);
            QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
            QCOMPARE(lastMessage(), QStringLiteral("Please enter some text to first look for."));
            QCOMPARE(test::currentId(*main), 2);
        }
    }

    void enterFindsTheNextHitEachTimeAndEveryKeyClearsTheHighlight() {
        auto main = test::openReader(
            {section(1, 3, {}, "none"), section(2, 3, {}, "some love here, love"), section(3, 4, {}, "more love")}, 1);
        QVERIFY(main);
        main->activateWindow();
        QLineEdit* box = main->famTextToLookFor->txtFind;
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("love"));
        // Each Enter finds the next hit, on the page and then in the book; the box keeps the focus.
        const std::vector<std::pair<qint64, int>> hits{{2, 5}, {2, 16}, {3, 5}};
        for (const auto& [id, start] : hits) {
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(test::currentId(*main), id);
            QCOMPARE(platform::textbox::selStart(main->txtMain), start);
            QCOMPARE(platform::textbox::selText(main->txtMain), QStringLiteral("love"));
            QTRY_VERIFY(box->hasFocus());
            QCOMPARE(findHitMarks(*main), QStringList{QStringLiteral("love")});
        }
        QVERIFY(m_services.messages->shown.empty());

        // A modifier alone keeps the hit; any other key clears it and its mark.
        QTest::keyClick(box, Qt::Key_Shift);
        QCOMPARE(platform::textbox::selLength(main->txtMain), 4);
        QTest::keyClick(box, Qt::Key_End);
        QCOMPARE(platform::textbox::selStart(main->txtMain), 5);
        QCOMPARE(platform::textbox::selLength(main->txtMain), 0);
        QVERIFY(findHitMarks(*main).isEmpty());
    }

    void theHitIsMarkedApartFromTheQueryMarks() {
        auto main = test::openReader({section(1, 3, {}, "faith and love"), section(2, 3, {}, "love and faith")}, 2);
        QVERIFY(main);
        main->datMain->setRecordSource(data::Criterion::like(data::Field::Body, QStringLiteral("*faith*")));
        main->datMain->refresh();
        find(*main, QStringLiteral("l?ve"), 2);
        QCOMPARE(findHitMarks(*main), QStringList{QStringLiteral("love")});
        const QList<QTextEdit::ExtraSelection> marks = main->txtMain->extraSelections();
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
        platform::textbox::select(main->txtMain, 0, 3);
        QVERIFY(findHitMarks(*main).isEmpty());
    }

    void theFindKeys() {
        auto main = test::openReader({section(1, 3, {}, "none"), section(2, 3, {}, "a word"), section(3, 4, {}, "none"),
                                      section(4, 4, {}, "word again")},
                                     1);
        QVERIFY(main);
        main->activateWindow();
        QLineEdit* box = main->famTextToLookFor->txtFind;
        box->setText(QStringLiteral("word"));
        main->txtMain->setFocus();
        // Ctrl+F: the focus in the find box, its text selected to type over.
        QTest::keyClick(main->txtMain, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(box->selectedText(), QStringLiteral("word"));
        // F3 and Find Previous from the box: the box keeps the focus.
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(test::currentId(*main), 2);
        QCOMPARE(platform::textbox::selText(main->txtMain), QStringLiteral("word"));
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(test::currentId(*main), 4);
        main->findChild<QAction*>(QStringLiteral("mnuEditFindPrevious"))->trigger();
        QCOMPARE(test::currentId(*main), 2);
        QTRY_VERIFY(box->hasFocus());
        // From the page the focus goes to the hit, as with the buttons.
        main->txtMain->setFocus();
        QTest::keyClick(main->txtMain, Qt::Key_F3);
        QCOMPARE(test::currentId(*main), 4);
        QTRY_VERIFY(main->txtMain->hasFocus());
        QVERIFY(m_services.messages->shown.empty());

        const auto key = [&main](const char* name) {
            auto* item = main->findChild<QAction*>(QString::fromLatin1(name));
            return item ? item->shortcut().toString(QKeySequence::PortableText) : QString();
        };
        QCOMPARE(key("mnuEditFind"), QStringLiteral("Ctrl+F"));
        QCOMPARE(key("mnuEditFindNext"), QStringLiteral("F3"));
        // Shift+F3 shows three sections to a page, as it always has.
        QCOMPARE(key("mnuEditFindPrevious"), QString());
        QVERIFY(main->mnuMain[1]->actions().contains(main->findChild<QAction*>(QStringLiteral("mnuEditFind"))));
    }

    void noKeyIsTakenTwice() {
        auto main = test::openReader({section(1, 3, {}, "none")}, 1);
        QVERIFY(main);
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
        for (const QAction* item : main->findChildren<QAction*>()) {
            for (const QKeySequence& key : item->shortcuts())
                take(key, item->objectName());
        }
        for (const QShortcut* shortcut : main->findChildren<QShortcut*>()) {
            for (const QKeySequence& key : shortcut->keys())
                take(key, shortcut->objectName());
        }
        for (const QMenu* menu : main->mnuMain)
            take(QKeySequence::mnemonic(menu->title()), menu->title());
        for (const QAbstractButton* button : main->clientArea()->findChildren<QAbstractButton*>())
            take(button->shortcut(), button->objectName());
        QVERIFY(owners.contains(QKeySequence(Qt::Key_F3)));
    }

    void searchCurrentTxtBoxLooksFurtherOnThePage() {
        auto main = test::openReader({section(1, 3, {}, "abc abc"), section(2, 3, {}, "abc")}, 2);
        QVERIFY(main);
        // At the very beginning nothing is looked for.
        platform::textbox::select(main->txtMain, 0, 3);
        QVERIFY(!search::SearchCurrentTxtBox(*main, QStringLiteral("ABC")));
        platform::textbox::select(main->txtMain, 4, 3);
        QVERIFY(search::SearchCurrentTxtBox(*main, QStringLiteral("ABC")));
        QCOMPARE(platform::textbox::selStart(main->txtMain), 11);
        QCOMPARE(platform::textbox::selLength(main->txtMain), 3);
        QVERIFY(!search::SearchCurrentTxtBox(*main, QStringLiteral("ABC")));
        QCOMPARE(platform::textbox::selStart(main->txtMain), 11);
    }
};

VELMO_TEST(FindBarTest)
#include "tst_findbar.moc"
