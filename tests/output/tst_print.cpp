// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/Print.h"
#include "output/PrintPreview.h"
#include "settings/Settings.h"
#include "support/PrintedPages.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::printed;

namespace {

// The pages are set up with margins of 10 points.
constexpr double kMargin = 10;
// Arial bold 11.25 pt with its leading, in points.
constexpr double kPitch = 12.9;

// The size is in points, the unit in which the tests compare the boxes read back from the PDF, and
// is that of the upright sheet.
QSizeF pointSize(QPageSize::PageSizeId id) {
    return QPageSize(id).size(QPageSize::Point);
}

// Counts from 1 and puts the separator between the parts only, so "Word%1" with a count of 3 and a
// blank gives "Word1 Word2 Word3" without a blank at the end.
QString numbered(const QString& pattern, int count, const QString& separator) {
    QStringList parts;
    for (int i = 1; i <= count; ++i)
        parts << pattern.arg(i);
    return parts.join(separator);
}

// Each line is short enough for the width of an A4 sheet, so the count is also the number of
// printed lines: 200 of them need about 2580 points, while the sheet offers about 822 between its
// margins.
QString numberedLines(int count) {
    return numbered(QStringLiteral("Line %1 of a page far longer than one sheet."), count, QStringLiteral("\r\n"));
}

} // namespace

// Printing texts as text over the printable area of the sheets, read back from the PDF printed.
class PrintTextTest final : public QObject {
    Q_OBJECT

    // The settings the face of the sheets is taken from.
    settings::SettingsRecordType m_settings;

private slots:
    // Services, settings and paper are all set back here, because the test object is shared by the
    // tests. A font or page range chosen by one would otherwise reach the next.
    void init() {
        m_services = test::installRecordingServices();
        m_settings = {};
        // Margins are given in points, the default unit of QPageLayout, and must agree with
        // kMargin, against which the printed lines are measured.
        m_services.printer->setUp.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
    }

    void theCitationFollowsThePageTextAfterOneEmptyLine_data() {
        QTest::addColumn<QString>("pageText");
        QTest::addColumn<QString>("printed");
        QTest::newRow("a page of sections") << "Alpha.\r\n\r\nBeta.\r\n\r\n"
                                            << "Alpha.\r\n\r\nBeta.\r\n\r\nThe Velmoran p.45";
        // The four line ends are brought down to two, while the row below has none and gains two.
        // Either way one empty line stands before the citation.
        QTest::newRow("a body ending in line ends") << "Alpha.\r\n\r\n\r\n\r\n"
                                                    << "Alpha.\r\n\r\nThe Velmoran p.45";
        QTest::newRow("no line end") << "Alpha."
                                     << "Alpha.\r\n\r\nThe Velmoran p.45";
    }
    void theCitationFollowsThePageTextAfterOneEmptyLine() {
        QFETCH(QString, pageText);
        QFETCH(QString, printed);
        QCOMPARE(output::printedPageText(pageText, QStringLiteral("45")), printed);
    }

