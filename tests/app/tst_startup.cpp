// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"
#include "app/frmSplash.h"
#include "feast/FeastCalendar.h"
#include "platform/Placement.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "support/Files.h"
#include "support/MainWindow.h"
#include "support/ReaderDriver.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWindow>
#include <QtTest>

using namespace velmo;
using velmo::test::readFile;
using velmo::test::section;

namespace {

// Runs the program's start and end inside the test process and checks the window, the splash, the
// messages and the settings file. Before a test, init() installs the recording services, makes a
// new home and puts a message service of its own in place, in that order. Most tests then write a
// book, call app::startProgram() with the home's state and store, and look at the window through a
// ReaderDriver. A null result means that the start failed, and the recorded message says why.
// Where a test starts the program twice, the first window is destroyed before the second start.
std::vector<data::Section> twoSections() {
    return {section(1, 1, QStringLiteral("Part One"), QStringLiteral("First")),
            section(2, 2, QStringLiteral("I"), QStringLiteral("Second"))};
}

// Counts the splash window's paintings.
class SplashPaints final : public QObject {
public:
    // Installed on qApp, so it sees the events of the program's other objects too and picks out
    // the splash by its object name. It returns false in every case, because true would swallow
    // the event and the splash would never be painted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("frmSplash"))
            ++count;
        return false;
    }
    int count = 0;
};

// Notes what the reader could see when a message box came up.
class WatchingMessages final : public platform::MessageService {
public:
    // Answers Ok at once, so a start that fails runs on to its end with nobody there to press a
    // button. Each call adds one entry to shown and one to splashShown, so the same index in both
    // means the same message.
    platform::Answer show(QWidget*, platform::Icon icon, platform::Buttons buttons, const QString& title,
                          const QString& text) override {
        shown.push_back({icon, buttons, title, text, {}});
        const app::frmSplash* splash = app::splash();
        // Being visible is not enough: the window must also be exposed on the screen and have been
        // painted at least once. With no counter set in paints the result is false, whatever the
        // splash does.
        splashShown.push_back(splash && splash->isVisible() && splash->windowHandle() &&
                              splash->windowHandle()->isExposed() && paints && paints->count > 0);
        return platform::Answer::Ok;
    }
    std::vector<test::ShownMessage> shown;
    std::vector<bool> splashShown;
    // Borrowed, not owned: it points to a counter on the stack of the test that sets it.
    const SplashPaints* paints = nullptr;
};

} // namespace

// The program's start and end: the start order, the splash, the window's size and place,
// the settings read at the start and written at the close, and the two ways of failing.
class StartupTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;
    std::unique_ptr<test::ReaderHome> m_home;
    // Owned by platform::services(); this pointer only looks at it and is renewed by init() for
    // the next test.
    WatchingMessages* m_messages = nullptr;

    // Must run after installRecordingServices(), so that this service is the one left in place.
    // Messages therefore land in m_messages, and the tests here read them there rather than in
    // m_services.
    void watchMessages() {
        auto watching = std::make_unique<WatchingMessages>();
        // The plain pointer is taken before the move, which leaves watching empty.
        m_messages = watching.get();
        platform::services().messages = std::move(watching);
    }

