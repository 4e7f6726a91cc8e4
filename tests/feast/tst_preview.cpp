// SPDX-License-Identifier: GPL-3.0-or-later
#include "WizardFixture.h"
#include "output/PrintPreview.h"
#include "support/PrintPreview.h"
#include "support/PrintedPages.h"
#include "support/TestRegistry.h"

#include <QAction>

using namespace velmo;

// The wizard's "Print Pre&view…": the writings on the sheets "&Print" prints.
class FeastPreviewTest final : public QObject {
    Q_OBJECT

private slots:
    // Ties three outputs together: the sheets in the preview, the job printed from within the
    // preview and the job from the Print button must hold the same text.
    void showsTheWritingsAsTheyPrint() {
        test::WizardFixture f({test::section(1, 40, "XII", "The stone of the hearth."),
                               test::section(2, 41, "XIII", "Nothing."),
                               test::section(3, 43, "XV", "Stone upon stone.")});
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({1, 0});
        QCOMPARE(f.wizard()->cmdPreview->text(), QStringLiteral("Print Pre&view…"));
        // Makes the recorded preview behave as if printing had been chosen in it, so job 0 comes
        // from the preview, before Print is used.
        f.services.dialogs->previewPrints.push_back(true);
        f.press(f.wizard()->cmdPreview);
        QCOMPARE(f.services.dialogs->previews.size(), std::size_t(1));
        QCOMPARE(f.services.printer->jobs.size(), std::size_t(1));
        const QStringList shown = test::printed::sheetTexts(f.services.dialogs->previews[0]);
        QCOMPARE(shown.size(), 2); // a sheet each
        // Index 0 of FeastText is the placeholder, so sheet 0 matches entry 1. The rows were
        // ticked as 1, 0 but appear in list order.
        QCOMPARE(test::printed::ink(shown[0]), test::printed::ink(f.main->state().FeastText[1] + "1 of 2"));
        QCOMPARE(test::printed::ink(shown[1]), test::printed::ink(f.main->state().FeastText[2] + "2 of 2"));
        QCOMPARE(test::printed::sheetTexts(f.services.printer->jobs[0].pdfPath), shown);

        f.services.dialogs->printAnswers.push_back(1);
        f.print();
        QCOMPARE(test::printed::sheetTexts(f.services.printer->jobs[1].pdfPath), shown);
        QVERIFY(f.wizard()); // the wizard stays at its Output panel
        QCOMPARE(f.panelInSight(), 4);
    }

    // The real preview opens at the size the page's own preview has, most of the reader's window, not
    // at a part of the small wizard.
    void opensAtTheSizeOfThePagesPreview() {
        test::WizardFixture f({test::section(1, 40, "XII", "The stone of the hearth.")});
        // The size expected at the end follows from this one: 85 percent of 1000 by 760 is 850 by
        // 646.
        f.main->widget()->resize(1000, 760);
        QVERIFY(QTest::qWaitForWindowExposed(f.main->widget()));
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        f.tickAndOk({0});
        // Just the dialogs are swapped for the Qt ones, so that a real preview window opens to be
        // measured. The swap waits until the steps through the selection window are done.
        platform::services().dialogs = std::move(platform::makeQtServices()->dialogs);
        const QSize fromTheWizard = test::previewSizeOf([&f] { f.press(f.wizard()->cmdPreview); });
        const QSize ofThePage = test::previewSizeOf([&f] { output::previewPage(*f.main); });
        QCOMPARE(fromTheWizard, ofThePage);
        QCOMPARE(ofThePage, QSize(850, 646));
    }

    void saysSoWhenNoWritingWasChosen() {
        test::WizardFixture f({test::section(1, 40, "XII", "The stone of the hearth.")});
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("stone"));
        QTest::mouseClick(f.selection()->cmdFeastSelect[0], Qt::LeftButton); // Cancel
        f.press(f.wizard()->cmdPreview);
        // An empty choice is caught before a preview opens, so the reader gets a message instead
        // of blank sheets.
        QVERIFY(f.services.dialogs->previews.empty());
        QCOMPARE(f.services.messages->shown.back().text,
                 QStringLiteral("No writings were chosen, so there is nothing to print."));
    }
};

VELMO_TEST(FeastPreviewTest)
#include "tst_preview.moc"
