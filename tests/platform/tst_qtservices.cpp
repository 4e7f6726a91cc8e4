// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Services.h"
#include "support/PrintedPages.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace velmo::platform;

namespace {

// Runs act on the dialog of that kind as soon as the service has it on screen;
// the service's own event loop is still running then.
// Of several dialogs of that kind on screen, the one that accepts is meant. It is
// looked for for a minute: a file dialog on a loaded machine can take seconds to
// come up, and one that came after the looking ended would wait for ever.
template <class Dialog, class Act>
void whenShown(Act act, std::function<bool(Dialog*)> accepts = nullptr, int triesLeft = 6000) {
    // The timer fires inside the event loop of the dialog under test, so whenShown has to be
    // called before the service call that blocks. A look that finds nothing sets a new timer for
    // the next one: 6000 further tries at 10 ms make the minute.
    QTimer::singleShot(10, qApp, [act, accepts, triesLeft] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible() && (!accepts || accepts(d))) {
                act(d);
                return;
            }
        }
        if (triesLeft > 0)
            whenShown<Dialog>(act, accepts, triesLeft - 1);
    });
}

} // namespace

// The Qt implementations of the services, driven through their real dialogs.
class QtServicesTest final : public QObject {
    Q_OBJECT

private:
    // The services under test, reached through this pointer while the recording ones are installed
    // beside them.
    std::unique_ptr<Services> m_qt;

private slots:
    // Each test function and each data row starts with a fresh set of Qt services, so a printer
    // set-up made in one does not carry over to the next.
    void init() {
        velmo::test::installRecordingServices();
        m_qt = makeQtServices();
    }

