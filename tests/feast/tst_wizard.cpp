// SPDX-License-Identifier: GPL-3.0-or-later
#include "WizardFixture.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QScrollBar>
#include <QTextDocument>

using namespace velmo;
using platform::Icon;

namespace {

// Drives the feast wizard as a user would and checks what it shows, stores and asks. The book made
// here has four sections, three of them with "fire" in some letter case, so that search gives 3
// hits and falls short of the preset request for 5. The tests build a WizardFixture on it, walk
// through the steps with buttons and keys, and read the outcome from the windows, the saved
// settings and the recorded dialogs. An answer to a dialog is queued before the step that raises
// it.
std::vector<data::Section> fireBook() {
    return {test::section(1, 3, "I", "The fire of love."), test::section(2, 4, "II", "Water and stone."),
            test::section(3, 5, "III", "A fire that burns."), test::section(4, 6, "IV", "FIRE in the heart.")};
}

} // namespace

// The class has no data members, so tests share nothing through it; each builds its own fixture. A
// slot ending in _data fills a table, and Qt Test then calls its namesake once for each row.
class FeastWizardTest final : public QObject {
    Q_OBJECT

private slots:
    void loadsAtStepOne() {
        test::WizardFixture f(fireBook());
        f.services.clock->date = QDate(2027, 5, 1);
        f.home.store.CommunityName = QStringLiteral("The Local Spiritual Assembly of the Tessarins of ");
        auto* w = f.open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("19-Day Feast Preparation Wizard"));
        QCOMPARE(w->lblStep->text(), QStringLiteral("Step"));
        QCOMPARE(f.counter(), QStringLiteral("1 of 5"));
        QCOMPARE(f.panelInSight(), 0);
        // Panels are switched by position as well as by visibility: the one in sight stands at
        // 1000 twips, the four others are hidden and parked at -20000.
        QCOMPARE(w->famFeast[0]->x(), platform::twipsToPx(1000));
        for (int k = 1; k < 5; ++k) {
            QVERIFY(!w->famFeast[k]->isVisible());
            QCOMPARE(w->famFeast[k]->x(), platform::twipsToPx(-20000));
        }
        QStringList captions;
        for (auto* panel : w->famFeast)
            captions << panel->title();
        QCOMPARE(captions, (QStringList{"Community Name", "Feast Name", "How Many Writings to Use",
                                        "Topic for this Feast", "Output"}));

        QCOMPARE(platform::textbox::text(w->txtCommunityName), f.home.store.CommunityName);
        QCOMPARE(w->txtCommunityName->textCursor().position(), f.home.store.CommunityName.size());
        QCOMPARE(QApplication::focusWidget(), w->txtCommunityName);

        QCOMPARE(w->cmbFeastname->count(), 19);
        // The list runs from March 21 round to March 2, so its order is not that of the calendar
        // year. For the clock's May 1 the preset is a feast still to come, May 17.
        QCOMPARE(w->cmbFeastname->itemText(0), QStringLiteral("Splendor (March 21)"));
        QCOMPARE(w->cmbFeastname->itemText(18), QStringLiteral("Loftiness (March 2)"));
        QCOMPARE(w->cmbFeastname->currentText(), QStringLiteral("Grandeur (May 17)"));
        QVERIFY(!w->cmbFeastname->isEditable());
        QCOMPARE(w->cmbNumber->count(), 19);
        QCOMPARE(w->cmbNumber->itemText(18), QStringLiteral("19"));
        QCOMPARE(w->cmbNumber->currentText(), QStringLiteral("5"));

