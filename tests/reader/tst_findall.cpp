// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Sqlite.h"
#include "reader/frmMain.h"
#include "search/FindBar.h"
#include "search/SearchFixture.h"
#include "search/frmFindAll.h"
#include "support/MainWindow.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <sqlite3.h>

using namespace velmo;
using test::section;

namespace {

// Part One from section 1, Part Two from section 6; "love" in 2, 3 (twice), 6 and 8, "lovely" in 9,
// and in the note of 4 alone.
std::vector<data::Section> book() {
    // Sections 6 and 9 hold the text inside a longer run of letters, so they match any part but
    // not the whole word. Pages and labels repeat between neighbours (3 and 4 are both II, 7 and 8
    // both III), so a row is told apart by its id.
    std::vector<data::Section> rows{
        section(1, 3, QStringLiteral("Part One"), "In the beginning"),
        section(2, 3, QStringLiteral("I"), "love is patient"),
        section(3, 4, QStringLiteral("II"), "love and love again"),
        section(4, 4, QStringLiteral("II"), "nothing here"),
        section(5, 5, {}, "still nothing"),
        section(6, 5, QStringLiteral("Part Two"), QString(80, u'x') + "love" + QString(80, u'y')),
        section(7, 6, QStringLiteral("III"), "none"),
        section(8, 6, QStringLiteral("III"), "first line\r\nthen love"),
        section(9, 7, QStringLiteral("IV"), "lovely"),
    };
    // Index 3 is the section with id 4. Its body lacks the find text, so it can enter the list
    // only through its note.
    rows[3].note = QStringLiteral("my love note");
    return rows;
}

// Gives the ids the command-line tool prints, one string to a line and in its order. A tool that
// does not start, or prints nothing, gives an empty list.
QStringList velmoBookFind(const QString& path, const QStringList& arguments) {
    const QString dir = qEnvironmentVariableIsSet("VELMO_BIN_DIR") ? qEnvironmentVariable("VELMO_BIN_DIR")
                                                                   : QCoreApplication::applicationDirPath();
    QProcess tool;
    tool.start(QDir(dir).filePath(QStringLiteral("velmo-book")), QStringList{QStringLiteral("find"), path} + arguments);
    // start() returns at once, so the output is read only after the tool has ended or 30 seconds
    // have passed.
    tool.waitForFinished(30000);
    // The newline after the last id would leave an empty string at the end, which the list
    // comparison would count as one more id.
    return QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Each test body opens its book before it touches the window. openList can return null, so its
// result is verified before it is used.
class FindAllTest final : public test::ReaderTest {
    Q_OBJECT

    search::frmFindAll* openList(const QString& text, bool wholeWord = false) {
        // Option 0 is the whole word and 1 any part. Both the option and the text are set before
        // the menu item is triggered, since the list takes its search from the find bar.
        ui().optFind(wholeWord ? 0 : 1)->setChecked(true);
        ui().txtFind()->setText(text);
        m_main->findChild<QAction*>(QStringLiteral("mnuEditFindAll"))->trigger();
        auto* list = m_main->findChild<search::frmFindAll*>();
        // The hits are still being counted after the trigger returns, so this runs the event loop
        // until the count ends. A count that outlasts the wait gives null, just as a window that
        // was not found does.
        if (list && !QTest::qWaitFor([list] { return !list->isCounting(); }))
            return nullptr;
        return list;
    }
    // Covers the rows read so far, not the whole result: the model reads its rows in batches, so a
    // long list gives fewer lines than hitCount().
    static QStringList lines(search::frmFindAll& list) {
        QStringList all;
        for (int i = 0; i < list.hits->rowCount(); ++i)
            all << list.hits->row(i).line();
        return all;
    }
    static QList<qint64> ids(search::frmFindAll& list) {
        QList<qint64> all;
        for (int i = 0; i < list.hits->rowCount(); ++i)
            all << list.hits->row(i).id;
        return all;
    }

private slots:
    // Any part: sections 2 and 3 give 1 + 2 hits before Part Two begins at section 6, then 6, 8
    // and 9 give one each. Whole word: only the second "love" of section 3 has a blank on both
    // sides; the others touch an end of the body, a line end or another letter.
    void theCountsAreThoseOfVelmoBookFind_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("countLine");
        QTest::newRow("any part") << "love" << false << "5 sections, 6 hits. Part One: 3, Part Two: 3";
        QTest::newRow("whole word") << "love" << true << "1 section, 1 hit. Part One: 1, Part Two: 0";
        QTest::newRow("a wildcard") << "l?ve" << false << "5 sections, 6 hits. Part One: 3, Part Two: 3";
        QTest::newRow("nothing") << "omega" << false << "0 sections";
    }
    void theCountsAreThoseOfVelmoBookFind() {
        QFETCH(QString, text);
        QFETCH(bool, wholeWord);
        QFETCH(QString, countLine);
        open(book());
        search::frmFindAll* list = openList(text, wholeWord);
        QVERIFY(list);
        QStringList arguments;
        if (wholeWord)
            arguments << QStringLiteral("--whole-word");
        arguments << text;
        QStringList expected;
        // The ids are turned to text to match the tool's lines. Comparing the lists whole checks
        // the order of the sections as well as which ones are found.
        for (const qint64 id : ids(*list))
            expected << QString::number(id);
        QCOMPARE(expected, velmoBookFind(m_home->bookPath(), arguments));
        QCOMPARE(list->lblCount->text(), countLine);
        QVERIFY(m_services.messages->shown.empty());
    }

    // Another program holding the book while the hits are counted holds the count
    // back; once it lets go, the count goes on and leaves out no section.
    void aBookHeldWhileTheHitsAreCountedHoldsTheCountBack() {
        open(book());
        ui().optFind(1)->setChecked(true);
        ui().txtFind()->setText(QStringLiteral("love"));
        data::sqlite::Database other;
        QVERIFY(other.open(m_home->bookPath(), SQLITE_OPEN_READWRITE));
        // Triggered here and not through openList, which would wait for the very count this test
        // has to catch unfinished.
        m_main->findChild<QAction*>(QStringLiteral("mnuEditFindAll"))->trigger();
        auto* list = m_main->findChild<search::frmFindAll*>();
        QVERIFY(list);
        QVERIFY(list->isCounting());
        // The lock is taken after the trigger, when the sections are already found and only their
        // hits are open. That is why the label below can say 5 sections without a number of hits.
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        // Nothing to wait for: the counting is tried while the book is held, and must not end.
        QTest::qWait(400);
        QVERIFY(list->isCounting());
        QCOMPARE(list->lblCount->text(), QStringLiteral("5 sections, counting the hits…"));
        QVERIFY(other.exec("ROLLBACK"));
        QTRY_VERIFY(!list->isCounting());
        QCOMPARE(list->lblCount->text(), QStringLiteral("5 sections, 6 hits. Part One: 3, Part Two: 3"));
        QVERIFY(m_services.messages->shown.empty());
    }

    void eachRowShowsItsLabelPageAndTheHitInContext() {
        open(book());
        search::frmFindAll* list = openList(QStringLiteral("love"));
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("Find All"));
        // A row stands for a section, not for a hit: section 3 has two hits and one row, so 6 hits
        // make 5 lines. In section 6, 20 of the 80 letters on either side fall away.
        const QStringList shown = lines(*list);
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown[0], QStringLiteral("I, page 3: love is patient"));
        QCOMPARE(shown[1], QStringLiteral("II, page 4: love and love again"));
        // Sixty characters either side of the hit, cut short with an ellipsis.
        QCOMPARE(shown[2], QStringLiteral("Part Two, page 5: …") + QString(60, u'x') + QStringLiteral("love") +
                               QString(60, u'y') + QStringLiteral("…"));
        // A line end is shown as a blank.
        QCOMPARE(shown[3], QStringLiteral("III, page 6: first line then love"));
        QCOMPARE(shown[4], QStringLiteral("IV, page 7: lovely"));
    }

    void theHitIsMarkedInItsRow() {
        open(book());
        search::frmFindAll* list = openList(QStringLiteral("l?ve"));
        QVERIFY(list);
        for (int i = 0; i < list->hits->rowCount(); ++i) {
            const QModelIndex index = list->hits->index(i);
            const QString line = index.data().toString();
            const int start = index.data(search::HitModel::HitStartRole).toInt();
            const int length = index.data(search::HitModel::HitLengthRole).toInt();
            // The start counts from the beginning of the shown line, label and page included: in
            // the first row "I, page 3: " puts it at 11. The length is that of the text matched,
            // so "lovely" has only its first four letters marked.
            QCOMPARE(line.mid(start, length), QStringLiteral("love"));
        }
        // The labels count hits, not sections, so II has 2 from section 3 alone and the numbers
        // add up to 6.
        QCOMPARE(list->lblLabels->toolTip(), QStringLiteral("By label: I: 1, II: 2, Part Two: 1, III: 1, IV: 1"));
    }

    void theNotesToo() {
        open(book());
        search::frmFindAll* list = openList(QStringLiteral("love"));
        QVERIFY(list);
        QCOMPARE(ids(*list), (QList<qint64>{2, 3, 6, 8, 9}));
        // Ticking the box searches again, so the ids are read once the counting is over. Section 4
        // takes its place in book order, and its one hit raises Part One from 3 to 4.
        list->chkNotes->setChecked(true);
        QTRY_VERIFY(!list->isCounting());
        QCOMPARE(ids(*list), (QList<qint64>{2, 3, 4, 6, 8, 9}));
        QCOMPARE(lines(*list)[2], QStringLiteral("II, page 4 (note): my love note"));
        QCOMPARE(list->lblCount->text(), QStringLiteral("6 sections, 7 hits. Part One: 4, Part Two: 3"));
    }

    void enterShowsTheSectionWithItsHitAndTheListStays() {
        open(book());
        search::frmFindAll* list = openList(QStringLiteral("love"));
        QVERIFY(list);
        // The keys and clicks below need a window that is on the screen and laid out; visualRect
        // gives the place to click from that layout.
        QVERIFY(QTest::qWaitForWindowExposed(list));
        list->lstHits->setFocus();
        // The rows are sections 2, 3, 6, 8 and 9, so row 3 is section 8 and row 1, double-clicked
        // below, is section 3.
        list->lstHits->setCurrentIndex(list->hits->index(3));
        QTest::keyClick(list->lstHits, Qt::Key_Return);
        QCOMPARE(test::currentId(*m_main), 8);
        QCOMPARE(platform::textbox::selText(ui().txtMain()), QStringLiteral("love"));
        QVERIFY(list->isVisible());
        QCOMPARE(list->lstHits->currentIndex().row(), 3);
        // A double-click too; the reader can go back to where the list took it from.
        const QRect place = list->lstHits->visualRect(list->hits->index(1));
        QTest::mouseClick(list->lstHits->viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseDClick(list->lstHits->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(test::currentId(*m_main), 3);
        QCOMPARE(platform::textbox::selText(ui().txtMain()), QStringLiteral("love"));
        // Going back lands on section 8, which shows that the jump from the list entered the
        // reader's history.
        m_main->history().back();
        QCOMPARE(test::currentId(*m_main), 8);
    }

    void theListFollowsTheFindBoxAfterAPause() {
        open(book());
        search::frmFindAll* list = openList(QStringLiteral("love"));
        QVERIFY(list);
        QTest::keyClicks(ui().txtFind(), QStringLiteral("ly"));
        // Not at every key: after the pause.
        QCOMPARE(list->hits->hitCount(), 5);
        // The box now reads "lovely", which only section 9 holds. hitCount() is the number of
        // sections listed, hence 5 before the pause although "love" has 6 hits.
        QTRY_COMPARE(list->hits->hitCount(), 1);
        QCOMPARE(ids(*list), QList<qint64>{9});
    }

    void aQueryListsItsSections() {
        open(book());
        // Only sections 4 and 5 have "nothing" in their bodies and neither has "love" there, so
        // the ids below can come only from the query and not from the find box.
        ui().cursor().setRecordSource(data::Criterion::like(data::Field::Body, QStringLiteral("*nothing*")));
        ui().cursor().refresh();
        search::frmFindAll* list = openList(QStringLiteral("love"));
        QVERIFY(list);
        QCOMPARE(ids(*list), (QList<qint64>{4, 5}));
        QCOMPARE(lines(*list)[0], QStringLiteral("II, page 4: nothing here"));
        QVERIFY(!list->chkNotes->isEnabled());
        // UnQuery lists the find text's sections again.
        ui().cmdQuery(1)->click();
        QTRY_COMPARE(list->hits->hitCount(), 5);
    }

    void theRowsAreReadAsTheyAreScrolledTo() {
        open(test::numberedBook(1000, QStringLiteral("love")));
        search::frmFindAll* list = openList(QStringLiteral("love"));
        QVERIFY(list);
        QCOMPARE(list->hits->hitCount(), 1000);
        // hitCount() knows the full result from the start, while rowCount() grows as the view asks
        // for more. Code that walks the rows must not take rowCount() for the total.
        QVERIFY(list->hits->rowCount() < 1000);
        QVERIFY(list->hits->canFetchMore({}));
        list->lstHits->scrollToBottom();
        QTRY_VERIFY(list->hits->rowCount() > search::HitModel::kBatch);
        QCOMPARE(list->lblCount->text(), QStringLiteral("1000 sections, 1000 hits"));
    }

    void theListIsCopiedAndSavedAsText() {
        open(book());
        search::frmFindAll* list = openList(QStringLiteral("patient"));
        QVERIFY(list);
        // The pattern wants a blank and then an a or an i after the word: "love is" in section 2
        // and "love and" in section 3 fit, while sections 6, 8 and 9 do not. refresh() is called
        // directly, so the test need not sit out the typing pause.
        ui().txtFind()->setText(QStringLiteral("l?ve [ai]"));
        list->refresh();
        QTRY_VERIFY(!list->isCounting());
        QCOMPARE(list->hits->hitCount(), 2);
        // The clipboard gets the platform's line ends, the file CR LF.
        list->cmdCopy->click();
        QCOMPARE(m_services.clipboard->text,
                 QStringLiteral("I, page 3: love is patient\nII, page 4: love and love again\n"));
        const QString path = QDir(m_home->bookPath() + QStringLiteral("/..")).absoluteFilePath("list.txt");
        // The answer is queued before the click, since the save dialog is asked for its path while
        // the click is handled.
        m_services.dialogs->saveAnswers.push_back(path);
        list->cmdSave->click();
        QCOMPARE(m_services.dialogs->saveRequests.size(), std::size_t(1));
        QFile saved(path);
        // Opened without the text flag, so that the CR LF pairs are compared as they stand in the
        // file.
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("I, page 3: love is patient\r\nII, page 4: love and love again\r\n"));
    }
};

VELMO_TEST(FindAllTest)
#include "tst_findall.moc"
