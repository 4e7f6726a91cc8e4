// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "settings/OptionsActions.h"
#include "settings/Settings.h"
#include "settings/frmoptions.h"
#include "support/MainWindow.h"
#include "support/ReaderDriver.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velmo::settings;
using velmo::reader::frmMain;

namespace {

// Twelve sections, one to a printed page.
std::vector<velmo::data::Section> twelveSections() {
    std::vector<velmo::data::Section> rows;
    for (int n = 1; n <= 12; ++n)
        rows.push_back(velmo::test::section(n, n, QString::number(n), QStringLiteral("Section %1").arg(n)));
    return rows;
}

// The page of the first k sections.
QString firstSections(int k) {
    // The blank line follows the last section too, so a page compared with this has to end in
    // "\r\n\r\n".
    QString page;
    for (int n = 1; n <= k; ++n)
        page += QStringLiteral("Section %1\r\n\r\n").arg(n);
    return page;
}

// The settings file the reader starts with, and what it reads as.
const QStringList kSettingsFile{"[Settings]",          "FontName=DejaVu Serif", "FontSize=14",        "FontItalic=-1",
                                "ParagraphsPerPage=3", "ForeColor=255",         "BackColor=16777215", "ViewNote=True"};

// Has to agree with kSettingsFile field by field, because init() compares the two. Colours carry
// red in the lowest byte: 255 is 0x0000FF, pure red, and 16777215 is 0xFFFFFF. Font flags are -1
// for on and 0 for off. NoteHeight is not in the file.
SettingsRecordType sampleRecord() {
    SettingsRecordType s;
    s.FontName = QStringLiteral("DejaVu Serif");
    s.FontSize = 14;
    s.FontBold = 0;
    s.FontItalic = -1;
    s.ParagraphsPerPage = 3;
    s.ForeColor = 0x0000FF; // red
    s.BackColor = 0xFFFFFF; // white
    s.NoteHeight = 700;     // what the reader's window sets when it opens
    s.ViewNote = true;
    return s;
}

} // namespace

// Opens the Options dialog over a reader's window with known settings and follows a change from
// the dialog's working copy to the store, the reader's window and the settings file. Font and
// colour dialogs are answered from queues in m_services.dialogs, which also records what each was
// asked with; two tests put the platform's own dialogs in their place. m_home is declared before
// m_main, so the window is destroyed first and does not outlive the store it was loaded with.
class OptionsDialogTest final : public QObject {
    Q_OBJECT

private:
    velmo::test::RecordingServices m_services;
    std::unique_ptr<velmo::test::ReaderHome> m_home;
    std::unique_ptr<frmMain> m_main;
    // A new driver is made for each call because the restart tests replace m_main; a stored one
    // would keep pointing at the old window.
    velmo::test::ReaderDriver ui() const { return velmo::test::ReaderDriver(*m_main); }

    // Opens the dialog as Tools, "&Options..." does and waits until it has the focus.
    frmoptions* open() {
        // The result is null when no dialog was found or when it did not become active in time, so
        // callers check it before use.
        m_main->action(velmo::reader::MenuItem::Options)->trigger();
        auto* dialog = m_main->findChild<frmoptions*>();
        // A dialog counts as active while its owner is; wait until it has the focus itself.
        if (dialog && !QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
            return nullptr;
        return dialog;
    }

    QString pageText() const { return velmo::platform::textbox::text(ui().txtMain()); }

    // Answers 0 when no item is checked, k when exactly one is, and -1 when there are more. With 3
    // and 7 checked it goes 0, 3, -1; a third would leave it at -1. Comparing with a single number
    // therefore also proves that no second item is checked.
    int checkedSectionsItem() const {
        int checked = 0;
        for (int k = 1; k <= 10; ++k) {
            if (ui().item(velmo::reader::MenuItem::SectionsChoice, k)->isChecked())
                checked = checked ? -1 : k;
        }
        return checked;
    }

    void activateMain() {
        // What the window manager does when the reader clicks into the reader's window.
        m_main->activateWindow();
        // Activation arrives through the event loop, so a check made straight after the call could
        // still see the dialog as the active window.
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == m_main.get(); }));
    }

