#include "output/Print.h"
#include "support/PrintedPages.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QPageLayout>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::printed;

namespace {

// The recording printer's PDF pages keep Qt's default margins of 10 points; a frame is 11250 x 8100
// twips, 562.5 x 405 points.
constexpr double kMargin = 10;
constexpr double kFrameWidth = 562.5;
constexpr double kFrameHeight = 405;

QString numbered(const QString& pattern, int count, const QString& separator) {
    QStringList parts;
    for (int i = 1; i <= count; ++i)
        parts << pattern.arg(i);
    return parts.join(separator);
}

QString numberedLines(int count) {
    return numbered(QStringLiteral("Line %1 of a page far longer than one sheet."), count, QStringLiteral("\r\n"));
}

} // namespace

// Printing texts as text on sheets of the print window's frame, read back from the PDF printed.
class PrintTextTest final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_services = test::installRecordingServices();
        m_services.printer->setUp.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
    }

    void theCitationFollowsThePageTextAfterOneEmptyLine_data() {
        QTest::addColumn<QString>("pageText");
        QTest::addColumn<QString>("printed");
        QTest::newRow("a page of sections") << "Alpha.\r\n\r\nBeta.\r\n\r\n"
                                            << "Alpha.\r\n\r\nBeta.\r\n\r\nThe Velmoran p.45";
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

    void nothingIsLostOverFurtherSheets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("continued");
        QTest::newRow("lines past the frame") << numberedLines(200) << true;
        QTest::newRow("one long paragraph") << numbered(QStringLiteral("Word%1"), 2000, QStringLiteral(" ")) << true;
        QTest::newRow("a word longer than a line") << QString(400, u'x') + QStringLiteral(" end") << false;
    }
    void nothingIsLostOverFurtherSheets() {
        QFETCH(QString, text);
        QFETCH(bool, continued);
        QVERIFY(output::PrintText(text));
        QCOMPARE(m_services.printer->jobs.size(), size_t(1));
        const QString pdf = m_services.printer->jobs[0].pdfPath;
        QCOMPARE(pdfPages(pdf) > 1, continued);
        QCOMPARE(ink(sheetTexts(pdf).join(QString())), ink(text));
        // Every line lies inside the frame, at the top left corner inside the margins.
        for (const PrintedLine& line : printedLines(pdf)) {
            QVERIFY2(line.box.left() >= kMargin - 0.5 && line.box.right() <= kMargin + kFrameWidth + 0.5,
                     qPrintable(line.text));
            QVERIFY2(line.box.top() >= kMargin - 0.5 && line.box.bottom() <= kMargin + kFrameHeight + 0.5,
                     qPrintable(line.text));
        }
    }

    void eachTextBeginsOnASheetOfItsOwn() {
        const QStringList texts{QStringLiteral("First writing.\r\n\r\nThe Velmoran p.40"), numberedLines(40),
                                QStringLiteral("Third writing.")};
        QVERIFY(output::PrintText(texts));
        QCOMPARE(m_services.printer->jobs.size(), size_t(1));
        const QStringList sheets = sheetTexts(m_services.printer->jobs[0].pdfPath);
        QCOMPARE(sheets.size(), 4);
        QCOMPARE(ink(sheets[0]), ink(texts[0]));
        QCOMPARE(ink(sheets[1] + sheets[2]), ink(texts[1]));
        QVERIFY(sheets[1].startsWith(QStringLiteral("Line 1 of")));
        QCOMPARE(ink(sheets[3]), ink(texts[2]));
    }

    // The face and size of the print window's box: Arial bold 11.25 pt, drawn as text.
    void printsInTheFaceOfThePrintWindow() {
        QVERIFY(output::PrintText(numberedLines(5)));
        const QString pdf = m_services.printer->jobs[0].pdfPath;
        const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("Bold")), qPrintable(fonts));
        const QList<PrintedLine> lines = printedLines(pdf);
        QCOMPARE(lines.size(), 5);
        QVERIFY(qAbs(lines[0].box.left() - kMargin) < 1);
        for (int i = 1; i < lines.size(); ++i) {
            const double pitch = lines[i].box.top() - lines[i - 1].box.top();
            QVERIFY2(pitch > 12.4 && pitch < 13.2, qPrintable(QString::number(pitch)));
        }
    }

    // A page too small for the frame gets it scaled down whole: the same lines, only smaller.
    void aSmallPageKeepsTheLineBreaks() {
        const QString text = QStringLiteral("Every word of this paragraph is printed on the small page as on the "
                                            "large one, and each line breaks after the same word. ")
                                 .repeated(6);
        QVERIFY(output::PrintText(text));
        m_services.printer->setUp.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
        QVERIFY(output::PrintText(text));
        QCOMPARE(m_services.printer->jobs.size(), size_t(2));
        const QList<PrintedLine> large = printedLines(m_services.printer->jobs[0].pdfPath);
        const QList<PrintedLine> small = printedLines(m_services.printer->jobs[1].pdfPath);
        QVERIFY(large.size() > 3);
        QCOMPARE(small.size(), large.size());
        const double a6Width = QPageSize(QPageSize::A6).size(QPageSize::Point).width();
        for (int i = 0; i < small.size(); ++i) {
            QCOMPARE(small[i].text, large[i].text);
            QVERIFY(small[i].box.right() <= a6Width - kMargin + 0.5);
        }
    }

    // Copies that a PDF file cannot make itself are printed into it, collated or not.
    void copiesAreOnTheSheets_data() {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QStringList>("sheets");
        QTest::newRow("one copy") << 1 << true << QStringList{"One.", "Two."};
        QTest::newRow("collated") << 2 << true << QStringList{"One.", "Two.", "One.", "Two."};
        QTest::newRow("uncollated") << 2 << false << QStringList{"One.", "One.", "Two.", "Two."};
    }
    void copiesAreOnTheSheets() {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QStringList, sheets);
        m_services.printer->setUp.setCopyCount(copies);
        m_services.printer->setUp.setCollateCopies(collate);
        QVERIFY(output::PrintText(QStringList{QStringLiteral("One."), QStringLiteral("Two.")}));
        QCOMPARE(m_services.printer->jobs.at(0).copies, copies);
        QStringList printed;
        for (const QString& sheet : sheetTexts(m_services.printer->jobs[0].pdfPath))
            printed << sheet.trimmed();
        QCOMPARE(printed, sheets);
    }

    void aRefusedJobIsReported() {
        m_services.printer->pdfFolder = QStringLiteral("/nonexistent-folder/for/prints");
        QVERIFY(!output::PrintText(QStringLiteral("text")));
        QVERIFY(m_services.printer->jobs.empty());
        QVERIFY(m_services.messages->shown.empty());
    }

private:
    test::RecordingServices m_services;
};

VELMO_TEST(PrintTextTest)
#include "tst_print.moc"
