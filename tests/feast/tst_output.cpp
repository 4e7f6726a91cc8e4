// SPDX-License-Identifier: GPL-3.0-or-later
#include "WizardFixture.h"
#include "feast/FeastLayout.h"
#include "output/OutputActions.h"
#include "output/PrintPreview.h"
#include "output/SaveDialog.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/PrintedPages.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

using namespace velmo;
using platform::Icon;
using velmo::test::readFile;

namespace {

// Drives the wizard from search to output and checks what reaches the disk, the printer and the
// reader. A test builds a book in a WizardFixture, searches for "stone", ticks rows in the
// selection window and then presses Save or Print. Ok collects the ticked writings in FeastText of
// the main window's state, and both outputs read from there. The dialogs are recording ones, so
// answers must be queued before the button is pressed, and an unanswered dialog counts as
// cancelled. Saving closes the wizard; printing leaves it open.
const QString kAssembly = QStringLiteral("Assembly of Velmo");

const QByteArray kMarker = "---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------";

// Sections 1, 3 and 4 contain "stone" and section 2 does not, so list rows 0, 1 and 2 stand for
// pages 40, 42 and 43. The gap shows up a mix-up between row number and section number.
std::vector<data::Section> stoneBook() {
    return {test::section(1, 40, "XII", "The stone of the hearth."), test::section(2, 41, "XIII", "Nothing."),
            test::section(3, 42, "XIV", "A stone set in gold."), test::section(4, 43, "XV", "Stone upon stone.")};
}

QString doneMessage(const QString& path) {
    return QStringLiteral("Done. Now exit this program and go to your copy of Microsoft Word, or Lotus Word Pro, or "
                          "WordPerfect etc. and load the file: \r\n\r\n") +
           QDir::toNativeSeparators(path) + QStringLiteral(" to edit it.");
}

} // namespace

// Each test builds its own WizardFixture, so recorded messages and counts such as printRequests
// start afresh.
class FeastOutputTest final : public QObject {
    Q_OBJECT

private slots:
    void savesTwoWritingsByteForByte() {
        test::WizardFixture f(stoneBook(), kAssembly);
        auto* w = f.open();
        w->cmbNumber->setCurrentIndex(0);
        // Combo rows count from 0 and the feast tables from 1, so row 1 is feast 2, Glory.
        w->cmbFeastname->setCurrentIndex(1);
        f.searchFor(QStringLiteral("stone"));
        // Rows 2 and 0 are ticked in that order, yet the file below has page 40 before page 43:
        // list order decides, not the order of the clicks.
        f.tickAndOk({2, 0});
        const QString path = f.dir.filePath(QStringLiteral("feast.txt"));
        f.services.dialogs->saveAnswers.push_back(path);
        f.save();
        // The wizard may go away a little later, once events are processed, hence a check that
        // waits instead of a plain QVERIFY.
        QTRY_VERIFY(!f.wizard());

        QCOMPARE(f.services.dialogs->saveRequests.size(), size_t(1));
        const auto& request = f.services.dialogs->saveRequests[0];
        QCOMPARE(request.title, QStringLiteral("Save Feast Writings"));
        QCOMPARE(request.filter, QStringLiteral("Text File (*.txt)"));
        QCOMPARE(request.initialFolder, QDir::homePath());

        const QByteArray head = "Assembly of Velmo  -  The Feast of Glory (April 9)\r\n\r\n";
        QCOMPARE(readFile(path), head + "XII  The stone of the hearth.\r\n\r\nThe Velmoran p.40\r\n\r\n" + kMarker +
                                     "\r\n\r\n" + head + "XV  Stone upon stone.\r\n\r\nThe Velmoran p.43\r\n\r\n" +
                                     kMarker + "\r\n\r\n");
        QCOMPARE(f.services.messages->shown.size(), size_t(1));
        QCOMPARE(f.services.messages->shown[0].icon, Icon::Information);
        QCOMPARE(f.services.messages->shown[0].text, doneMessage(path));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
        // Hidden files are listed too, so a work file left behind under another name would also be
        // caught.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"feast.txt"});
    }