private slots:
    void init() {
        // The recording services go in before the window is loaded, so that nothing the window
        // does while starting can reach the platform's real dialogs.
        m_services = velmo::test::installRecordingServices();
        m_home = std::make_unique<velmo::test::ReaderHome>();
        QVERIFY(m_home->writeBook(twelveSections()));
        m_home->writeSettings(kSettingsFile);
        m_main = velmo::test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        // Later tests compare with sampleRecord() to show that nothing changed, which means
        // something only if the start really gave that record.
        QCOMPARE(m_home->store.SettingsRecord(), sampleRecord());
        QCOMPARE(pageText(), firstSections(3));
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == m_main.get(); }));
    }

    void cleanup() {
        // The window was loaded with the home's state and store, so it has to go before the home.
        m_main.reset();
        m_home.reset();
    }

    void theControlsStandAtTheirDesignPlaces() {
        frmoptions* d = open();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Options"));
        // 15 twips to the pixel at 96 dots per inch.
        QCOMPARE(d->size(), QSize(365, 182));
        // Equal minimum and maximum sizes mean the reader cannot resize the dialog, so the fixed
        // places below hold.
        QCOMPARE(d->minimumSize(), d->maximumSize());
        // Centred in twips, fractions kept: (19200 - 5475) / 2 = 6862.5 twips, 457.5 px.
        QCOMPARE(d->pos(), QPoint(458, 421));
        // Places are relative to each control's parent, not to the dialog: Label1 at (8, 24) is
        // counted from the corner of famGeneral. The parents of some controls are checked after
        // the loop.
        const struct {
            const char* name;
            QRect place;
            const char* caption;
        } controls[] = {
            {"famGeneral", QRect(0, 7, 161, 113), "General settings"},
            {"Label1", QRect(8, 24, 97, 41), "# of sections to display per page"},
            {"famFont", QRect(168, 8, 193, 113), "Display font"},
            {"txtSample", QRect(8, 16, 105, 89), "Sample"},
            {"cmdChangeFont", QRect(120, 16, 65, 25), "&Font"},
            {"cmdColor", QRect(120, 48, 65, 25), "Text C&olor"},
            {"cmdBackColor", QRect(120, 80, 65, 25), "Back C&olor"},
            {"cmdOptions0", QRect(224, 126, 65, 25), "&Ok"},
            {"cmdOptions1", QRect(294, 126, 65, 25), "&Cancel"},
            {"chkOpenWhereLeftOff", QRect(8, 126, 209, 25), ""},
            {"chkReferenceAfter", QRect(8, 154, 209, 25), ""},
        };
        for (const auto& c : controls) {
            auto* w = d->findChild<QWidget*>(QLatin1String(c.name));
            QVERIFY2(w, c.name);
            QCOMPARE(w->geometry(), c.place);
            // The caption stays empty for a control that is none of the four kinds below. The two
            // check boxes are such controls, which is why their captions in the table are empty;
            // other tests check their texts.
            QString caption;
            if (auto* b = qobject_cast<QPushButton*>(w))
                caption = b->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                caption = g->title();
            else if (auto* l = qobject_cast<QLabel*>(w))
                caption = l->text();
            else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
                caption = t->toPlainText();
            QCOMPARE(caption, QString::fromUtf8(c.caption));
        }
        QCOMPARE(d->Label1->parentWidget(), d->famGeneral);
        QCOMPARE(d->cboParagraphsPerPage->parentWidget(), d->famGeneral);
        QCOMPARE(d->txtSample->parentWidget(), d->famFont);
        QCOMPARE(d->cboParagraphsPerPage->geometry().topLeft(), QPoint(104, 32));
        QCOMPARE(d->cboParagraphsPerPage->width(), 49);
        QVERIFY(!d->cboParagraphsPerPage->isEditable());
        QVERIFY(d->cmdOptions[0]->isDefault());
    }

    void everyCaptionShowsWhole() {
        frmoptions* d = open();
        QVERIFY(d);
        // A button's caption keeps a few pixels clear of its edges; the label's lines fit its box.
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
            // The "&" marks the access key and is not drawn, so it must not count towards the
            // width. The 8 pixels are the room kept at the two edges together.
            const QString caption = QString(b->text()).remove(QLatin1Char('&'));
            QVERIFY2(b->fontMetrics().horizontalAdvance(caption) + 8 <= b->width(), qPrintable(caption));
        }
        QVERIFY(d->chkPrintInDisplayFont->sizeHint().width() <= d->chkPrintInDisplayFont->width());
        QVERIFY(d->chkPrintInDisplayFont->geometry().right() < d->famGeneral->contentsRect().right());
        // The text is wrapped at the width the label has, so a caption or font that needs one more
        // line shows up as a greater height.
        const QRect needed =
            d->Label1->fontMetrics().boundingRect(d->Label1->contentsRect(), Qt::TextWordWrap, d->Label1->text());
        QVERIFY(needed.height() <= d->Label1->contentsRect().height());
    }

    void itOpensOnACopyOfTheSettings() {
        frmoptions* d = open();
        QVERIFY(d);
        // The dialog edits a record of its own. That is what lets Cancel forget everything simply
        // by leaving the store alone.
        QCOMPARE(d->workingCopy(), m_home->store.SettingsRecord());
        QStringList items;
        for (int i = 0; i < d->cboParagraphsPerPage->count(); ++i)
            items << d->cboParagraphsPerPage->itemText(i);
        QCOMPARE(items, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        // The list starts at 1, so 3 sections to a page is index 2.
        QCOMPARE(d->cboParagraphsPerPage->currentIndex(), 2);
        const QFont font = d->txtSample->font();
        QCOMPARE(font.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(font.pointSize(), 14);
        QVERIFY(font.italic());
        QVERIFY(!font.bold());
        QCOMPARE(d->txtSample->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(d->txtSample->palette().color(QPalette::Base), QColor(255, 255, 255));
    }

    void aNumberOutsideTheListSelectsNothingAndStays() {
        // The list ends at 10, so no entry can show 12. The number still has to stay in the
        // working copy, and Ok must write it back instead of taking -1 or a list entry for it.
        m_home->store.update([&](SettingsRecordType& s) { s.ParagraphsPerPage = 12; });
        frmoptions* d = open();
        QVERIFY(d);
        QCOMPARE(d->cboParagraphsPerPage->currentIndex(), -1);
        QCOMPARE(d->workingCopy().ParagraphsPerPage, qint16(12));
        QTest::keyClick(d, Qt::Key_Return);
        QCOMPARE(m_home->store.SettingsRecord().ParagraphsPerPage, qint16(12));
    }

    // The size is rounded first, halves going to the even neighbour, and then held within 6 to 72.
    // So 10.5 gives 10 and 11.5 gives 12; 5.4 rounds to 5 and is raised to 6; 72.6 rounds to 73
    // and is lowered to 72.
    void theFontSizeIsRoundedHalfToEven_data() {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("stored");
        QTest::newRow("10.5") << 10.5 << 10;
        QTest::newRow("11.5") << 11.5 << 12;
        QTest::newRow("12.5") << 12.5 << 12;
        QTest::newRow("13.5") << 13.5 << 14;
        QTest::newRow("10.4") << 10.4 << 10;
        QTest::newRow("10.6") << 10.6 << 11;
        QTest::newRow("9") << 9.0 << 9;
        QTest::newRow("72") << 72.0 << 72;
        QTest::newRow("below the smallest") << 5.4 << 6;
        QTest::newRow("less than half a point") << 0.4 << 6;
        QTest::newRow("above the largest") << 72.6 << 72;
        QTest::newRow("far above") << 400.0 << 72;
    }
    void theFontSizeIsRoundedHalfToEven() {
        QFETCH(double, points);
        QFETCH(int, stored);
        frmoptions* d = open();
        QVERIFY(d);
        // The answer has to be queued before the key is pressed, because the recording dialog
        // answers at once. After the name and the size come bold and italic.
        m_services.dialogs->fontAnswers.push_back(
            velmo::platform::FontChoice{QStringLiteral("DejaVu Sans"), points, true, false});
        QTest::keyClick(d, Qt::Key_F, Qt::AltModifier);

        QTRY_COMPARE(m_services.dialogs->fontRequests.size(), size_t(1));
        // The font dialog has to start from the working copy, which at this point still equals the
        // stored settings: 14 points, italic and not bold.
        const auto& asked = m_services.dialogs->fontRequests.front();
        QCOMPARE(asked.name, QStringLiteral("DejaVu Serif"));
        QCOMPARE(asked.pointSize, 14.0);
        QVERIFY(!asked.bold);
        QVERIFY(asked.italic);

        QCOMPARE(d->workingCopy().FontSize, qint16(stored));
        QCOMPARE(d->workingCopy().FontName, QStringLiteral("DejaVu Sans"));
        // Bold and italic are swapped against the stored settings, so a mix-up of the two flags
        // would fail here.
        QCOMPARE(d->workingCopy().FontBold, qint16(-1));
        QCOMPARE(d->workingCopy().FontItalic, qint16(0));
        QCOMPARE(d->txtSample->font().pointSize(), stored);
        QVERIFY(d->txtSample->font().bold());
        QVERIFY(!d->txtSample->font().italic());
        QCOMPARE(m_home->store.SettingsRecord(), sampleRecord()); // nothing applied yet
    }

    void aCancelledFontOrColourDialogChangesNothing() {
        frmoptions* d = open();
        QVERIFY(d);
        // No answers are queued, which the recording dialogs treat as Cancel.
        d->cmdChangeFont->click();
        d->cmdColor->click();
        d->cmdBackColor->click();
        QCOMPARE(m_services.dialogs->fontRequests.size(), size_t(1));
        // Each colour dialog is opened on the colour it would change, the text's red first and
        // then the white background.
        QCOMPARE(m_services.dialogs->colorRequests, std::vector<quint32>({0x0000FF, 0xFFFFFF}));
        QCOMPARE(d->workingCopy(), sampleRecord());
        QCOMPARE(d->txtSample->font().pointSize(), 14);
        QCOMPARE(d->txtSample->palette().color(QPalette::Text), QColor(255, 0, 0));
    }

    // A stored family this machine lacks is drawn in the family that stands in for it. The platform's own font
    // dialog shows that family, and Ok without another family keeps the stored name; another family replaces it.
    void theFontDialogShowsTheFamilyDrawnAndKeepsTheStoredName_data() {
        QTest::addColumn<QString>("picked"); // empty: Ok as the dialog opened
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing changed") << QString() << QStringLiteral("Times New Roman");
        QTest::newRow("another family") << QStringLiteral("DejaVu Sans") << QStringLiteral("DejaVu Sans");
    }
    void theFontDialogShowsTheFamilyDrawnAndKeepsTheStoredName() {
        QFETCH(QString, picked);
        QFETCH(QString, stored);
        // QFont keeps the family that was asked for; QFontInfo tells the one really used. The two
        // differ only when the family is missing, and without that difference the test has nothing
        // to show.
        const QString drawn = QFontInfo(QFont(QStringLiteral("Times New Roman"))).family();
        if (drawn == QStringLiteral("Times New Roman"))
            QSKIP("Times New Roman is installed here, so no other family stands in for it.");
        m_home->store.update([&](SettingsRecordType& s) { s.FontName = QStringLiteral("Times New Roman"); });
        // Only the dialogs are replaced by the platform's own; the other recording services stay
        // in place.
        velmo::platform::services().dialogs = std::move(velmo::platform::makeQtServices()->dialogs);
        frmoptions* d = open();
        QVERIFY(d);

        std::optional<QString> shown;
        // Answers the dialog once it is up; its own event loop runs until then.
        std::function<void()> answer = [&] {
            // Until the font dialog is the active modal widget, the function sets itself a new
            // timer for 10 ms later. It holds the locals by reference, which works because the
            // click below does not return before the dialog is closed.
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, qApp, answer);
                return;
            }
            shown = dialog->currentFont().family();
            if (!picked.isEmpty())
                dialog->setCurrentFont(QFont(picked, 14));
            dialog->accept();
        };
        // The timer has to be set before the click: cmdChangeFont blocks in the dialog's own event
        // loop, and nothing after it runs until the dialog has been answered.
        QTimer::singleShot(10, qApp, answer);
        d->cmdChangeFont->click();

        QCOMPARE(shown, std::optional<QString>(drawn));
        QCOMPARE(d->workingCopy().FontName, stored);
        // The stored name may be a missing family, so the sample is compared by the family it is
        // drawn in.
        QCOMPARE(QFontInfo(d->txtSample->font()).family(), picked.isEmpty() ? drawn : picked);
        d->cmdOptions[0]->click();
        QCOMPARE(m_home->store.SettingsRecord().FontName, stored);
    }

    // The platform's own font dialog takes a size typed with a fraction; it is stored rounded, within 6 to 72,
    // and Ok gives the reading window that size.
    void aSizeTypedInTheFontDialogIsStoredWhole_data() {
        // The typed text goes through the same rounding and limits: 12,5 with a comma reads as
        // 12.5 and is stored as 12, 100 becomes 72 and 3 becomes 6.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("10.5") << QStringLiteral("10.5") << 10;
        QTest::newRow("11.5") << QStringLiteral("11.5") << 12;
        QTest::newRow("a comma") << QStringLiteral("12,5") << 12;
        QTest::newRow("whole") << QStringLiteral("20") << 20;
        QTest::newRow("too large") << QStringLiteral("100") << 72;
        QTest::newRow("too small") << QStringLiteral("3") << 6;
    }
    void aSizeTypedInTheFontDialogIsStoredWhole() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        velmo::platform::services().dialogs = std::move(velmo::platform::makeQtServices()->dialogs);
        frmoptions* d = open();
        QVERIFY(d);
        QString shownSize;
        // Answers the dialog once it is up, as the reader does: the size typed over, then Enter.
        std::function<void()> answer = [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, qApp, answer);
                return;
            }
            QLineEdit* size = nullptr;
            // QFontDialog offers no call that returns its size field, so it is looked for among
            // the children: a line edit that can be written in and has no object name.
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                if (!edit->isReadOnly() && edit->objectName().isEmpty())
                    size = edit;
            }
            // Without a size field the dialog still has to be closed, or its event loop would
            // never end. shownSize then stays empty and the comparison below fails.
            if (!size) {
                dialog->reject();
                return;
            }
            size->setFocus();
            size->selectAll();
            QTest::keyClicks(size, typed);
            // Read back before Enter, this shows that the field took every typed character, so a
            // wrong stored size cannot be blamed on lost input.
            shownSize = size->text();
            QTest::keyClick(size, Qt::Key_Return);
        };
        QTimer::singleShot(10, qApp, answer);
        d->cmdChangeFont->click();

        QCOMPARE(shownSize, typed);
        QCOMPARE(d->workingCopy().FontSize, qint16(stored));
        QCOMPARE(d->txtSample->font().pointSize(), stored);
        d->cmdOptions[0]->click();
        QCOMPARE(m_home->store.SettingsRecord().FontSize, qint16(stored));
        // Ok applies the size to the text and to the note panel, not just to the store.
        QCOMPARE(ui().txtMain()->font().pointSize(), stored);
        QCOMPARE(ui().txtNote()->font().pointSize(), stored);
    }

    void theColourDialogsSetTextAndBackground() {
        frmoptions* d = open();
        QVERIFY(d);
        // Answers are used in the order of the clicks: the first goes to the text, the second to
        // the background. Blue is the highest byte, so 0x800000 is QColor(0, 0, 128).
        m_services.dialogs->colorAnswers = {0x00FF00, 0x800000};
        d->cmdColor->click();
        d->cmdBackColor->click();
        QCOMPARE(d->workingCopy().ForeColor, 0x00FF00);
        QCOMPARE(d->workingCopy().BackColor, 0x800000);
        QCOMPARE(d->txtSample->palette().color(QPalette::Text), QColor(0, 255, 0));
        QCOMPARE(d->txtSample->palette().color(QPalette::Base), QColor(0, 0, 128));
    }

    void okHandsTheCopyToTheReader() {
        frmoptions* d = open();
        QVERIFY(d);
        // Ok ends the dialog and it deletes itself, so d must not be used after that. The QPointer
        // turns null when this has happened.
        QPointer<frmoptions> alive(d);
        // Typing a digit in the closed list selects the entry that starts with it, here "7".
        QTest::keyClick(d->cboParagraphsPerPage, Qt::Key_7);
        QCOMPARE(d->workingCopy().ParagraphsPerPage, qint16(7));
        m_services.dialogs->fontAnswers.push_back(
            velmo::platform::FontChoice{QStringLiteral("DejaVu Sans"), 10.5, false, false});
        m_services.dialogs->colorAnswers = {0x00FF00, 0x800000};
        d->cmdChangeFont->click();
        d->cmdColor->click();
        d->cmdBackColor->click();
        // The reader's window is not changed while the dialog is open.
        QCOMPARE(m_home->store.SettingsRecord(), sampleRecord());
        QCOMPARE(pageText(), firstSections(3));
        QCOMPARE(ui().txtMain()->font().pointSize(), 14);

        // The reader's window changed its note panel meanwhile; that is not the dialog's to undo.
        m_home->store.update([&](SettingsRecordType& s) { s.NoteHeight = 900; });
        // Ok has to write the dialog's own fields into the store's present record. Writing the
        // whole working copy back would return NoteHeight from 900 to 700.
        d->cmdOptions[0]->click();
        QTRY_VERIFY(!alive);
        // Starts from the old record and names only what has to differ, so a change to any other
        // field also fails the comparison. FontSize is 10 because 10.5 rounds to the even
        // neighbour.
        SettingsRecordType expected = sampleRecord();
        expected.ParagraphsPerPage = 7;
        expected.FontName = QStringLiteral("DejaVu Sans");
        expected.FontSize = 10;
        expected.FontItalic = 0;
        expected.ForeColor = 0x00FF00;
        expected.BackColor = 0x800000;
        expected.NoteHeight = 900;
        QCOMPARE(m_home->store.SettingsRecord(), expected);

        QCOMPARE(pageText(), firstSections(7));
        QCOMPARE(checkedSectionsItem(), 7);
        const QFont font = ui().txtMain()->font();
        QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(font.pointSize(), 10);
        QVERIFY(!font.italic());
        QCOMPARE(ui().txtMain()->palette().color(QPalette::Text), QColor(0, 255, 0));
        QCOMPARE(ui().txtMain()->palette().color(QPalette::Base), QColor(0, 0, 128));
        QCOMPARE(ui().txtNote()->font().pointSize(), 10);

        // Closing the reader's window writes them; the next start shows them.
        m_main->close();
        QCOMPARE(m_home->ends, 1);
        const QString file = m_home->readSettings();
        // The line breaks on both sides make each a match of a whole line: "FontSize=10" alone
        // would also be found in "FontSize=100". Colours are written in decimal: 0x00FF00 is 65280
        // and 0x800000 is 8388608.
        for (const char* line : {"\nParagraphsPerPage=7\n", "\nFontSize=10\n", "\nForeColor=65280\n",
                                 "\nBackColor=8388608\n", "\nFontItalic=0\n", "\nFontName=DejaVu Sans\n"})
            QVERIFY2(file.contains(QLatin1String(line)), line);
        m_main.reset();
        // The store outlives the window and still holds the new settings. Emptying it makes sure
        // that what the next window shows was read from the file.
        m_home->store.setSettingsRecord({});
        m_main = velmo::test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        QCOMPARE(pageText(), firstSections(7));
        QCOMPARE(checkedSectionsItem(), 7);
        QCOMPARE(ui().txtMain()->font().pointSize(), 10);
        QCOMPARE(ui().txtMain()->palette().color(QPalette::Text), QColor(0, 255, 0));
    }

    // The print face: Arial bold 11.25 unless the reader asks for the display font; kept in velmo.ini.
    void printInTheDisplayFontIsChosenHereAndKept() {
        frmoptions* d = open();
        QVERIFY(d);
        QPointer<frmoptions> alive(d);
        QVERIFY(!d->chkPrintInDisplayFont->isChecked());
        QTest::keyClick(d, Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(d->chkPrintInDisplayFont->isChecked());
        // Ticking the box changes the working copy alone; the store follows with Ok.
        QVERIFY(!m_home->store.SettingsRecord().PrintInDisplayFont);
        d->cmdOptions[0]->click();
        QTRY_VERIFY(!alive);
        QVERIFY(m_home->store.SettingsRecord().PrintInDisplayFont);
        m_main->close();
        // The two lines are matched as one piece, so this also fixes their order:
        // PrintInDisplayFont comes directly after ViewNote.
        QVERIFY(m_home->readSettings().contains(QLatin1String("\nViewNote=True\nPrintInDisplayFont=True\n")));
        m_main.reset();
        // Clears the record in the store, so the choice found after the restart has to come from
        // the file.
        m_home->store.setSettingsRecord({});
        m_main = velmo::test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        QVERIFY(m_home->store.SettingsRecord().PrintInDisplayFont);
        d = open();
        QVERIFY(d);
        QVERIFY(d->chkPrintInDisplayFont->isChecked());
    }

    void cancelEscAndTheReadersWindowForgetEverything_data() {
        // The number picks the way of leaving in the switch of the test: the button, two keys, or
        // a click into the reader's window.
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("Alt+C") << 2;
        QTest::newRow("the reader's window activated") << 3;
    }
    void cancelEscAndTheReadersWindowForgetEverything() {
        QFETCH(int, how);
        frmoptions* d = open();
        QVERIFY(d);
        QPointer<frmoptions> alive(d);
        m_services.dialogs->colorAnswers = {0x00FF00};
        m_services.dialogs->fontAnswers.push_back(
            velmo::platform::FontChoice{QStringLiteral("DejaVu Sans"), 30, true, false});
        d->cmdColor->click();
        d->cmdChangeFont->click();
        // Index 8 is 9 sections to a page. Together with the colour and the font, three kinds of
        // change are pending when the dialog is left.
        d->cboParagraphsPerPage->setCurrentIndex(8);
        QCOMPARE(d->workingCopy().ForeColor, 0x00FF00);
        switch (how) {
        case 0:
            d->cmdOptions[1]->click();
            break;
        case 1:
            QTest::keyClick(d, Qt::Key_Escape);
            break;
        case 2:
            QTest::keyClick(d, Qt::Key_C, Qt::AltModifier);
            break;
        case 3:
            // Leaving for the reader's window counts as Cancel. It is the one case here in which
            // the dialog itself receives no key or click.
            activateMain();
            break;
        }
        QTRY_VERIFY(!alive);
        QCOMPARE(m_home->store.SettingsRecord(), sampleRecord());
        QCOMPARE(pageText(), firstSections(3));
        // The menu's check mark, the page and the colours have to show the old settings as well;
        // the store alone would not reveal a change applied too early.
        QCOMPARE(checkedSectionsItem(), 3);
        QCOMPARE(ui().txtMain()->font().pointSize(), 14);
        QCOMPARE(ui().txtMain()->palette().color(QPalette::Text), QColor(255, 0, 0));

        // Opened again, it starts from the settings as they are, not from what was forgotten.
        activateMain();
        // The old dialog is gone by now, so d is pointed at the new one. The checks below would
        // find the forgotten colour, the size 30 or index 8 if the working copy had been carried
        // over.
        d = open();
        QVERIFY(d);
        QCOMPARE(d->workingCopy(), sampleRecord());
        QCOMPARE(d->txtSample->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(d->txtSample->font().pointSize(), 14);
        QCOMPARE(d->cboParagraphsPerPage->currentIndex(), 2);
    }

    void itsOwnFontAndColourDialogsDoNotCloseIt() {
        frmoptions* d = open();
        QVERIFY(d);
        QPointer<frmoptions> alive(d);
        int opened = 0;
        // Stands in for the platform's dialog: a window of its own, opened from the dialog, taking the focus.
        m_services.dialogs->whileShown = [&opened](QWidget* parent) {
            QDialog stand(parent);
            stand.show();
            if (QTest::qWaitFor([&stand] { return QApplication::activeWindow() == &stand; }))
                ++opened;
            stand.hide();
            QCoreApplication::processEvents();
        };
        m_services.dialogs->colorAnswers = {0x00FF00};
        d->cmdChangeFont->click();
        d->cmdColor->click();
        // The font dialog has no answer queued and is cancelled, the colour dialog is answered;
        // the Options dialog has to outlast both.
        QCOMPARE(opened, 2);
        QCoreApplication::processEvents();
        // processEvents() can leave a deleteLater() waiting. Sending the deferred deletes by hand
        // makes a dialog that had closed itself vanish now, before alive is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
        QVERIFY(d->isVisible());
        QCOMPARE(d->workingCopy().ForeColor, 0x00FF00);
    }

    void theProgramEndingWhileTheFontDialogIsUpIsNoCrash() {
        frmoptions* d = open();
        QVERIFY(d);
        QPointer<frmoptions> alive(d);
        m_services.dialogs->fontAnswers.push_back(
            velmo::platform::FontChoice{QStringLiteral("DejaVu Sans"), 20, false, false});
        // Destroying the main window takes the Options dialog with it while the handler of its
        // Font button is still running. When the font dialog returns with an answer, the handler
        // must not touch the dialog or apply that answer.
        m_services.dialogs->whileShown = [this](QWidget*) { m_main.reset(); };
        d->cmdChangeFont->click();
        // No waiting here: the dialog was destroyed during the click, so the pointer is null as
        // soon as the click returns. The store belongs to m_home and can still be read.
        QVERIFY(!alive);
        QCOMPARE(m_home->store.SettingsRecord(), sampleRecord());
    }

    void oneDialogAtATime() {
        frmoptions* d = open();
        QVERIFY(d);
        // Asks twice more while the dialog is up, once by the direct call and once by the menu
        // item. Both have to end at the existing dialog, which is active again afterwards.
        showOptions(*m_main);
        m_main->action(velmo::reader::MenuItem::Options)->trigger();
        QCOMPARE(m_main->findChildren<frmoptions*>().size(), qsizetype(1));
        QVERIFY(QTest::qWaitForWindowActive(d));
    }

    void accessKeysReachEveryControl() {
        frmoptions* d = open();
        QVERIFY(d);
        QPointer<frmoptions> alive(d);
        // The list has the focus when the dialog opens, so a digit or an arrow key changes the
        // page size at once.
        QCOMPARE(QApplication::focusWidget(), d->cboParagraphsPerPage);

        QTest::keyClick(d, Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(m_services.dialogs->fontRequests.size(), size_t(1));

        // Three captions share the letter O ("&Ok", "Text C&olor", "Back C&olor"): the key
        // moves the focus from one to the next and presses none; Enter or Space then does.
        QSet<QWidget*> visited;
        for (int i = 0; i < 3; ++i) {
            // The keys are sent to the dialog, and the focus is noted after each. A set is
            // compared because it matters that all three are reached, not which comes first.
            QTest::keyClick(d, Qt::Key_O, Qt::AltModifier);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, QSet<QWidget*>({d->cmdOptions[0], d->cmdColor, d->cmdBackColor}));
        QVERIFY(m_services.dialogs->colorRequests.empty());
        QVERIFY(alive);
        // The focus goes round the three controls, so this ends after a few presses at most.
        while (QApplication::focusWidget() != d->cmdBackColor)
            QTest::keyClick(d, Qt::Key_O, Qt::AltModifier);
        // Space presses the focused button. The white 0xFFFFFF in the request shows that it was
        // the background's button and not the text's.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(m_services.dialogs->colorRequests, std::vector<quint32>({0xFFFFFF}));

        QTest::keyClick(d, Qt::Key_W, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), d->chkOpenWhereLeftOff);
        QTest::keyClick(d, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), d->chkReferenceAfter);

        // Tab walks list, print face, sample, the three buttons, the reopening, the reference, Ok and Cancel.
        d->cboParagraphsPerPage->setFocus();
        QList<QWidget*> order;
        // The focus is noted before each Tab, so the first entry is the list itself and the tenth
        // is Cancel.
        for (int i = 0; i < 10; ++i) {
            order << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QList<QWidget*>({d->cboParagraphsPerPage, d->chkPrintInDisplayFont, d->txtSample,
                                         d->cmdChangeFont, d->cmdColor, d->cmdBackColor, d->chkOpenWhereLeftOff,
                                         d->chkReferenceAfter, d->cmdOptions[0], d->cmdOptions[1]}));

        // Enter in the list presses Ok.
        d->cboParagraphsPerPage->setFocus();
        // Down moves the list from 3 to 4. The list must not keep Enter for itself; it has to
        // reach the default button, and the stored 4 shows that Ok and not Cancel was pressed.
        QTest::keyClick(d->cboParagraphsPerPage, Qt::Key_Down);
        QTest::keyClick(d->cboParagraphsPerPage, Qt::Key_Return);
        QTRY_VERIFY(!alive);
        QCOMPARE(m_home->store.SettingsRecord().ParagraphsPerPage, qint16(4));
    }
};

VELMO_TEST(OptionsDialogTest)
#include "tst_readeroptions.moc"