    void messageBoxesShowTitleIconTextAndButtons_data() {
        QTest::addColumn<Icon>("icon");
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<int>("qtIcon");
        QTest::addColumn<int>("standardButtons");
        QTest::addColumn<int>("press"); // 0 the first button, 1 the second, -1 Esc
        QTest::addColumn<Answer>("answer");
        QTest::newRow("notice") << Icon::Information << Buttons::Ok << int(QMessageBox::Information)
                                << int(QMessageBox::Ok) << 0 << Answer::Ok;
        // Esc on a box with a single Ok still answers Ok, since there is no other answer to give.
        QTest::newRow("refusal") << Icon::Exclamation << Buttons::Ok << int(QMessageBox::Warning)
                                 << int(QMessageBox::Ok) << -1 << Answer::Ok;
        QTest::newRow("fatal") << Icon::Critical << Buttons::Ok << int(QMessageBox::Critical) << int(QMessageBox::Ok)
                               << 0 << Answer::Ok;
        QTest::newRow("plain") << Icon::None << Buttons::Ok << int(QMessageBox::NoIcon) << int(QMessageBox::Ok) << 0
                               << Answer::Ok;
        QTest::newRow("question, yes") << Icon::Question << Buttons::YesNo << int(QMessageBox::Question)
                                       << int(QMessageBox::Yes | QMessageBox::No) << 0 << Answer::Yes;
        QTest::newRow("question, no") << Icon::Question << Buttons::YesNo << int(QMessageBox::Question)
                                      << int(QMessageBox::Yes | QMessageBox::No) << 1 << Answer::No;
        // Esc on a question counts as No, although Yes is the default button.
        QTest::newRow("question, Esc") << Icon::Question << Buttons::YesNo << int(QMessageBox::Question)
                                       << int(QMessageBox::Yes | QMessageBox::No) << -1 << Answer::No;
    }
    void messageBoxesShowTitleIconTextAndButtons() {
        QFETCH(Icon, icon);
        QFETCH(Buttons, buttons);
        QFETCH(int, qtIcon);
        QFETCH(int, standardButtons);
        QFETCH(int, press);
        QFETCH(Answer, answer);
        // The markup is there on purpose: shown as rich text it would turn bold and lose its tags,
        // while a message has to appear letter for letter.
        const QString text = QStringLiteral("Unable to find: <b>velmo.mdb</b>");
        // What the box showed is read while it is up and checked once it is gone,
        // so that a failed check never leaves a modal box open.
        struct Seen {
            QString title, text;
            Qt::TextFormat format = Qt::AutoText;
            int icon = -1, buttons = 0;
            bool yesIsDefault = false;
        };
        // Stays empty when no box came up, which the check after the call tells apart from a box
        // with wrong content.
        std::optional<Seen> seen;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            // The default button is tested for null first: a box without a default and without a
            // Yes would otherwise compare null with null and pass as having Yes for its default.
            seen = Seen{box->windowTitle(),
                        box->text(),
                        box->textFormat(),
                        int(box->icon()),
                        int(box->standardButtons()),
                        box->defaultButton() && box->defaultButton() == box->button(QMessageBox::Yes)};
            if (press < 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else if (box->buttons().size() == 1)
                box->buttons().front()->click();
            else
                box->button(press == 0 ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // Blocks until the lambda above has closed the box; what it saw is compared only
        // afterwards.
        QCOMPARE(m_qt->messages->show(nullptr, icon, buttons, QStringLiteral("The Velmoran"), text), answer);
        QVERIFY(seen);
        QCOMPARE(seen->title, QStringLiteral("The Velmoran"));
        QCOMPARE(seen->text, text);
        QCOMPARE(seen->format, Qt::PlainText);
        QCOMPARE(seen->icon, qtIcon);
        QCOMPARE(seen->buttons, standardButtons);
        // Yes is the default in a question, and a box with Ok alone has no Yes to be it.
        QCOMPARE(seen->yesIsDefault, buttons == Buttons::YesNo);
    }

    // A box of buttons of its own: the captions in their order, the first the default, and the index pressed;
    // Esc presses the last.
    void aBoxOfOwnButtonsAnswersWithTheOnePressed_data() {
        QTest::addColumn<int>("press");
        QTest::addColumn<std::optional<int>>("answer");
        QTest::newRow("the first") << 0 << std::optional<int>(0);
        QTest::newRow("the second") << 1 << std::optional<int>(1);
        // Esc gives index 2, the last of the three captions, just as if Close had been pressed.
        QTest::newRow("Esc") << -1 << std::optional<int>(2);
    }
    void aBoxOfOwnButtonsAnswersWithTheOnePressed() {
        QFETCH(int, press);
        QFETCH(std::optional<int>, answer);
        const QStringList captions{QStringLiteral("Copy the Sample and Open It"), QStringLiteral("Open a Book…"),
                                   QStringLiteral("Close")};
        QStringList seen;
        bool firstIsDefault = false;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            // The captions are read before a button is pressed, so their order is checked for Esc
            // as well.
            for (QAbstractButton* button : box->buttons())
                seen << button->text();
            firstIsDefault = box->defaultButton() && box->defaultButton()->text() == captions[0];
            if (press < 0) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            // The button is found by its caption and not by its place, so the index returned is
            // tested against what the reader would have read on it.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == captions[press])
                    button->click();
            }
        });
        QCOMPARE(m_qt->messages->choose(nullptr, Icon::Critical, QStringLiteral("The Velmoran"), QStringLiteral("?"),
                                        captions),
                 answer);
        QCOMPARE(seen, captions);
        QVERIFY(firstIsDefault);
    }

    void theOpenDialogGivesTheFileChosen() {
        QTemporaryDir folder;
        const QString book = folder.filePath(QStringLiteral("mine.mdb"));
        QFile file(book);
        // An empty file is made on the disk first, so that the dialog has an existing one to
        // select.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            dialog->selectFile(book);
            // QFileDialog makes accept protected, but it is public in QDialog and virtual, so the
            // call through the base still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        });
        QCOMPARE(m_qt->dialogs->openFile(
                     nullptr, {QStringLiteral("Open a Book"), QStringLiteral("Book (*.mdb)"), folder.path()}),
                 std::optional<QString>(book));
        whenShown<QFileDialog>([&](QFileDialog* dialog) { dialog->reject(); });
        // A dialog closed without a choice gives no value, which callers can tell from a path.
        QCOMPARE(m_qt->dialogs->openFile(
                     nullptr, {QStringLiteral("Open a Book"), QStringLiteral("Book (*.mdb)"), folder.path()}),
                 std::nullopt);
    }

    // Long work shows its count in a modal window once it has taken a moment, without a Cancel it could not
    // honour; work done at once shows none, and the window goes with the report.
    void progressComesUpAfterAMomentWithItsCount() {
        const auto shownDialog = []() -> QProgressDialog* {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
                    return d;
            }
            return nullptr;
        };
        // A QPointer turns null by itself when the dialog is deleted, so it can be asked about
        // after the report has gone.
        QPointer<QProgressDialog> dialog;
        {
            // The report lives as long as this block, and the window is expected to go with it.
            const auto report = m_qt->progress->start(nullptr);
            report->update(QStringLiteral("Reading section 1 of 1,000"), 1, 1000);
            // The first update comes at once, before the moment has passed, so no window may be up
            // yet.
            QVERIFY(!shownDialog());
            // Ten seconds bound the loop: if the window does not come up, the check after it fails
            // and the test does not hang.
            const QDeadlineTimer deadline(10000);
            // Updates go on every 5 ms until the window shows. The value is held at 999 because a
            // QProgressDialog that reaches its maximum resets and hides itself by default.
            for (int done = 2; !shownDialog() && !deadline.hasExpired(); ++done) {
                QThread::msleep(5);
                report->update(QStringLiteral("Reading section %1 of 1,000").arg(done), std::min(done, 999), 1000);
            }
            dialog = shownDialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("The Velmoran"));
            QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
            QVERIFY2(dialog->labelText().startsWith(QStringLiteral("Reading section ")),
                     qPrintable(dialog->labelText()));
            QCOMPARE(dialog->maximum(), 1000);
            // The window takes up the count where the work stands, not at its first step.
            QVERIFY(dialog->value() > 1);
            // A Cancel would be a push button, so finding none proves that none is offered.
            QVERIFY(dialog->findChildren<QPushButton*>().isEmpty());
        }
        // The end of the block destroyed the report, and the dialog must have been deleted with
        // it.
        QVERIFY(!dialog);
    }

    // A box is centred on its owner when the owner is on the screen, and on the screen otherwise: the main
    // window is still hidden, at the top-left corner, while its load step asks and warns. Nor may the box make
    // a native window for a hidden owner: one made before the owner is placed puts its frame above the screen.
    void messageBoxesStandCentredOnAShownOwnerOrOnTheScreen_data() {
        QTest::addColumn<bool>("hasOwner");
        QTest::addColumn<bool>("ownerShown");
        QTest::newRow("no owner") << false << false;
        QTest::newRow("hidden owner") << true << false;
        QTest::newRow("shown owner") << true << true;
    }
    void messageBoxesStandCentredOnAShownOwnerOrOnTheScreen() {
        QFETCH(bool, hasOwner);
        QFETCH(bool, ownerShown);
        QWidget owner;
        // The hidden owner has this place too, so a box wrongly centred on it would stand near
        // 289,229 and not in the middle of the screen.
        owner.setGeometry(40, 30, 500, 400);
        if (ownerShown) {
            owner.show();
            // The owner's place on the screen is settled once the window system has exposed it,
            // and the box is measured against that.
            QVERIFY(QTest::qWaitForWindowExposed(&owner));
        }
        std::optional<QPoint> centre;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            // The place is taken while the box is up, before the click closes it.
            centre = box->geometry().center();
            box->buttons().front()->click();
        });
        m_qt->messages->show(hasOwner ? &owner : nullptr, Icon::Information, Buttons::Ok,
                             QStringLiteral("The Velmoran"), QStringLiteral("Page not found."));
        QVERIFY(centre);
        // Qt sets this attribute when a widget gets its native window. For a hidden owner it must
        // still be unset after the box has closed.
        QCOMPARE(owner.testAttribute(Qt::WA_WState_Created), ownerShown);
        const QPoint expected =
            ownerShown ? owner.geometry().center() : QGuiApplication::primaryScreen()->availableGeometry().center();
        // Halving odd widths and heights rounds, so two pixels in all are allowed.
        QVERIFY2((*centre - expected).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("centred at %1,%2").arg(centre->x()).arg(centre->y())));
    }

    void theFontDialogStartsAtTheGivenFontAndGivesTheChoice() {
        std::optional<QFont> shown;
        whenShown<QFontDialog>([&](QFontDialog* d) {
            // The font the dialog starts with is read before another is put in its place.
            shown = d->currentFont();
            QFont chosen(QStringLiteral("DejaVu Sans"));
            chosen.setPointSize(17);
            chosen.setItalic(true);
            d->setCurrentFont(chosen);
            d->accept();
        });
        // The two flags are bold and italic in that order: it starts bold and upright, and the
        // choice comes back italic and not bold, so a mix-up of the two would show.
        const auto choice = m_qt->dialogs->font(nullptr, FontChoice{QStringLiteral("DejaVu Serif"), 14, true, false});
        QVERIFY(shown);
        QCOMPARE(shown->family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(shown->pointSize(), 14);
        QVERIFY(shown->bold());
        QVERIFY(!shown->italic());
        QVERIFY(choice);
        QCOMPARE(choice->name, QStringLiteral("DejaVu Sans"));
        QCOMPARE(choice->pointSize, 17.0);
        QVERIFY(!choice->bold);
        QVERIFY(choice->italic);

        whenShown<QFontDialog>([](QFontDialog* d) { d->reject(); });
        // Cancel gives no choice at all, not the font the dialog started from.
        QVERIFY(!m_qt->dialogs->font(nullptr, FontChoice{QStringLiteral("DejaVu Serif"), 14, false, false}));
    }

    void theColorDialogSpeaksInBlueGreenRedValues() {
        std::optional<QColor> shown;
        whenShown<QColorDialog>([&](QColorDialog* d) {
            shown = d->currentColor();
            d->setCurrentColor(QColor(0, 0, 255));
            d->accept();
        });
        // Red stands in the lowest byte: 0x563412 is red 0x12, green 0x34 and blue 0x56. The other
        // way round, pure blue comes back as 0xFF0000.
        QCOMPARE(m_qt->dialogs->color(nullptr, 0x563412), std::optional<quint32>(0xFF0000));
        QCOMPARE(shown, std::optional<QColor>(QColor(0x12, 0x34, 0x56)));

        whenShown<QColorDialog>([](QColorDialog* d) { d->reject(); });
        QCOMPARE(m_qt->dialogs->color(nullptr, 0xFFFFFF), std::optional<quint32>());
    }

    // The file chosen last is offered in its own folder; Enter alone saves to it again.
    void saveAsStartsInTheFolderWithTheFilter_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("typed");
        // One of the two names is empty in each row: either the reader types a name or the offered
        // one is accepted as it stands.
        QTest::newRow("nothing chosen before") << QString() << QStringLiteral("page.txt");
        QTest::newRow("the file chosen last") << QStringLiteral("page3.txt") << QString();
    }
    void saveAsStartsInTheFolderWithTheFilter() {
        QFETCH(QString, offered);
        QFETCH(QString, typed);
        QTemporaryDir dir;
        QStringList shown;
        whenShown<QFileDialog>([&](QFileDialog* d) {
            // This is the object name of the name field in Qt's own file dialog, so the test
            // depends on that dialog being used and not the desktop's.
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            shown << d->windowTitle() << d->directory().absolutePath() << d->nameFilters()
                  << QString::number(int(d->acceptMode())) << name->text();
            // With nothing typed the offered name stays in the field, and accepting it is what
            // Enter alone would do.
            if (!typed.isEmpty())
                name->setText(typed);
            // accept is protected in QFileDialog, but as a slot it can still be called by name.
            QMetaObject::invokeMethod(d, "accept");
        });
        const SaveRequest request{QStringLiteral("Save current page as text"), QStringLiteral("Text File (*.txt)"),
                                  dir.path(), offered};
        QCOMPARE(m_qt->dialogs->saveAs(nullptr, request),
                 std::optional<QString>(dir.filePath(offered.isEmpty() ? typed : offered)));
        QCOMPARE(shown, QStringList({QStringLiteral("Save current page as text"), QDir(dir.path()).absolutePath(),
                                     QStringLiteral("Text File (*.txt)"), QString::number(int(QFileDialog::AcceptSave)),
                                     offered}));

        // The same request again, this time cancelled: no path comes back, though a name was
        // offered in one of the rows.
        whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
        QCOMPARE(m_qt->dialogs->saveAs(nullptr, request), std::optional<QString>());
    }

    void aNameTypedWithoutAnEndingGetsTheFilters() {
        QTemporaryDir dir;
        whenShown<QFileDialog>([](QFileDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("feast"));
            QMetaObject::invokeMethod(d, "accept");
        });
        const SaveRequest request{QStringLiteral("Save Feast Writings"), QStringLiteral("Text File (*.txt)"),
                                  dir.path(), QString()};
        // "feast" was typed, and the ending comes from the filter's *.txt.
        QCOMPARE(m_qt->dialogs->saveAs(nullptr, request),
                 std::optional<QString>(dir.filePath(QStringLiteral("feast.txt"))));
    }

    // What the reader sets up in the real Print dialog (a file, and under Properties the page size,
    // orientation and margins; the copies under Options) is what the job prints on, and what the next
    // dialog starts from.
    void thePrintDialogsSetUpReachesTheJob() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sheets.pdf"));
        whenShown<QPrintDialog>([&](QPrintDialog* d) {
            // The widgets are found by the object names Qt gives them in its own print dialog, and
            // this entry by its English caption.
            auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
            printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
            d->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
            d->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(3);
            // Properties opens a dialog of its own, the page set-up.
            whenShown<QDialog>(
                [](QDialog* properties) {
                    auto* paper = properties->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
                    paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
                    properties->findChild<QRadioButton*>(QStringLiteral("landscape"))->click();
                    // An inch, in the units the dialog shows (from the locale).
                    const bool inches = properties->findChild<QComboBox*>(QStringLiteral("unitCombo"))
                                            ->currentText()
                                            .contains(QStringLiteral("(in)"));
                    // One inch, or 25.4 mm, is 72 points, the left edge the printed line is
                    // checked against below.
                    properties->findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"))->setValue(inches ? 1 : 25.4);
                    properties->accept();
                },
                [](QDialog* d) { return !qobject_cast<QPrintDialog*>(d); });
            // The click returns when Properties has been closed, so the helper for it is set up
            // beforehand and the Print dialog is accepted with the new page set-up in it. That
            // helper asks for a QDialog, which the Print dialog is too, hence the condition that
            // leaves it out.
            d->findChild<QPushButton*>(QStringLiteral("properties"))->click();
            d->accept();
        });
        QVERIFY(m_qt->dialogs->print(nullptr));

        int copies = 0;
        // The job is handed the printer as the dialog left it, and its return value decides
        // whether printing counts as done.
        QVERIFY(m_qt->printer->print([&copies](QPrinter& printer) {
            copies = printer.copyCount();
            QPainter painter;
            if (!painter.begin(&printer))
                return false;
            // Drawn at x = 0 of the printable area, so the text's left edge on the sheet shows the
            // margin.
            painter.drawText(QPointF(0, 100), QStringLiteral("Sheet"));
            return painter.end();
        }));
        QCOMPARE(copies, 3);
        QVERIFY(QFileInfo::exists(pdf));
        const QString size = velmo::test::printed::pdfInfo(pdf, QStringLiteral("Page size"));
        // A5 is 420 by 595 points upright; the larger number coming first shows the sheet turned.
        QCOMPARE(size, QStringLiteral("595 x 420 pts (A5)")); // landscape
        const auto lines = velmo::test::printed::printedLines(pdf);
        QCOMPARE(lines.size(), 1);
        // Two points of play allow for the space before the first letter and for rounding.
        QVERIFY2(qAbs(lines[0].box.left() - 72) < 2, qPrintable(QString::number(lines[0].box.left())));

        // The next dialog starts from that set-up; Cancel leaves it as it was.
        QString file;
        int shownCopies = 0;
        // This dialog is read and then cancelled, so it shows both what it starts from and that
        // Cancel changes nothing.
        whenShown<QPrintDialog>([&](QPrintDialog* d) {
            file = d->findChild<QLineEdit*>(QStringLiteral("filename"))->text();
            shownCopies = d->findChild<QSpinBox*>(QStringLiteral("copies"))->value();
            d->reject();
        });
        QVERIFY(!m_qt->dialogs->print(nullptr));
        QCOMPARE(file, pdf);
        QCOMPARE(shownCopies, 3);
        // Nothing is painted here: the job only reports whether the printer still writes a PDF to
        // the same file.
        QVERIFY(m_qt->printer->print([&pdf](QPrinter& printer) {
            return printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName() == pdf;
        }));
    }

    // The preview lays the sheets out on the printer set-up of the run, page by page as they print.
    void thePrintPreviewShowsTheSheetsOnThePrinterSetUp() {
        int shownPages = 0;
        whenShown<QPrintPreviewDialog>([&shownPages](QPrintPreviewDialog* d) {
            // The pages are counted while the preview is up, after the sheets have been laid out
            // in it.
            shownPages = d->findChild<QPrintPreviewWidget*>()->pageCount();
            d->reject();
        });
        int resolution = 0;
        m_qt->dialogs->printPreview(nullptr, [&resolution](QPrinter& printer) {
            resolution = printer.resolution();
            QPainter painter;
            if (!painter.begin(&printer))
                return false;
            painter.drawText(QPointF(0, 100), QStringLiteral("First sheet"));
            // Starts the second sheet, which is why the preview must count two pages.
            printer.newPage();
            painter.drawText(QPointF(0, 100), QStringLiteral("Second sheet"));
            return painter.end();
        });
        QCOMPARE(shownPages, 2);
        // Sheets laid out at a screen's resolution, commonly about 96 dots per inch, would break
        // their lines differently from the print.
        QVERIFY2(resolution >= 300, qPrintable(QString::number(resolution))); // the printer's, not the screen's
        QVERIFY(m_qt->printer->pageLayout().isValid());
    }

    void theClipboardIsClearedAndGivenPlainTextOnly() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        auto* rich = new QMimeData;
        rich->setHtml(QStringLiteral("<b>old</b>"));
        rich->setText(QStringLiteral("old"));
        // The clipboard takes ownership of the data, so it is not deleted here.
        clipboard->setMimeData(rich);
        m_qt->clipboard->clear();
        QVERIFY(clipboard->text().isEmpty());
        m_qt->clipboard->setText(QStringLiteral("In the beginning\r\nwas"));
        QCOMPARE(clipboard->text(), QStringLiteral("In the beginning\r\nwas"));
        // The list must be exactly plain text: no HTML form may remain from the rich content put
        // there before.
        QCOMPARE(clipboard->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
    }

    void textWithItsHtmlFormReachesTheClipboardAsBoth() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        m_qt->clipboard->clear();
        // Both forms go in together as one content, so the program pasted into can take the one it
        // understands.
        m_qt->clipboard->setTextAndHtml(QStringLiteral("In the beginning\nThe Velmoran p.1"),
                                        QStringLiteral("<p>In the beginning</p><p><cite>The Velmoran p.1</cite></p>"));
        const QMimeData* data = clipboard->mimeData();
        QVERIFY(data->hasText());
        QVERIFY(data->hasHtml());
        QCOMPARE(data->text(), QStringLiteral("In the beginning\nThe Velmoran p.1"));
        QCOMPARE(data->html(), QStringLiteral("<p>In the beginning</p><p><cite>The Velmoran p.1</cite></p>"));
        // A plain copy after it takes the HTML form away again.
        m_qt->clipboard->setText(QStringLiteral("was"));
        // The clipboard is asked for its data again, since the pointer taken above belongs to the
        // content that has just been replaced.
        QVERIFY(!clipboard->mimeData()->hasHtml());
    }
};

VELMO_TEST(QtServicesTest)
#include "tst_qtservices.moc"