    void afterCancelInTheSelectionWindowTheFileIsEmpty() {
        test::WizardFixture f(stoneBook(), kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        // An old writing is planted at index 1, behind the placeholder at index 0, so that the
        // test can tell an emptied list from one that was not filled at all.
        f.main->state().FeastText = QStringList{QString(), QStringLiteral("gathered before")};
        f.searchFor(QStringLiteral("stone"));
        // The wizard is already on its last panel while the selection window is open, so Print and
        // Save can be reached straight after Cancel.
        QCOMPARE(f.counter(), QStringLiteral("5 of 5"));
        QTest::mouseClick(f.selection()->cmdFeastSelect[0], Qt::LeftButton);
        QTRY_VERIFY(!f.selection());
        // Print then prints nothing, though the dialog is answered.
        f.services.dialogs->printAnswers.push_back(1);
        f.print();
        QCOMPARE(f.services.dialogs->printRequests, 1);
        QVERIFY(f.services.printer->jobs.empty());
        const QString path = f.dir.filePath(QStringLiteral("empty.txt"));
        f.services.dialogs->saveAnswers.push_back(path);
        f.save();
        QTRY_VERIFY(!f.wizard());
        // Saving with nothing collected still creates the file, with a length of 0, and reports it
        // as done.
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(readFile(path), QByteArray());
        QCOMPARE(f.services.messages->shown.back().text, doneMessage(path));
        QVERIFY(f.services.messages->shown.back().text.startsWith(QStringLiteral("Done. Now exit this program")));
    }

    void theOverwriteQuestion_data() {
        QTest::addColumn<platform::Answer>("answer");
        QTest::newRow("No leaves the old file") << platform::Answer::No;
        QTest::newRow("Yes replaces the whole file") << platform::Answer::Yes;
    }

    void theOverwriteQuestion() {
        QFETCH(platform::Answer, answer);
        test::WizardFixture f(stoneBook(), kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({0});
        const QString path = f.dir.filePath(QStringLiteral("old.txt"));
        // Much longer than one writing, so a replacement that did not cut the file short would
        // leave a tail of x and fail the comparison.
        const QByteArray old(5000, 'x');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        f.services.dialogs->saveAnswers.push_back(path);
        f.services.messages->answers.push_back(answer);
        f.wizard()->cmdOutput[1]->click();
        QTRY_VERIFY(!f.wizard());
        const auto& question = f.services.messages->shown.at(0);
        QCOMPARE(question.icon, Icon::Question);
        QCOMPARE(question.buttons, platform::Buttons::YesNo);
        QCOMPARE(question.text, QStringLiteral("File Exists. Overwrite it?"));
        // Declining gives no second message; after Yes the second one reports the outcome of the
        // save. The wizard closes in both cases.
        if (answer == platform::Answer::No) {
            QCOMPARE(f.services.messages->shown.size(), size_t(1));
            QCOMPARE(readFile(path), old);
        } else {
            // FeastText belongs to the main window's state and so can still be read after the
            // wizard has gone.
            QCOMPARE(readFile(path), feast::feastFileText(f.main->state().FeastText).toUtf8());
            QCOMPARE(f.services.messages->shown.size(), size_t(2));
        }
    }

    void aCancelledSaveDialogWritesNothingAndCloses() {
        test::WizardFixture f(stoneBook(), kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({0});
        f.save(); // no answer scripted: the dialog is cancelled
        QTRY_VERIFY(!f.wizard());
        QCOMPARE(f.services.dialogs->saveRequests.size(), size_t(1));
        QVERIFY(f.services.messages->shown.empty());
        QVERIFY(QDir(f.dir.path()).isEmpty());
    }

    void aFileThatCannotBeWrittenIsReported() {
        test::WizardFixture f(stoneBook(), kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({0});
        // The parent folder does not exist, which makes opening the file fail whatever the user's
        // permissions. Saving is not expected to create the folder.
        const QString path = f.dir.filePath(QStringLiteral("no such folder/feast.txt"));
        f.services.dialogs->saveAnswers.push_back(path);
        f.save();
        QTRY_VERIFY(!f.wizard());
        QCOMPARE(f.services.messages->shown.size(), size_t(1));
        const auto& shown = f.services.messages->shown[0];
        QCOMPARE(shown.icon, Icon::Exclamation);
        // The first line is fixed, while the reason after it can differ between systems, so the
        // test checks just that there is one.
        const QString start =
            QStringLiteral("The feast writings could not be saved to %1.\n").arg(QDir::toNativeSeparators(path));
        QVERIFY2(shown.text.startsWith(start), qPrintable(shown.text));
        QVERIFY(shown.text.size() > start.size()); // and why
        QVERIFY(!QFileInfo::exists(path));
    }

    void aFailedWriteLeavesTheOldFileWhole() {
        test::WizardFixture f(stoneBook(), kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({0});
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("locked")));
        const QString path = f.dir.filePath(QStringLiteral("locked/feast.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        const QString locked = f.dir.filePath(QStringLiteral("locked"));
        // Without write permission on the folder no new file can be made in it, though feast.txt
        // itself stays writable. The save is expected to fail here instead of writing into the old
        // file directly.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // QSKIP and a failing QCOMPARE return early, so a guard restores the permission. It is
        // declared after f and therefore runs first, which makes the folder writable again by the
        // time f is destroyed.
        const auto unlock = qScopeGuard([&] {
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // A superuser can write despite the permission bits. The probe finds that out, since the
        // failure tested here would then not occur.
        if (QFile probe(locked + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly))
            QSKIP("a read-only folder does not stop this user (the superuser?)");
        f.services.dialogs->saveAnswers.push_back(path);
        f.save();
        QTRY_VERIFY(!f.wizard());
        QCOMPARE(readFile(path), QByteArray("old"));
        QCOMPARE(f.services.messages->shown.back().icon, Icon::Exclamation);
    }

    void aFullDiskLeavesTheOldFileByteForByteAndIsTold() {
        test::WizardFixture f(stoneBook(), kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({2, 1, 0});
        const QString path = f.dir.filePath(QStringLiteral("feast.txt"));
        // 23 bytes repeated 50 times make 1150, so a file cut short or partly overwritten would
        // differ from the original.
        const QByteArray old = QByteArray("Last year's writings.\r\n").repeated(50);
        QVERIFY(test::writeFile(path, old));
        f.services.dialogs->saveAnswers.push_back(path);
        f.services.messages->answers.push_back(platform::Answer::Yes); // "File Exists. Overwrite it?"
        {
            // Less room than the writings need.
            test::FileSizeLimit limit(feast::feastFileText(f.main->state().FeastText).toUtf8().size() - 1);
            // Checked first, since without a working limit the save would succeed. The limit
            // object lives until the end of the block, so the write has to take place inside
            // f.save().
            QVERIFY(limit.set());
            f.save();
        }
        QTRY_VERIFY(!f.wizard());
        QCOMPARE(readFile(path), old);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("feast.txt")});
        QCOMPARE(f.services.messages->shown.size(), size_t(2));
        QCOMPARE(f.services.messages->shown[1].icon, Icon::Exclamation);
        // A write past the size limit fails with EFBIG, and the message passes on the system's own
        // wording for it.
        QCOMPARE(f.services.messages->shown[1].text,
                 QStringLiteral("The feast writings could not be saved to %1.\n%2")
                     .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(EFBIG))));
    }

    // One job, so that a file printed to holds every writing; each writing on a sheet of its own, in list order.
    void printsTheWritingsAsOneJobASheetEach() {
        test::WizardFixture f(stoneBook(), kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({2, 1, 0});
        QCOMPARE(f.main->state().FeastText.size(), 4);
        // The scripted answer to the print dialog is the number of copies.
        f.services.dialogs->printAnswers.push_back(2);
        f.print();
        QCOMPARE(f.services.dialogs->printRequests, 1);
        QCOMPARE(f.services.printer->jobs.size(), size_t(1));
        QCOMPARE(f.services.printer->jobs[0].copies, 2);
        QVERIFY(f.wizard()); // Print leaves the wizard open
        // Panels count from 0 here, so 4 is the one the counter calls "5 of 5".
        QCOMPARE(f.panelInSight(), 4);

        // Ticked in the order XV, XIV, XII, they keep the list's order.
        const QStringList writings = f.main->state().FeastText.mid(1);
        QVERIFY(writings[0].contains(QStringLiteral("XII  The stone of the hearth.")));
        QVERIFY(writings[2].contains(QStringLiteral("XV  Stone upon stone.")));
        QStringList printed;
        for (const QString& sheet : test::printed::sheetTexts(f.services.printer->jobs[0].pdfPath))
            printed << test::printed::ink(sheet);
        // Two copies of three sheets make six entries: 1, 2, 3 and again 1, 2, 3. The "1 of 3"
        // after a writing counts within one copy, and the copies are laid out in the PDF itself.
        QStringList expected;
        for (int copy = 0; copy < 2; ++copy) {
            for (int i = 0; i < writings.size(); ++i)
                expected << test::printed::ink(writings[i] + QStringLiteral("%1 of 3").arg(i + 1));
        }
        QCOMPARE(printed, expected);
    }

    // The Save As dialog is shared with the page's export: it offers the folder chosen last, and the name
    // chosen last as a text file's, though that was a PDF file.
    void theSaveDialogOffersThePathChosenLast() {
        test::WizardFixture f(stoneBook(), kAssembly);
        const QString exported = f.dir.filePath(QStringLiteral("page3.pdf"));
        f.services.dialogs->saveAnswers.push_back(exported);
        // This export comes first to leave page3.pdf as the last path chosen. The feast dialog is
        // then the second request, at index 1.
        output::savePageAsPdf(*f.main);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({0});
        const QString path = f.dir.filePath(QStringLiteral("feast.txt"));
        f.services.dialogs->saveAnswers.push_back(path);
        f.save();
        QTRY_VERIFY(!f.wizard());
        QCOMPARE(f.services.dialogs->saveRequests.size(), size_t(2));
        QCOMPARE(f.services.dialogs->saveRequests[1].initialFolder, QDir(f.dir.path()).absolutePath());
        QCOMPARE(f.services.dialogs->saveRequests[1].suggestedName, QStringLiteral("page3.txt"));
        // The feast file in turn becomes the last path and replaces the exported page's.
        QCOMPARE(f.home.store.LastSavePath, QFileInfo(path).absoluteFilePath());
    }

    void aRefusedJobIsReported() {
        test::WizardFixture f(stoneBook(), kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({0, 1});
        // The recording printer writes its PDF into this folder; one that does not exist makes the
        // job fail.
        f.services.printer->pdfFolder = QStringLiteral("/nonexistent-folder/for/prints");
        f.services.dialogs->printAnswers.push_back(1);
        f.print();
        QVERIFY(f.services.printer->jobs.empty());
        QCOMPARE(f.services.messages->shown.size(), size_t(1));
        QCOMPARE(f.services.messages->shown[0].icon, Icon::Exclamation);
        QCOMPARE(f.services.messages->shown[0].text, QStringLiteral("The feast writings could not be printed."));
        QVERIFY(f.wizard());
    }

    void aCancelledPrintDialogPrintsNothing() {
        test::WizardFixture f(stoneBook(), kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({0, 1, 2});
        f.print(); // no answer scripted: the dialog is cancelled
        QCOMPARE(f.services.dialogs->printRequests, 1);
        QVERIFY(f.services.printer->jobs.empty());
        QVERIFY(f.services.messages->shown.empty());
        QVERIFY(f.wizard());
        QCOMPARE(f.panelInSight(), 4);
    }
};

VELMO_TEST(FeastOutputTest)
#include "tst_output.moc"