    // The column "continued" tells whether the text must run past the first sheet. The rows break
    // at line ends, between words, and inside a word of 400 letters, which has to be split over
    // several lines but still fits on one sheet.
    void nothingIsLostOverFurtherSheets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("continued");
        QTest::newRow("lines past the frame") << numberedLines(200) << true;
        QTest::newRow("one long paragraph") << numbered(QStringLiteral("Word%1"), 2000, QStringLiteral(" ")) << true;
        QTest::newRow("a word longer than a line") << QString(400, u'x') + QStringLiteral(" end") << false;
    }
    // The sheets are read back from the PDF and joined without their numbers, so a line dropped or
    // printed twice where one sheet goes over into the next would make the texts differ.
    void nothingIsLostOverFurtherSheets() {
        QFETCH(QString, text);
        QFETCH(bool, continued);
        QVERIFY(output::PrintText(output::printFont(m_settings), text));
        // However many sheets the text takes, it is a single job.
        QCOMPARE(m_services.printer->jobs.size(), size_t(1));
        const QString pdf = m_services.printer->jobs[0].pdfPath;
        QCOMPARE(pdfPages(pdf) > 1, continued);
        QCOMPARE(ink(sheetTextsWithoutNumbers(pdf).join(QString())), ink(text));
        // Every line lies on the page inside the margins.
        const QSizeF a4 = pointSize(QPageSize::A4);
        // Half a point is allowed for rounding: on A4, 595 points wide, a line may reach from 9.5
        // to 585.5. Text running over the edge could still be read back from the PDF, so the
        // comparison above would not notice it.
        for (const PrintedLine& line : printedLines(pdf)) {
            QVERIFY2(line.box.left() >= kMargin - 0.5 && line.box.right() <= a4.width() - kMargin + 0.5,
                     qPrintable(line.text));
            QVERIFY2(line.box.top() >= kMargin - 0.5 && line.box.bottom() <= a4.height() - kMargin + 0.5,
                     qPrintable(line.text));
        }
    }

    void eachTextBeginsOnASheetOfItsOwn() {
        // The second text is 40 lines long, about 516 points, and fits on one A4 sheet. Three
        // texts therefore make exactly three sheets.
        const QStringList texts{QStringLiteral("First writing.\r\n\r\nThe Velmoran p.40"), numberedLines(40),
                                QStringLiteral("Third writing.")};
        QVERIFY(output::PrintText(output::printFont(m_settings), texts));
        QCOMPARE(m_services.printer->jobs.size(), size_t(1));
        const QStringList sheets = sheetTexts(m_services.printer->jobs[0].pdfPath);
        QCOMPARE(sheets.size(), 3);
        // The number is read after the text of its sheet and counts through the whole job, not
        // anew for each text. Both sides go through ink(), so the spacing of "1 of 3" plays no
        // part.
        QCOMPARE(ink(sheets[0]), ink(texts[0] + "1of3"));
        QCOMPARE(ink(sheets[1]), ink(texts[1] + "2of3"));
        // The order of the lines is checked as well: the second text starts at the top of its
        // sheet with its own first line.
        QVERIFY(sheets[1].startsWith(QStringLiteral("Line 1 of")));
        QCOMPARE(ink(sheets[2]), ink(texts[2] + "3of3"));
    }

    // The face and size of the print window's box: Arial bold 11.25 pt, drawn as text.
    void printsInTheFaceOfThePrintWindow() {
        QVERIFY(output::PrintText(output::printFont(m_settings), numberedLines(5)));
        const QString pdf = m_services.printer->jobs[0].pdfPath;
        // pdffonts lists the fonts a PDF uses. Pages drawn as pictures would list none, so this
        // shows real text as well as the bold face.
        const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("Bold")), qPrintable(fonts));
        const QList<PrintedLine> lines = printedLines(pdf);
        // Five lines and no sixth: a job of one sheet gets no sheet number, which would be read as
        // a line too.
        QCOMPARE(lines.size(), 5);
        QVERIFY(qAbs(lines[0].box.left() - kMargin) < 1);
        for (int i = 1; i < lines.size(); ++i) {
            const double pitch = lines[i].box.top() - lines[i - 1].box.top();
            // The allowance tells neighbouring sizes apart. The pitch is about 1.15 times the font
            // size, so half a point more in size would shift it by some 0.57 points.
            QVERIFY2(qAbs(pitch - kPitch) < 0.4, qPrintable(QString::number(pitch)));
        }
    }

    // The reader's display font, at its own size, when Options says so.
    void printsInTheDisplayFontWhenChosen() {
        // The settings are filled in before printFont() is called, which takes the face and size
        // from them.
        m_settings.FontName = QStringLiteral("DejaVu Serif");
        m_settings.FontSize = 20;
        m_settings.PrintInDisplayFont = true;
        QVERIFY(output::PrintText(output::printFont(m_settings), numberedLines(3)));
        const QString pdf = m_services.printer->jobs[0].pdfPath;
        const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("DejaVuSerif")) && !fonts.contains(QStringLiteral("Bold")),
                 qPrintable(fonts));
        const QList<PrintedLine> lines = printedLines(pdf);
        QCOMPARE(lines.size(), 3);
        const double pitch = lines[1].box.top() - lines[0].box.top();
        // At 20 points the pitch must lie between 22 and 26. The face of the print window, with
        // its pitch of 12.9, would fall far below.
        QVERIFY2(pitch > 20 * 1.1 && pitch < 20 * 1.3, qPrintable(QString::number(pitch)));
    }

    // The text fills each sheet of the page chosen down to its foot, in the print face at its own size,
    // and every sheet but the last is full; each sheet's number stands at its foot.
    void fillsEverySheetDownToItsFoot_data() {
        // The smaller papers show that the layout follows the page chosen and that the text is
        // neither scaled to it nor cut off.
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::newRow("A4") << QPageSize::A4;
        QTest::newRow("A5") << QPageSize::A5;
        QTest::newRow("A6") << QPageSize::A6;
    }
    void fillsEverySheetDownToItsFoot() {
        QFETCH(QPageSize::PageSizeId, paper);
        // Replaces the A4 sheet set in init(). It has to happen before PrintText(), which lays the
        // text out on this page.
        m_services.printer->setUp.setPageLayout(
            QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF(kMargin, kMargin, kMargin, kMargin)));
        // Each paragraph wraps at least once, so 90 of them fill more than one sheet even on A4,
        // the largest paper here.
        const QString text = numbered(QStringLiteral("Paragraph %1 runs on over more than one line of the sheet, "
                                                     "so that its words are wrapped at the edge."),
                                      90, QStringLiteral("\r\n"));
        QVERIFY(output::PrintText(output::printFont(m_settings), text));
        const QString pdf = m_services.printer->jobs[0].pdfPath;
        const int sheets = pdfPages(pdf);
        QVERIFY(sheets > 1);
        QCOMPARE(ink(sheetTextsWithoutNumbers(pdf).join(QString())), ink(text));
        const QSizeF size = pointSize(paper);
        for (int sheet = 0; sheet < sheets; ++sheet) {
            QList<PrintedLine> lines;
            for (const PrintedLine& line : printedLines(pdf)) {
                // The sheets are counted from 0 here, while the printed numbers start at 1.
                if (line.sheet == sheet)
                    lines << line;
            }
            // Needed before the last line is taken off and the new last one is read below, as both
            // calls require a list that is not empty.
            QVERIFY(lines.size() > 3);
            // The lowest line of a sheet is its number. Taking it out leaves the text alone for
            // the checks that follow.
            const PrintedLine number = lines.takeLast();
            QCOMPARE(number.text, QStringLiteral("%1 of %2").arg(sheet + 1).arg(sheets));
            // On A4, 842 points high, the number must end between about 819 and the edge of the
            // sheet.
            QVERIFY2(number.box.bottom() > size.height() - kMargin - kPitch && number.box.bottom() <= size.height(),
                     qPrintable(QString::number(number.box.bottom())));
            // The number is centred on the sheet, within two points.
            QVERIFY(qAbs(number.box.center().x() - size.width() / 2) < 2);
            // The text goes on to within an empty line and a line of the number.
            if (sheet < sheets - 1)
                QVERIFY2(lines.last().box.bottom() > number.box.top() - 3 * kPitch,
                         qPrintable(QStringLiteral("%1 %2").arg(lines.last().box.bottom()).arg(number.box.top())));
            // Holds for the last sheet too: at least half a line, about 6.5 points, stays free
            // between the text and the number.
            QVERIFY(lines.last().box.bottom() < number.box.top() - kPitch / 2);
            for (int i = 0; i < lines.size(); ++i) {
                QVERIFY(lines[i].box.right() <= size.width() - kMargin + 0.5);
                // Just the wrapped lines within a paragraph are measured. The first line of a
                // paragraph is passed over, as the distance above it need not be the plain line
                // pitch, and the first line of a sheet has none above it.
                if (i > 0 && !lines[i].text.startsWith(QStringLiteral("Paragraph")))
                    QVERIFY2(qAbs(lines[i].box.top() - lines[i - 1].box.top() - kPitch) < 0.4,
                             qPrintable(lines[i].text));
            }
        }
    }

    // The number is there to keep several sheets in order, so the text of a single one must be
    // read back with nothing added.
    void oneSheetHasNoNumber() {
        QVERIFY(output::PrintText(output::printFont(m_settings), numberedLines(3)));
        const QStringList sheets = sheetTexts(m_services.printer->jobs[0].pdfPath);
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(ink(sheets[0]), ink(numberedLines(3)));
    }

    // The Print dialog's page range: only its sheets, numbered as in the whole job.
    void printsOnlyTheSheetsOfTheRange_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("2 to 2") << 2 << 2 << QStringList{"2 of 3"};
        // The second number stays "of 3" although two sheets are printed: the total is that of the
        // whole job, not of the range.
        QTest::newRow("2 to 3") << 2 << 3 << QStringList{"2 of 3", "3 of 3"};
        QTest::newRow("past the end") << 3 << 9 << QStringList{"3 of 3"};
        // No sheet at all is no job, rather than a blank sheet out of the printer.
        QTest::newRow("wholly past the end") << 4 << 9 << QStringList{};
    }
    void printsOnlyTheSheetsOfTheRange() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, numbers);
        const QStringList texts{QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")};
        // Sets on the job's printer what the Print dialog would leave there. The three short texts
        // give a sheet each, so the range picks whole texts.
        m_services.printer->setUp.setPrintRange(QPrinter::PageRange);
        m_services.printer->setUp.setFromTo(from, to);
        QVERIFY(output::PrintText(output::printFont(m_settings), texts));
        // With no sheet in the range PrintText() still succeeds and the job is recorded, but no
        // PDF file is made. Treating this as a failure would report an error where nothing went
        // wrong.
        QCOMPARE(QFileInfo::exists(m_services.printer->jobs[0].pdfPath), !numbers.isEmpty());
        QStringList printed;
        for (const QString& sheet : sheetTexts(m_services.printer->jobs[0].pdfPath))
            printed << sheet.simplified();
        QStringList expected;
        // The first digit of the number leads back to the text: "2 of 3" gives index 1 and so
        // "Two. 2 of 3". This works while the sheet numbers have one digit.
        for (const QString& number : numbers)
            expected << texts[number.left(1).toInt() - 1] + u' ' + number;
        QCOMPARE(printed, expected);
    }

    // Copies that a PDF file cannot make itself are printed into it, collated or not.
    void copiesAreOnTheSheets_data() {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QStringList>("sheets");
        // A copy keeps the numbers of its sheets: two copies of two sheets are "1 of 2" and "2 of
        // 2" twice over, not four sheets numbered through.
        const QString one = QStringLiteral("One. 1 of 2");
        const QString two = QStringLiteral("Two. 2 of 2");
        QTest::newRow("one copy") << 1 << true << QStringList{one, two};
        // Collated copies follow one another as whole sets. In the row below, all copies of a
        // sheet come before the next sheet.
        QTest::newRow("collated") << 2 << true << QStringList{one, two, one, two};
        QTest::newRow("uncollated") << 2 << false << QStringList{one, one, two, two};
    }
    void copiesAreOnTheSheets() {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QStringList, sheets);
        m_services.printer->setUp.setCopyCount(copies);
        m_services.printer->setUp.setCollateCopies(collate);
        QVERIFY(output::PrintText(output::printFont(m_settings),
                                  QStringList{QStringLiteral("One."), QStringLiteral("Two.")}));
        // The job still carries the count asked for, while the sheets themselves are already
        // repeated in the file.
        QCOMPARE(m_services.printer->jobs.at(0).copies, copies);
        QStringList printed;
        for (const QString& sheet : sheetTexts(m_services.printer->jobs[0].pdfPath))
            printed << sheet.simplified();
        QCOMPARE(printed, sheets);
    }

    // Through the real Print dialog: "Pages from 2 to 2" printed to a PDF file holds that sheet alone, and
    // "Current page" and "Selection", which a page of the book has not, cannot be chosen.
    void theRealDialogsPageRangeReachesTheJob() {
        // Takes the place of the recorders from init(), so m_services sees nothing of this test.
        // The next init() installs recorders again.
        platform::install(platform::makeQtServices());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
        // Starts as true so that the check below fails if the timer's function returns early,
        // before it has looked at the two choices.
        bool offered = true; // "Current Page" or "Selection"
        // The timer must be set before print() is called. That call does not return until the
        // dialog closes, and the function runs from the dialog's own event loop.
        QTimer::singleShot(0, qApp, [&] {
            // The dialog may not be the active window at once, so the check is repeated until it
            // is or the time runs out.
            QTRY_VERIFY(QApplication::activeModalWidget());
            auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // The parts of Qt's own dialog are found by their object names and the PDF printer by
            // its English label, so the test needs the dialog untranslated.
            auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
            printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
            d->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
            offered = false;
            for (const char* name : {"printCurrentPage", "printSelection"}) {
                const auto* choice = d->findChild<QRadioButton*>(QLatin1String(name));
                QVERIFY(choice);
                // Hidden or disabled is enough for a choice to count as not offered. One choice
                // that can be made turns the result to true for good.
                offered = offered || (!choice->isHidden() && choice->isEnabled());
            }
            // Without this choice the dialog would stay on all pages, and the two numbers set
            // below would not count.
            d->findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
            d->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(2);
            d->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(2);
            // Closes the dialog as accepted, which lets the waiting print() call return true.
            d->accept();
        });
        QVERIFY(platform::services().dialogs->print(nullptr));
        QVERIFY(!offered);
        // No range is passed along: the one chosen in the dialog has to be kept by the installed
        // services until this job.
        QVERIFY(output::PrintText(output::printFont(m_settings),
                                  {QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")}));
        QStringList printed;
        for (const QString& sheet : sheetTexts(pdf))
            printed << sheet.simplified();
        QCOMPARE(printed, QStringList{QStringLiteral("Two. 2 of 3")});

        // The preview after it still shows every sheet.
        int shown = 0;
        // As with the Print dialog, the preview blocks its caller, so the function that reads and
        // closes it must be queued first.
        QTimer::singleShot(0, qApp, [&] {
            QTRY_VERIFY(qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget()));
            auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            // The range of 2 to 2 was chosen for the print job just done. Had it carried over, the
            // preview would count one page instead of three. If this line is never reached, the
            // count stays 0 and the check fails.
            shown = d->findChild<QPrintPreviewWidget*>()->pageCount();
            d->reject();
        });
        output::previewTexts(nullptr, output::printFont(m_settings),
                             {QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")});
        QCOMPARE(shown, 3);
    }

    void aRefusedJobIsReported() {
        // The folder does not exist, so the PDF cannot be created and the job cannot start.
        m_services.printer->pdfFolder = QStringLiteral("/nonexistent-folder/for/prints");
        QVERIFY(!output::PrintText(output::printFont(m_settings), QStringLiteral("text")));
        QVERIFY(m_services.printer->jobs.empty());
        // PrintText() tells of the failure through its result alone. It shows no message, so a
        // caller that ignores the result leaves the reader without word of it.
        QVERIFY(m_services.messages->shown.empty());
    }

private:
    // The handles to the recorders now installed, renewed in every init(). Tests set up the
    // printer through them before a job and read the finished jobs and messages afterwards.
    test::RecordingServices m_services;
};

VELMO_TEST(PrintTextTest)
#include "tst_print.moc"