        // Shown again while open, it only comes forward.
        w->txtConcept->setText(QStringLiteral("kept"));
        QCOMPARE(f.open(), w);
        QCOMPARE(w->txtConcept->text(), QStringLiteral("kept"));
    }

    // The name as it comes by default takes two lines: both are seen without scrolling.
    void theCommunityNameBoxHoldsTwoLines() {
        test::WizardFixture f(fireBook());
        f.home.store.CommunityName = QStringLiteral("The Local Spiritual Assembly of the Tessarins of Springfield");
        auto* w = f.open();
        // Line count and scroll range depend on the width the box really has, so the window must
        // be on screen before they are read.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->txtCommunityName->height() >= platform::twipsToPx(540));
        QCOMPARE(w->txtCommunityName->document()->lineCount(), 2);
        QCOMPARE(w->txtCommunityName->verticalScrollBar()->maximum(), 0);
    }

    void proposesTheFeastDueOnTheClocksDay() {
        test::WizardFixture f(fireBook());
        // February 9 falls late in the list's year: the proposal must be the last entry, March 2,
        // and not wrap round to the first, March 21.
        f.services.clock->date = QDate(2027, 2, 9);
        QCOMPARE(f.open()->cmbFeastname->currentText(), QStringLiteral("Loftiness (March 2)"));
    }

    void communityNameIsWrittenAtStepOneAndKeptAfterCancel() {
        test::WizardFixture f(fireBook());
        auto* w = f.open();
        w->txtCommunityName->clear();
        QTest::keyClicks(w->txtCommunityName, QStringLiteral("Assembly of Velmo"));
        // Leaving step 1 with Next is what stores the name, in memory and on disk, so the cancel
        // further down must not take it back.
        f.next();
        QCOMPARE(f.counter(), QStringLiteral("2 of 5"));
        QCOMPARE(f.home.store.CommunityName, QStringLiteral("Assembly of Velmo"));

        f.searchFor(QStringLiteral("fire"));
        f.tickAndOk({0});
        f.cancel();
        QTRY_VERIFY(!f.wizard());

        // Emptying the value in memory makes the reload prove something: the name can then come
        // only from the settings file.
        f.home.store.CommunityName.clear();
        f.home.store.LoadSettings();
        QCOMPARE(f.home.store.CommunityName, QStringLiteral("Assembly of Velmo"));
        QFile file(settings::settingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Communityname"));
    }

    void anEmptyCommunityNameIsAcceptedAndWritten() {
        test::WizardFixture f(fireBook());
        f.home.store.CommunityName = QStringLiteral("Old name");
        // With "Old name" on disk, an empty name that was never written would show up as the old
        // one after the reload. The "x" set in memory below likewise shows up if LoadSettings
        // skips an empty entry.
        QVERIFY(f.home.store.SaveCommunityName());
        auto* w = f.open();
        w->txtCommunityName->clear();
        f.next();
        QCOMPARE(f.counter(), QStringLiteral("2 of 5"));
        f.home.store.CommunityName = QStringLiteral("x");
        f.home.store.LoadSettings();
        QCOMPARE(f.home.store.CommunityName, QString());
    }

    void nextAndPreviousKeepWhatWasEntered() {
        test::WizardFixture f(fireBook());
        auto* w = f.open();
        f.next();
        w->cmbFeastname->setCurrentIndex(1);
        f.next();
        w->cmbNumber->setCurrentIndex(18);
        f.next();
        QCOMPARE(f.counter(), QStringLiteral("4 of 5"));
        QCOMPARE(QApplication::focusWidget(), w->txtConcept);
        QTest::keyClicks(w->txtConcept, QStringLiteral("unity"));
        // CurrentStep counts from 1 and the first step has no Previous button, so the button of
        // step n has index n - 2. From step 4 the loop presses indexes 2, 1 and 0 and arrives at
        // steps 3, 2 and 1.
        for (const char* expected : {"3 of 5", "2 of 5", "1 of 5"}) {
            // "<< Previous" carries no access key: reached with Tab and pressed with Space.
            QPushButton* previous = w->cmdPrevious[w->CurrentStep - 2];
            previous->setFocus();
            f.key(Qt::Key_Space, Qt::NoModifier);
            QCOMPARE(f.counter(), QString::fromLatin1(expected));
            QCOMPARE(f.panelInSight(), w->CurrentStep - 1);
        }
        QCOMPARE(w->cmbFeastname->currentIndex(), 1);
        QCOMPARE(w->cmbNumber->currentText(), QStringLiteral("19"));
        QCOMPARE(w->txtConcept->text(), QStringLiteral("unity"));
    }

    // Only the buttons of the panel in sight answer their access keys.
    void accessKeysOfHiddenPanelsDoNothing() {
        test::WizardFixture f(fireBook());
        auto* w = f.open();
        // One writing is requested, so the three hits suffice and no question comes up; the check
        // for an empty message list further down relies on this.
        w->cmbNumber->setCurrentIndex(0);
        f.key(Qt::Key_P);
        f.key(Qt::Key_S);
        f.key(Qt::Key_C);
        QCOMPARE(f.services.dialogs->printRequests, 0);
        QVERIFY(f.services.dialogs->saveRequests.empty());
        QVERIFY(f.wizard());
        QCOMPARE(f.counter(), QStringLiteral("1 of 5"));

        f.searchFor(QStringLiteral("fire"));
        QCOMPARE(f.counter(), QStringLiteral("4 of 5"));
        QVERIFY(f.selection());
        f.tickAndOk({0, 1});
        QTRY_VERIFY(!f.selection());
        // After OK on a first pass the counter and the panel part ways: the Output panel, index 4,
        // is in sight while the step is still 4. The visible panel therefore cannot be derived
        // from CurrentStep.
        QCOMPARE(f.counter(), QStringLiteral("4 of 5"));
        QCOMPARE(f.panelInSight(), 4);
        QVERIFY(!w->famFeast[3]->isVisible());

        // The Topic panel lies behind the Output panel: its Next must not search again.
        f.key(Qt::Key_N);
        QVERIFY(!f.selection());
        QVERIFY(f.services.messages->shown.empty());
        QCOMPARE(f.counter(), QStringLiteral("4 of 5"));

        // The queued answer is an empty optional: the request is still counted, and the wizard
        // stays open after it.
        f.services.dialogs->printAnswers.push_back(std::nullopt);
        f.key(Qt::Key_P);
        QCOMPARE(f.services.dialogs->printRequests, 1);
        QVERIFY(f.wizard());

        // "<< Previous" on the Output panel gives step 4 as usual; now S and C are out of sight.
        w->cmdPrevious[3]->click();
        QCOMPARE(f.counter(), QStringLiteral("4 of 5"));
        QCOMPARE(f.panelInSight(), 3);
        f.key(Qt::Key_S);
        f.key(Qt::Key_C);
        QVERIFY(f.services.dialogs->saveRequests.empty());
        QVERIFY(f.wizard());

        // An Alt+letter that no button answers is typed into the topic box, as in any line edit.
        w->txtConcept->setText(QStringLiteral("fire"));
        f.key(Qt::Key_N); // second pass: straight to step 5
        QCOMPARE(f.counter(), QStringLiteral("5 of 5"));
        f.key(Qt::Key_S);
        QCOMPARE(f.services.dialogs->saveRequests.size(), size_t(1));
        QTRY_VERIFY(!f.wizard());
    }

    // Follows counter, panel and gathered writings through a first pass, a second one in the same
    // wizard and one in a reopened wizard. Only the first waits at step 4; the later two stand at
    // step 5 while the selection window is still open.
    void stepCounterThroughTwoPasses() {
        test::WizardFixture f(fireBook());
        auto* w = f.open();
        f.searchFor(QStringLiteral("fire"));
        // First pass: the selection window opens, the wizard waits at step 4.
        QVERIFY(f.selection());
        QCOMPARE(f.counter(), QStringLiteral("4 of 5"));
        QCOMPARE(f.panelInSight(), 3);
        f.tickAndOk({2});
        QCOMPARE(f.counter(), QStringLiteral("4 of 5"));
        QCOMPARE(f.panelInSight(), 4);
        QCOMPARE(w->CurrentStep, 4);
        QCOMPARE(f.main->state().FeastText.size(), 2);

        // Second pass, after "<< Previous": straight to 5 of 5 with the writings kept.
        w->cmdPrevious[3]->click();
        f.next();
        QVERIFY(f.selection());
        QCOMPARE(f.counter(), QStringLiteral("5 of 5"));
        QCOMPARE(f.panelInSight(), 4);
        f.tickAndOk({0, 1});
        // FeastText has one entry more than the writings ticked: one tick gave 2, two give 3, and
        // the cancel at the end leaves a single empty string. Had this choice been added to the
        // first, there would be 4 entries.
        QCOMPARE(f.main->state().FeastText.size(), 3);

        // A later use of the wizard in the same run also jumps at once.
        w->cmdcancel->click();
        QTRY_VERIFY(!f.wizard());
        // The wizard w pointed to is gone, so the pointer is taken anew. The memory of a first
        // pass outlives the wizard but not the fixture, as other tests begin with a first pass
        // again.
        w = f.open();
        QCOMPARE(f.counter(), QStringLiteral("1 of 5"));
        f.searchFor(QStringLiteral("fire"));
        QCOMPARE(f.counter(), QStringLiteral("5 of 5"));

        // Cancel in the selection window then leaves step 5 with nothing gathered.
        QTest::mouseClick(f.selection()->cmdFeastSelect[0], Qt::LeftButton);
        QTRY_VERIFY(!f.selection());
        QCOMPARE(f.main->state().FeastText, QStringList{QString()});
        QCOMPARE(f.counter(), QStringLiteral("5 of 5"));
    }

    void theCloseBoxActsLikeCancel() {
        test::WizardFixture f(fireBook());
        auto* w = f.open();
        f.searchFor(QStringLiteral("fire"));
        QVERIFY(f.selection());
        // The selection window is open at this point. Closing the wizard has to take it along,
        // which the recursive search below the main window confirms.
        w->close();
        QTRY_VERIFY(!f.wizard());
        QVERIFY(f.main->widget()->findChildren<feast::frmFeastSelect*>().isEmpty());
    }

    // A topic that is blank once trimmed is refused with the request to enter one; the other rows
    // are searched for literally and found nowhere. Taken as wildcards, "*" would match all four
    // sections and "fir?" would match "fire", so those rows catch a pattern search.
    void topicRefusals_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("Please enter a concept or theme for this Feast.");
        const QString none = QStringLiteral("Sorry, there were no sections containing your text.");
        QTest::newRow("empty") << "" << empty;
        QTest::newRow("spaces only") << "   " << empty;
        QTest::newRow("found nowhere") << "ice" << none;
        QTest::newRow("a star is no wildcard") << "*" << none;
        QTest::newRow("a question mark is no wildcard") << "fir?" << none;
        QTest::newRow("an apostrophe as itself") << "fire's" << none;
    }

    void topicRefusals() {
        QFETCH(QString, topic);
        QFETCH(QString, message);
        test::WizardFixture f(fireBook());
        auto* w = f.open();
        f.searchFor(topic);
        QCOMPARE(f.services.messages->shown.size(), size_t(1));
        QCOMPARE(f.services.messages->shown[0].icon, Icon::Information);
        QCOMPARE(f.services.messages->shown[0].title, QStringLiteral("The Velmoran"));
        QCOMPARE(f.services.messages->shown[0].text, message);
        QCOMPARE(f.counter(), QStringLiteral("4 of 5"));
        QVERIFY(!f.selection());
        QCOMPARE(QApplication::focusWidget(), w->txtConcept);
        // A search without hits puts the data source back on the whole table of 4 records.
        // Declining a short result, by contrast, keeps the hits, as shortResultQuestion checks.
        QVERIFY(w->datFeast->isTable());
        QCOMPARE(w->datFeast->recordCount(), 4);
    }

    // Sections are told by page, which is the ID plus 2. The rows added in the test are near
    // misses: "5*" must find page 9 but not the "5 times" of page 8, and "love's" page 7 but not
    // the "loves" of page 11.
    void topicsMatchAsTyped_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("spaces around removed") << "  fire " << QStringList{"Page: 3", "Page: 5", "Page: 6", "Page: 8"};
        QTest::newRow("without regard to case") << "FiRe" << QStringList{"Page: 3", "Page: 5", "Page: 6", "Page: 8"};
        QTest::newRow("apostrophe") << "love's" << QStringList{"Page: 7"};
        QTest::newRow("star") << "5*" << QStringList{"Page: 9"};
        QTest::newRow("brackets") << "[a]" << QStringList{"Page: 10"};
    }

    void topicsMatchAsTyped() {
        QFETCH(QString, topic);
        QFETCH(QStringList, lines);
        auto rows = fireBook();
        rows.push_back(test::section(5, 7, "V", "For love's sake."));
        rows.push_back(test::section(6, 8, "VI", "A fire, 5 times."));
        rows.push_back(test::section(7, 9, "VII", "Rated 5* by all."));
        rows.push_back(test::section(8, 10, "VIII", "See note [a]."));
        rows.push_back(test::section(9, 11, "IX", "loves a."));
        test::WizardFixture f(rows);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(topic);
        QVERIFY(f.services.messages->shown.empty());
        auto* s = f.selection();
        QVERIFY(s);
        QStringList pages;
        // An entry begins with its page, set off by four spaces; the part before the first such
        // gap is kept, for example "Page: 3".
        for (int k = 0; k < s->lstFeast->count(); ++k)
            pages << s->lstFeast->item(k)->text().section(QStringLiteral("    "), 0, 0);
        QCOMPARE(pages, lines);
    }

    // With 3 hits in the book, the question may come only when more were requested: 4 raises it, 3
    // and 2 do not.
    void shortResultQuestion_data() {
        QTest::addColumn<int>("requested");
        QTest::addColumn<bool>("asked");
        QTest::newRow("as many as asked for") << 3 << false;
        QTest::newRow("one fewer") << 4 << true;
        QTest::newRow("more than asked for") << 2 << false;
    }

    void shortResultQuestion() {
        QFETCH(int, requested);
        QFETCH(bool, asked);
        test::WizardFixture f(fireBook());
        f.open()->cmbNumber->setCurrentIndex(requested - 1);
        f.services.messages->answers.push_back(platform::Answer::No);
        f.searchFor(QStringLiteral("fire"));
        if (!asked) {
            QVERIFY(f.services.messages->shown.empty());
            QVERIFY(f.selection());
            return;
        }
        QCOMPARE(f.services.messages->shown.size(), size_t(1));
        const auto& question = f.services.messages->shown[0];
        QCOMPARE(question.icon, Icon::Question);
        QCOMPARE(question.buttons, platform::Buttons::YesNo);
        QCOMPARE(question.text,
                 QStringLiteral("Only 3 Writtings were found, while you requested  4\r\n\r\nContinue on?"));
        // No: the wizard stays at step 4 with the short result.
        QVERIFY(!f.selection());
        QCOMPARE(f.counter(), QStringLiteral("4 of 5"));
        QCOMPARE(f.wizard()->datFeast->recordCount(), 3);
        // Yes goes on.
        f.next();
        // Next searches and asks a second time. The one queued No is used up, and with no answer
        // waiting the question lets the wizard go on.
        QCOMPARE(f.services.messages->shown.size(), size_t(2));
        QVERIFY(f.selection());
    }

    // Enter in the topic box presses ">> &Next", the default button of the panel in sight.
    void theQuestionForTheDefaultFive() {
        test::WizardFixture f(fireBook());
        auto* w = f.open();
        for (int step = 1; step < 4; ++step)
            f.next();
        QTest::keyClicks(w->txtConcept, QStringLiteral("fire"));
        f.key(Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(f.services.messages->shown.at(0).text,
                 QStringLiteral("Only 3 Writtings were found, while you requested  5\r\n\r\nContinue on?"));
        QVERIFY(f.selection());
    }
};

VELMO_TEST(FeastWizardTest)
#include "tst_wizard.moc"