private slots:
    void init() {
        m_services = test::installRecordingServices();
        m_home = std::make_unique<test::ReaderHome>();
        watchMessages();
    }
    // Runs even when a check has ended the test early, so a splash left open does not reach the
    // next test.
    void cleanup() {
        app::closeSplash();
        m_home.reset();
    }

    void aFirstRunShowsTheDefaults() {
        QVERIFY(m_home->writeBook(twoSections()));
        const auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(main);
        const test::ReaderDriver ui(*main);
        QVERIFY(!app::splash());
        QVERIFY(main->isVisible());
        const QFont font = ui.txtMain()->font();
        QCOMPARE(font.family(), QStringLiteral("Times New Roman"));
        QCOMPARE(font.pointSizeF(), 12.0);
        QVERIFY(!font.bold() && !font.italic());
        for (QPlainTextEdit* box : {ui.txtMain(), ui.txtNote()}) {
            QCOMPARE(box->font(), font);
            QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::white));
            QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::blue));
        }
        QVERIFY(ui.item(reader::MenuItem::SectionsChoice, 4)->isChecked());
        QVERIFY(main->action(reader::MenuItem::NoteWindow)->isChecked());
        QVERIFY(ui.txtNote()->isVisible());
        for (QAction* size : ui.menuArray(QStringLiteral("mnuFont"), 5))
            QVERIFY(!size->isChecked());
        // Each section's text is followed by a blank line, the last one too, and line ends come
        // back as CR LF.
        QCOMPARE(platform::textbox::text(ui.txtMain()), QStringLiteral("First\r\n\r\nSecond\r\n\r\n"));
        // The page range comes from the page numbers of the sections shown: 1 for the first and 2
        // for the second.
        QCOMPARE(main->windowTitle(), QStringLiteral("The Velmoran - Section: Part One  pp.1-2"));
        QCOMPARE(ui.cmbGoto()->count(), 2);
        QCOMPARE(ui.cmbGoto()->currentText(), QStringLiteral("Part One"));
        QVERIFY(m_messages->shown.empty());
    }

    // Qt Test pairs this table with the slot of the same name without _data, which stands further
    // down, and runs that slot once for each row.
    void theWindowTakesMostOfTheScreenAtTheTopLeft_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1280 x 1024") << QSize(1280, 1024);
        QTest::newRow("640 x 480") << QSize(640, 480);
    }

    // A book opened for the first time shows its first page at once and gains its find index in the
    // background, a line under the page telling how far that has got, gone when it is done; opened
    // again, it has the index and shows no line.
    void aBookOpenedForTheFirstTimeGainsItsIndexInTheBackground() {
        QVERIFY(m_home->writeBook(twoSections()));
        {
            const auto main = app::startProgram(m_home->state, m_home->store);
            QVERIFY(main);
            const test::ReaderDriver ui(*main);
            QCOMPARE(platform::textbox::text(ui.txtMain()), QStringLiteral("First\r\n\r\nSecond\r\n\r\n"));
            QVERIFY(m_services.progress->shown.empty()); // no window in the reader's way
            auto* line = main->findChild<QLabel*>(QStringLiteral("lblIndexing"));
            // The index may already be finished by now, so a missing line is no failure; only a
            // line that is there has its text checked.
            if (line)
                QVERIFY(line->text().startsWith(QStringLiteral("Preparing the book for quick finding: ")));
            QTRY_VERIFY(!main->findChild<QLabel*>(QStringLiteral("lblIndexing")));
            QVERIFY(main->book()->hasCurrentIndex());
        }
        const auto again = app::startProgram(m_home->state, m_home->store);
        QVERIFY(again);
        const test::ReaderDriver uiAgain(*again);
        // Checked without waiting: on the second start the line must not appear even for a moment,
        // since the index is already there.
        QVERIFY(!again->findChild<QLabel*>(QStringLiteral("lblIndexing")));
        QVERIFY(again->book()->hasCurrentIndex());
    }

    // The book is opened on a thread of its own while the window is made. One that appears, or is put
    // in its place, before the load step is the one the page shows.
    void theLoadStepReadsTheBookAsItIsThen() {
        // The first pass replaces a book that was there when the window was made; the second lets
        // a book appear where there was none.
        for (const bool bookAtFirst : {true, false}) {
            // Removes the book left by the pass before, without which the second pass would not
            // begin with no book.
            QFile::remove(m_home->bookPath());
            if (bookAtFirst)
                QVERIFY(m_home->writeBook(twoSections()));
            // The steps of a start are taken by hand here, so that the book file can be changed
            // between the making of the window and load().
            feast::InitLookupTables(m_home->state);
            m_home->store.LoadSettings();
            reader::frmMain main(m_home->state, m_home->store);
            QVERIFY(m_home->writeBook({section(1, 1, QStringLiteral("Part One"), QStringLiteral("Replaced"))}));
            QVERIFY(main.load());
            QCOMPARE(platform::textbox::text(test::ReaderDriver(main).txtMain()), QStringLiteral("Replaced\r\n\r\n"));
            QVERIFY(m_messages->shown.empty());
        }
    }

    void theWindowTakesMostOfTheScreenAtTheTopLeft() {
        QFETCH(QSize, screen);
        // Must be set before the start, because the window takes its size from the screen then.
        m_services.screen->size = screen;
        QVERIFY(m_home->writeBook(twoSections()));
        const auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(main);
        QCOMPARE(main->pos(), QPoint(0, 0));
        // Worked out in twips and turned back into pixels at the end. At 15 twips to the pixel,
        // for example, 1280 pixels are 19200 twips; 0.98 of that is 18816 twips, or 1254.4 pixels
        // before rounding.
        QCOMPARE(main->width(), platform::twipsToPx(0.98 * platform::pxToTwips(screen.width())));
        QCOMPARE(main->height(), platform::twipsToPx(0.95 * platform::pxToTwips(screen.height())));
        // The window never gets smaller than 1000 twips either way.
        main->resize(20, 20);
        QTRY_COMPARE(main->width(), platform::twipsToPx(1000));
        QCOMPARE(main->height(), platform::twipsToPx(1000));
    }

    void fillingTheSectionListMovesNobody() {
        QVERIFY(m_home->writeBook({section(1, 1, QStringLiteral("Preface"), QStringLiteral("First")),
                                   section(2, 2, QStringLiteral("Part One"), QStringLiteral("Second"))}));
        const auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(main);
        const test::ReaderDriver ui(*main);
        // The list shows Part One, which is section 2, while the cursor and the page stay at
        // section 1. A selection made by filling the list must not count as a choice by the
        // reader.
        QCOMPARE(ui.cmbGoto()->currentText(), QStringLiteral("Part One"));
        QCOMPARE(ui.cursor().field(u"ID").toInt(), 1);
        QVERIFY(platform::textbox::text(ui.txtMain()).startsWith(QStringLiteral("First")));
        QVERIFY(m_messages->shown.empty());
        // Must be down again once the start is over, not left set from the filling of the list.
        QVERIFY(!main->state().SuppressLocate);
    }

    void theNoteHeightStartsAt700() {
        QVERIFY(m_home->writeBook(twoSections()));
        m_home->writeSettings({QStringLiteral("[Settings]"), QStringLiteral("NoteHeight=1200")});
        const auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(main);
        const test::ReaderDriver ui(*main);
        // The 1200 from the file is overridden, in the settings record as well as in the layout
        // and the box on the screen.
        QCOMPARE(m_home->store.SettingsRecord().NoteHeight, qint16(700));
        QCOMPARE(main->layoutTwips().txtNote.height, 700.0);
        QCOMPARE(ui.txtNote()->height(), platform::twipsToPx(700));
    }

    void theSplashIsCentredUntilTheMainWindowHasLoaded() {
        // The not-found message comes during the load, while the splash is up and painted.
        SplashPaints paints;
        // In place before the start, or the paintings that the message service asks about would go
        // uncounted. No book has been written in this test, so the start is bound to fail.
        qApp->installEventFilter(&paints);
        m_messages->paints = &paints;
        const auto main = app::startProgram(m_home->state, m_home->store);
        qApp->removeEventFilter(&paints);
        QVERIFY(!main);
        // Comparing the whole list checks two things at once: there was exactly one message, and
        // the splash was on the screen when it came.
        QCOMPARE(m_messages->splashShown, std::vector<bool>{true});
        QVERIFY(!app::splash());

        app::showSplash();
        app::frmSplash* splash = app::splash();
        QVERIFY(splash && splash->isVisible());
        QCOMPARE(splash->lblTitle->text(), QStringLiteral("The Velmoran"));
        QCOMPARE(splash->size(), QSize(platform::twipsToPx(4635), platform::twipsToPx(1815)));
        // Centred on a screen of 19200 by 15360 twips: (19200 - 4635) / 2 = 7282.5 from the left
        // and (15360 - 1815) / 2 = 6772.5 from the top. The halves are kept until the conversion
        // to pixels.
        QCOMPARE(splash->pos(),
                 QPoint(platform::twipsToPx((19200 - 4635) / 2.0), platform::twipsToPx((15360 - 1815) / 2.0)));
        QCOMPARE(app::splashBanner().size(), QSize(289, 30));
        QCOMPARE(app::splashBanner().format(), QImage::Format_Indexed8);
        app::closeSplash();
        QVERIFY(!app::splash());
    }

    void aHomeGivesBackTheWorkingFolder() {
        // The home made by init() has changed the working folder itself, so it has to go before
        // the folder to come back to is chosen.
        m_home.reset();
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        const QString before = QDir::currentPath();
        {
            test::ReaderHome home;
            QVERIFY(QDir::currentPath() != before);
        }
        QCOMPARE(QDir::currentPath(), before);
        m_home = std::make_unique<test::ReaderHome>();
    }

    void centringKeepsFractions() {
        // (9600 - 4635) / 2 = 2482.5 and (7200 - 1815) / 2 = 2692.5; whole-number division would
        // lose both halves.
        QCOMPARE(platform::centredPosition(QSizeF(9600, 7200), QSizeF(4635, 1815)), QPointF(2482.5, 2692.5));
    }

    void aBookInTheWorkingFolderKeepsItsBareName() {
        // A bare name lands in the working folder, which the home has set. The book must keep that
        // name and not be turned into a full path.
        QVERIFY(!test::makeBook(QStringLiteral("velmo.mdb"), twoSections()).isEmpty());
        const auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(main);
        const test::ReaderDriver ui(*main);
        QCOMPARE(ui.cursor().databasePath(), QStringLiteral("velmo.mdb"));
        QVERIFY(platform::textbox::text(ui.txtMain()).startsWith(QStringLiteral("First")));
    }

    void aFileThatIsNoBookIsToldAndLeftAlone() {
        const QByteArray garbage("This is not a database at all.\r\n");
        {
            // The inner block closes the file, so all the bytes are on disk before the program
            // reads them.
            QFile file(m_home->bookPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        const auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(!main);
        QCOMPARE(m_messages->shown.size(), std::size_t(1));
        QCOMPARE(m_messages->shown.front().icon, platform::Icon::Critical);
        QVERIFY2(m_messages->shown.front().text.contains(QStringLiteral("velmo.mdb")),
                 qPrintable(m_messages->shown.front().text));
        QVERIFY(m_messages->shown.front().text.contains(QStringLiteral("not a book database")));
        QCOMPARE(readFile(m_home->bookPath()), garbage);
        // A start that failed must not leave a settings file behind.
        QVERIFY(!QFile::exists(m_home->settingsPath()));
    }

    void aBookWithoutSectionsIsToldOnceAndEndsTheProgram() {
        QVERIFY(m_home->writeBook({}));
        const auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(!main);
        QCOMPARE(m_messages->shown.size(), std::size_t(1));
        QCOMPARE(m_messages->shown.front().icon, platform::Icon::Critical);
        QCOMPARE(m_messages->shown.front().text,
                 QStringLiteral("The book \"%1\" holds no sections, so there is nothing to read.")
                     .arg(QDir::toNativeSeparators(m_home->bookPath())));
        QVERIFY(!QFile::exists(m_home->settingsPath()));
    }

    void theSettingsWrittenAtCloseAreReadAtTheNextStart() {
        QVERIFY(m_home->writeBook(twoSections()));
        // Keys as another hand wrote them: any letter case reads the same.
        m_home->writeSettings({QStringLiteral("[Settings]"), QStringLiteral("Forecolor=255"),
                               QStringLiteral("paragraphsperpage=3"), QStringLiteral("FONTNAME=Arial")});
        {
            const auto main = app::startProgram(m_home->state, m_home->store);
            QVERIFY(main);
            const test::ReaderDriver ui(*main);
            // The colour is stored with red in its lowest byte, so 255 reads as full red with no
            // green or blue.
            QCOMPARE(ui.txtMain()->palette().color(QPalette::Text), QColor(Qt::red));
            QVERIFY(ui.item(reader::MenuItem::SectionsChoice, 3)->isChecked());
            QCOMPARE(ui.txtMain()->font().family(), QStringLiteral("Arial"));
            // Three settings are changed through the menus: 7 sections in place of 3, the size
            // item that gives 17 points, and the note window turned off. The second start has to
            // show all three.
            ui.item(reader::MenuItem::SectionsChoice, 7)->trigger();
            ui.item(reader::MenuItem::FontSizeChoice, 2)->trigger();
            main->action(reader::MenuItem::NoteWindow)->trigger();
            main->close();
            QCOMPARE(m_home->ends, 1);
            QCOMPARE(m_home->lastExitCode, 0);
        }
        const QString written = m_home->readSettings();
        QVERIFY2(written.contains(QStringLiteral("ParagraphsPerPage=7")), qPrintable(written));
        // Empties the record kept in memory, so that what the second start shows can only come
        // from the file.
        m_home->store.setSettingsRecord({});
        const auto again = app::startProgram(m_home->state, m_home->store);
        QVERIFY(again);
        const test::ReaderDriver uiAgain(*again);
        QVERIFY(uiAgain.item(reader::MenuItem::SectionsChoice, 7)->isChecked());
        QCOMPARE(uiAgain.txtMain()->font().pointSizeF(), 17.0);
        QCOMPARE(uiAgain.txtMain()->palette().color(QPalette::Text), QColor(Qt::red));
        QVERIFY(!again->action(reader::MenuItem::NoteWindow)->isChecked());
        QVERIFY(!uiAgain.txtNote()->isVisible());
        // A note box that is turned off is also laid out far to the left of the window, at -20000
        // twips.
        QCOMPARE(again->layoutTwips().txtNote.left, -20000.0);
    }

    void exitEndsTheProgramLikeTheCloseBox() {
        QVERIFY(m_home->writeBook(twoSections()));
        const auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(main);
        const test::ReaderDriver ui(*main);
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        ui.txtMain()->setFocus();
        // In a text box Ctrl+X normally means cut. The focus is put there on purpose, to show that
        // the window's exit key wins.
        QTest::keyClick(ui.txtMain(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m_home->ends, 1);
        QVERIFY(!main->isVisible());
        QVERIFY(QFile::exists(m_home->settingsPath()));
    }
};

VELMO_TEST(StartupTest)
#include "tst_startup.moc"
