// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"
#include "data/store/Book.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "support/MainWindow.h"
#include "support/ReaderDriver.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using velmo::test::section;

namespace {

// The button labels in the order the box shows them. Answers are given as positions, and this
// first button is there only when a sample is installed, so the positions of the other two shift
// by one without it.
const QString kCopy = QStringLiteral("Copy the Sample and Open It");
const QString kOpen = QStringLiteral("Open a Book…");
const QString kClose = QStringLiteral("Close");

// Neither section has a note, so a note found in the sample later could only have been written
// there by the program.
std::vector<data::Section> sampleRows() {
    return {section(1, 1, QStringLiteral("I"), QStringLiteral("In the beginning")),
            section(2, 2, QStringLiteral("II"), QStringLiteral("And the earth"))};
}

} // namespace

// A start without a book: the reader is told, and offered the sample, a book of their
// own choosing, or the end.
class FirstRunTest final : public test::ReaderTest {
    Q_OBJECT

    QTemporaryDir m_shared;
    // The value found by init(), put back by cleanup(), so that the change does not reach tests
    // run later in this process.
    QByteArray m_oldDataDirs;

    // An installed sample, in the second shared data folder (the first is a place the book itself is looked for).
    QString installSample() {
        // The program is expected to look for velmo/velmo.mdb below a shared data folder.
        const QString sample = m_shared.filePath(QStringLiteral("second/velmo/velmo.mdb"));
        // An empty result means that the folder or the book could not be made; the tests check for
        // it before they start the program.
        if (!QDir().mkpath(QFileInfo(sample).absolutePath()) || test::makeBook(sample, sampleRows()).isEmpty())
            return {};
        // No one may write to the installed file. A copy that kept these permissions could not
        // take notes, which is what the copying test checks.
        QFile::setPermissions(sample, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return sample;
    }

    // The path shown is the one in the data folder, where the book is missing; the sentence about
    // the sample is added only when there is one to copy.
    QString expectedText(bool withSample) const {
        QString text = QStringLiteral("Unable to find: velmo.mdb\r\n\r\nPlease make sure it is in the same directory "
                                      "as this program.\r\n\r\nPut your book at %1, or choose a book kept elsewhere "
                                      "with Open a Book….")
                           .arg(QDir::toNativeSeparators(m_home->bookPath()));
        if (withSample)
            text += QStringLiteral(" To begin with the sample book that came with the program, Copy the Sample and "
                                   "Open It copies it there, where your notes can be written.");
        return text;
    }

private slots:
    void init() {
        ReaderTest::init();
        m_oldDataDirs = qgetenv("XDG_DATA_DIRS");
        // Replaces the list of shared data folders, so a sample installed on the machine itself
        // cannot be found. If m_shared is /tmp/x, the value is /tmp/x/first:/tmp/x/second.
        qputenv(
            "XDG_DATA_DIRS",
            (m_shared.filePath(QStringLiteral("first")) + u':' + m_shared.filePath(QStringLiteral("second"))).toUtf8());
    }
    void cleanup() {
        ReaderTest::cleanup();
        qputenv("XDG_DATA_DIRS", m_oldDataDirs);
        // m_shared lives as long as the test object, not one test, so it is emptied and made again
        // here. Otherwise the sample from the row "a sample installed" would still be found in the
        // row "no sample".
        QDir(m_shared.path()).removeRecursively();
        QDir().mkpath(m_shared.path());
    }

    void theBoxTellsWhatIsMissingAndOffersWhatCanBeDone_data() {
        QTest::addColumn<bool>("withSample");
        QTest::newRow("a sample installed") << true;
        QTest::newRow("no sample") << false;
    }
    void theBoxTellsWhatIsMissingAndOffersWhatCanBeDone() {
        QFETCH(bool, withSample);
        if (withSample)
            QVERIFY(!installSample().isEmpty());
        // Close is the last button: position 2 of three with the sample, position 1 of two
        // without.
        m_services.messages->choiceAnswers = {withSample ? 2 : 1}; // Close
        QVERIFY(!app::startProgram(m_home->state, m_home->store));
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        const test::ShownMessage& box = m_services.messages->shown[0];
        QCOMPARE(box.icon, platform::Icon::Critical);
        QCOMPARE(box.title, QStringLiteral("The Velmoran"));
        QCOMPARE(box.text, expectedText(withSample));
        QCOMPARE(box.choices, withSample ? QStringList({kCopy, kOpen, kClose}) : QStringList({kOpen, kClose}));
        // Closing writes nothing: no settings, no book.
        QVERIFY(!QFile::exists(m_home->settingsPath()));
        QVERIFY(!QFile::exists(m_home->bookPath()));
    }

    void theSampleIsCopiedIntoTheDataFolderAndOpensForNotes() {
        const QString sample = installSample();
        QVERIFY(!sample.isEmpty());
        // With the sample installed, position 0 is the copy button.
        m_services.messages->choiceAnswers = {0};
        const auto main = app::startProgram(m_home->state, m_home->store);
        QVERIFY(main);
        const test::ReaderDriver ui(*main);
        // The book opened must be the copy in the data folder, not the installed sample.
        QCOMPARE(ui.cursor().databasePath(), m_home->bookPath());
        QVERIFY(!ui.cursor().book()->isReadOnly());
        QVERIFY(QFileInfo(m_home->bookPath()).isWritable());
        ui.cursor().editNote(QStringLiteral("mine"));
        // The edit is pending until it is flushed; only then can reading the rows from the book
        // show it.
        QVERIFY(ui.cursor().flushNote());
        QCOMPARE(*ui.cursor().book()->readAll()[0].note, QStringLiteral("mine"));
        // The installed sample is as it was.
        QVERIFY(!data::Book::open(sample).value()->readAll()[0].note);
        // The one box is the offer itself: copying and opening the sample brought up no further
        // message.
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
    }

    void aBookChosenInTheOpenDialogOpensAndIsTriedFirstNextTime() {
        // No sample is installed here, so position 0 in the box is "Open a Book…".
        const QString elsewhere = test::makeBook(m_shared.filePath(QStringLiteral("mine.mdb")), sampleRows());
        QVERIFY(!elsewhere.isEmpty());
        // A dialog cancelled brings the box back.
        m_services.messages->choiceAnswers = {0, 0};
        // The steps are: box, dialog cancelled, box again, dialog answered with the path. That is
        // why two boxes and two dialog requests are counted below.
        m_services.dialogs->openAnswers = {std::nullopt, elsewhere};
        {
            const auto main = app::startProgram(m_home->state, m_home->store);
            QVERIFY(main);
            const test::ReaderDriver ui(*main);
            QCOMPARE(ui.cursor().databasePath(), elsewhere);
            QCOMPARE(m_services.dialogs->openRequests.size(), std::size_t(2));
            QCOMPARE(m_services.dialogs->openRequests[0].title, QStringLiteral("Open a Book"));
            QCOMPARE(m_services.messages->shown.size(), std::size_t(2));
            QVERIFY(m_services.messages->shown[1].text.contains(QStringLiteral("Unable to find")));
            // The first window is closed, and then destroyed at the end of the block, before the
            // settings are read back, as between two sessions.
            QVERIFY(main->close());
        }
        QVERIFY(QFile(m_home->settingsPath()).open(QIODevice::ReadOnly));
        QVERIFY(m_home->readSettings().contains(QStringLiteral("BookFile=") + elsewhere));

        // Next time, even with a book in the usual place, the chosen one is opened, and nothing is asked.
        QVERIFY(m_home->writeBook({section(9, 9, QStringLiteral("IX"), QStringLiteral("Other"))}));
        // Both starts share this store. With the path cleared from memory, the second start can
        // only learn it from the settings file.
        m_home->store.BookFile.clear();
        // Drops the two boxes of the first start, so that the last check counts only what the
        // second one shows.
        m_services.messages->shown.clear();
        const auto again = app::startProgram(m_home->state, m_home->store);
        QVERIFY(again);
        const test::ReaderDriver uiAgain(*again);
        QCOMPARE(uiAgain.cursor().databasePath(), elsewhere);
        QVERIFY(m_services.messages->shown.empty());
    }
};

VELMO_TEST(FirstRunTest)
#include "tst_firstrun.moc"
