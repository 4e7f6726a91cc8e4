// SPDX-License-Identifier: GPL-3.0-or-later
#include "JetFixtures.h"
#include "data/finding/BookCursor.h"
#include "data/finding/Criterion.h"
#include "data/interchange/JetBook.h"
#include "data/store/Book.h"
#include "data/store/DatabaseLocation.h"
#include "platform/TextBox.h"
#include "reader/JetStartup.h"
#include "reader/frmMain.h"
#include "support/Files.h"
#include "support/MainWindow.h"
#include "support/ReaderDriver.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace velmo;
using namespace velmo::test::jet;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using velmo::test::checksum;
using velmo::test::readFile;
using velmo::test::writeFile;

namespace {

// Gives a path the way the message texts print it, with native separators and inside plain double
// quotes. The expected texts that name a file or folder by its path go through here.
QString shown(const QString& path) {
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

// Builds the full expected text of the question. The path is quoted by shown, while kept is a bare
// file name such as velmo.mdb.access, because the text already says it lies in the same folder.
// Both values go into one arg call, which fills the places in a single pass, so a percent sign and
// digit inside a path is not taken for a place.
QString question(const QString& path, const QString& kept) {
    return QStringLiteral("The book %1 is a Microsoft Access database. Before it can be read here it must be "
                          "converted; every section and all your notes are carried over.\r\n\r\n"
                          "The original file is kept, unchanged, in the same folder under the name \"%2\".\r\n\r\n"
                          "Convert the book now? If you answer No, the program closes and nothing is changed.")
        .arg(shown(path), kept);
}

// The closing sentence that the refusals share. It starts with a blank line because it is appended
// straight to the message that gives the reason.
const QString kLeftAsItWas =
    QStringLiteral("\r\n\r\nThe file has been left as it was, and the program will now close.");

// Hidden and system entries are listed too, so a leftover working file or a broken link would show
// up in the comparisons. Sorting by name makes the result comparable with a fixed list; subfolders
// are not listed.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Notes, of each message box, whether a progress window was still up behind it.
class MessagesOverProgress final : public platform::MessageService {
public:
    // Keeps a reference, not a copy, so the recording must outlive this object and is seen as it
    // stands when a message appears.
    explicit MessagesOverProgress(const test::RecordingProgress& progress) : m_progress(progress) {}
    platform::Answer show(QWidget*, platform::Icon, platform::Buttons buttons, const QString&,
                          const QString&) override {
        // Looks through the windows recorded so far at the moment the message is shown; one that
        // is still open makes the entry true. One entry is added per message, so the length of the
        // list also counts the messages.
        progressUp.push_back(std::any_of(m_progress.shown.begin(), m_progress.shown.end(),
                                         [](const test::ShownProgress& p) { return p.open; }));
        // A question is answered Yes so that the conversion runs on and its own progress can be
        // recorded.
        return buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
    }
    std::vector<bool> progressUp;

private:
    const test::RecordingProgress& m_progress;
};

// The last step of each stage of a progress window (a stage's steps read alike but for their numbers), and
// whether every stage
// counted up to its end.
struct Stages {
    // One entry per stage in the order the stages ran, each holding the full text of that stage's
    // last step, numbers included.
    QStringList lastSteps;
    // Stays true as long as no step falls back within its stage or passes its total. That a stage
    // reached its end is seen from lastSteps, where the text must read n of n.
    bool countedUp = true;
};

// Splits the recorded steps into stages by their text with the numbers taken out. "section 1 of
// 1,200" and "section 2 of 1,200" both become "section  of " and so belong to one stage, while a
// change from "reading" to "writing" starts the next.
Stages stagesOf(const test::ShownProgress& shown) {
    Stages stages;
    QString stage;
    qint64 previous = -1;
    for (const auto& step : shown.steps) {
        // The comma is in the set because large numbers may be printed with grouped digits; left
        // in, it would make step 1,000 look like a new stage after step 999.
        static const QRegularExpression counts(QStringLiteral("[0-9,]+"));
        const QString name = QString(step.text).remove(counts);
        if (name != stage) {
            stage = name;
            // Each stage counts afresh, so its first step may be lower than the last of the stage
            // before; -1 lets it start at zero.
            previous = -1;
            stages.lastSteps << QString();
        }
        // Equal counts in a row are accepted, a lower one is not. The flag is carried along, so
        // one bad step in an early stage still shows at the end.
        stages.countedUp = stages.countedUp && step.done >= previous && step.done <= step.total;
        previous = step.done;
        // Overwritten at each step, so what remains when the stage changes is its last text.
        stages.lastSteps.last() = step.text;
    }
    return stages;
}

} // namespace

// The question at start, both answers, the kept original and the converted book.
class JetStartupTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;
    // Replaced before each test, which deletes the previous folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Puts a copy of a fixture into the temporary folder and returns its path, or an empty path if
    // the copy could not be written. Damage is done to the bytes in memory, so the fixture itself
    // stays as it is for the other tests.
    QString book(const QString& fixture, const QString& name = QStringLiteral("velmo.mdb"), const Damage& damage = {}) {
        QByteArray bytes = readFile(fixture);
        if (damage)
            damage(bytes);
        const QString path = m_dir->filePath(name);
        return writeFile(path, bytes) ? path : QString();
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so the rows do
    // not share a folder or recorded messages.
    void init() {
        m_services = test::installRecordingServices();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void convertsTheBookOnYes_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("Jet 4") << jet4Fixture();
        QTest::newRow("Jet 3") << jet3Fixture();
    }

    void convertsTheBookOnYes() {
        QFETCH(QString, fixture);
        const QString path = book(fixture);
        // Taken before the conversion, because afterwards the same path holds the converted book.
        const QByteArray original = checksum(path);
        m_services.messages->answers = {Answer::Yes};

        QVERIFY(reader::offerJetConversion(nullptr, path));

        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        const test::ShownMessage& asked = m_services.messages->shown[0];
        QCOMPARE(asked.icon, Icon::Question);
        QCOMPARE(asked.buttons, Buttons::YesNo);
        QCOMPARE(asked.title, QStringLiteral("The Velmoran"));
        QCOMPARE(asked.text, question(path, QStringLiteral("velmo.mdb.access")));

        // The exact list also shows that no working file of the conversion is left in the folder.
        QCOMPARE(filesIn(m_dir->path()),
                 (QStringList{QStringLiteral("velmo.mdb"), QStringLiteral("velmo.mdb.access")}));
        // The kept file must have the original's bytes under its new name, not merely hold an
        // equivalent database.
        QCOMPARE(checksum(path + QStringLiteral(".access")), original);
        QVERIFY(!data::isJetFile(path));
        const auto converted = data::Book::open(path);
        QVERIFY2(converted.ok(), qPrintable(converted.error()));
        QVERIFY(!(*converted)->isReadOnly());
        // The expected sections come from a separate text fixture, so the comparison does not rest
        // on what the Access reader itself returns.
        const std::vector<data::Section> expected = tsvRows(tsvFixture());
        // The sizes are compared first because their failure prints both numbers, whereas the full
        // comparison below can only say that something differs.
        QCOMPARE((*converted)->readAll().size(), expected.size());
        QVERIFY((*converted)->readAll() == expected);
        // Checks the expected data itself: with 25 notes among the sections, the equality above
        // does cover the carrying over of notes.
        QCOMPARE(
            std::count_if(expected.begin(), expected.end(), [](const data::Section& s) { return s.note.has_value(); }),
            std::ptrdiff_t(25));
    }

    // Reading the book before the question, and converting it after, each show how far they have got, section
    // by section; neither stays up behind a message.
    void showsHowFarTheConversionHasGot() {
        const QString path = book(jet4Fixture());
        auto messages = std::make_unique<MessagesOverProgress>(*m_services.progress);
        // The reference is taken before the pointer is moved away. It stays valid because the move
        // hands over ownership and leaves the object where it is.
        const MessagesOverProgress& seen = *messages;
        // Takes the place of the recorder in m_services, so in this test the messages are read
        // from seen and no answers are set.
        platform::services().messages = std::move(messages);

        QVERIFY(reader::offerJetConversion(nullptr, path));

        // A single false says two things: just one message was shown, and no progress window was
        // open at that time.
        QCOMPARE(seen.progressUp, std::vector<bool>{false});
        const auto& shown = m_services.progress->shown;
        // The first window belongs to the reading before the question, the second to the
        // conversion after the Yes.
        QCOMPARE(shown.size(), std::size_t(2));
        QVERIFY(!shown[0].open && !shown[1].open);
        const qint64 n = qint64(tsvRows(tsvFixture()).size());
        const Stages reading = stagesOf(shown[0]);
        QVERIFY(reading.countedUp);
        // Both places are filled by the one arg call, so the last step must name section n of n.
        // The L prints n with the locale's digit grouping, for example 1,200 in an English locale.
        QCOMPARE(reading.lastSteps,
                 QStringList{QStringLiteral("Reading the Access book velmo.mdb: section %L1 of %L1").arg(n)});
        const Stages converting = stagesOf(shown[1]);
        QVERIFY(converting.countedUp);
        // The order matters: all sections are read, then written, and then the book is prepared
        // for finding. Percentages are numbers too, so that last part counts as one stage.
        QCOMPARE(converting.lastSteps,
                 (QStringList{QStringLiteral("Converting the book velmo.mdb: reading section %L1 of %L1").arg(n),
                              QStringLiteral("Converting the book velmo.mdb: writing section %L1 of %L1").arg(n),
                              QStringLiteral("Converting the book velmo.mdb: preparing it for finding, 100% done")}));
    }

    void keepsTheOriginalUnderANameThatOverwritesNothing() {
        const QString fixture = jet4Fixture();
        const QString path = book(fixture);
        const QByteArray original = checksum(path);
        // Takes the first name the original would be kept under.
        QVERIFY(writeFile(path + QStringLiteral(".access"), "an older copy"));
        // Takes the second name with a link whose target does not exist. QFile::exists follows
        // links and reports such a name as free, so this case covers a name that is taken though
        // nothing can be opened there.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone")), path + QStringLiteral(".access.1")));
        m_services.messages->answers = {Answer::Yes};

        QVERIFY(reader::offerJetConversion(nullptr, path));

        // With .access and .access.1 taken, the next name is .access.2, and the question must
        // already announce it before anything is converted.
        QCOMPARE(m_services.messages->shown.at(0).text, question(path, QStringLiteral("velmo.mdb.access.2")));
        QCOMPARE(readFile(path + QStringLiteral(".access")), QByteArray("an older copy"));
        // The link must still be there and still point at the missing file, neither replaced nor
        // written through.
        QCOMPARE(QFileInfo(path + QStringLiteral(".access.1")).symLinkTarget(),
                 m_dir->filePath(QStringLiteral("gone")));
        QCOMPARE(checksum(path + QStringLiteral(".access.2")), original);
        QVERIFY(data::Book::open(path).ok());
    }

    void touchesNothingOnNo() {
        const QString fixture = jet4Fixture();
        const QString path = book(fixture);
        const QByteArray original = checksum(path);
        m_services.messages->answers = {Answer::No};

        QVERIFY(!reader::offerJetConversion(nullptr, path));

        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, Icon::Question);
        // The list shows that neither a kept copy nor a half-made book was left after the No.
        QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("velmo.mdb")});
        QCOMPARE(checksum(path), original);
    }

    // A book that cannot be read is refused at once, without a question.
    void refusesABadBookWithoutAsking_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Damage>("damage");
        // Each row gives the whole reason word for word; the shared closing sentence is added by
        // the test.
        QTest::addColumn<QString>("message"); // %1 is the file, as shown
        const QString jet4 = jet4Fixture();
        // The replacement is as long as the name it replaces, so nothing else in the file moves
        // and the missing name is the one thing wrong.
        QTest::newRow("no tblMain") << jet4 << Damage([](QByteArray& b) { patchOnPages(b, 1, "tblMain", "tblMaix"); })
                                    << QStringLiteral("The book %1 has no table named tblMain, so it holds no book.");
        QTest::newRow("no body column") << jet3Fixture()
                                        << Damage([](QByteArray& b) { patchOnPages(b, 2, "body", "bodx"); })
                                        << QStringLiteral("The table tblMain in the book %1 lacks the column body.");
        // 523288 bytes plus the 1000 cut off make 524288, which is 128 pages of 4096 bytes. What
        // is left is no multiple of the page size.
        QTest::newRow("cut short") << jet4 << Damage([](QByteArray& b) { b.chop(1000); })
                                   << QStringLiteral("The book %1 is damaged: the file is cut short (523288 bytes, not "
                                                     "a whole number of pages).");
        // The database kind is written as 15 characters from byte 4 on. Text of the same length
        // keeps the rest of the header in place.
        QTest::newRow("ACE") << jet4 << Damage([](QByteArray& b) { b.replace(4, 15, "Standard ACE DB"); })
                             << QStringLiteral("The book %1 is an Access 2007 or later database (.accdb), which cannot "
                                               "be read. Open it in Microsoft Access and save it as an Access "
                                               "2002-2003 database (.mdb).");
        // With pages of 4096 bytes, offset 8192 is the start of page 2, counted from zero, and the
        // whole page is zeroed. The file keeps its length, so the cut-short check does not catch
        // it.
        QTest::newRow("catalog cleared") << jet4
                                         << Damage([](QByteArray& b) { b.replace(8192, 4096, QByteArray(4096, 0)); })
                                         << QStringLiteral("The book %1 is damaged: its list of tables cannot be read. "
                                                           "Microsoft Access may be able to repair it (Compact and "
                                                           "Repair Database).");
    }

    void refusesABadBookWithoutAsking() {
        QFETCH(QString, fixture);
        QFETCH(Damage, damage);
        QFETCH(QString, message);
        const QString path = book(fixture, QStringLiteral("velmo.mdb"), damage);
        // This is the sum of the damaged copy, since a refused book must stay exactly as it was
        // found, damage included.
        const QByteArray original = checksum(path);

        QVERIFY(!reader::offerJetConversion(nullptr, path));

        // One message in all, and a critical one, means that the question did not come first.
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        const test::ShownMessage& told = m_services.messages->shown[0];
        QCOMPARE(told.icon, Icon::Critical);
        QCOMPARE(told.buttons, Buttons::Ok);
        QCOMPARE(told.title, QStringLiteral("The Velmoran"));
        QCOMPARE(told.text, message.arg(shown(path)) + kLeftAsItWas);
        QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("velmo.mdb")});
        QCOMPARE(checksum(path), original);
    }

    // The book reads, but the original cannot be kept: its name, with ".access"
    // added, is longer than a file name may be.
    void putsEverythingBackWhenTheOriginalCannotBeKept() {
        const QString fixture = jet4Fixture();
        // 250 letters and .mdb make 254 characters, which fits the usual limit of 255 bytes. With
        // .access added it would be 261, so the book can be created but not kept under the longer
        // name.
        const QString name = QString(250, QLatin1Char('v')) + QStringLiteral(".mdb");
        const QString path = book(fixture, name);
        // Stops here if the file system does not take even the 254 characters, as the rest would
        // then test nothing.
        QVERIFY(!path.isEmpty());
        const QByteArray original = checksum(path);
        m_services.messages->answers = {Answer::Yes};

        QVERIFY(!reader::offerJetConversion(nullptr, path));

        // The question comes first because the book itself reads well; the failure shows up only
        // after the Yes.
        QCOMPARE(m_services.messages->shown.size(), std::size_t(2));
        QCOMPARE(m_services.messages->shown[0].icon, Icon::Question);
        const test::ShownMessage& told = m_services.messages->shown[1];
        QCOMPARE(told.icon, Icon::Critical);
        // Ends at the opening bracket, because the reason that follows inside it is not fixed
        // here. The end of the text is checked separately.
        const QString expected =
            QStringLiteral("The book %1 could not be converted: the original could not be kept as %2 (")
                .arg(shown(path), shown(path + QStringLiteral(".access")));
        QVERIFY2(told.text.startsWith(expected), qPrintable(told.text));
        QVERIFY(told.text.endsWith(QStringLiteral(").") + kLeftAsItWas));
        // The book is back under its own name, with no converted file or partial copy beside it.
        QCOMPARE(filesIn(m_dir->path()), QStringList{name});
        QCOMPARE(checksum(path), original);
    }

    // The converted book is written beside the original, so a folder that cannot be written is told of at once,
    // before the book is read or the question is asked; the reader is told where the book may go instead. A
    // folder marked read-only for everyone counts so for every user, one who may write anywhere included.
    void saysAtOnceThatABookInAFolderThatCannotBeWrittenMustBeMoved_data() {
        QTest::addColumn<bool>("inDataFolder");
        QTest::newRow("elsewhere: the data folder is named") << false;
        QTest::newRow("in the data folder itself") << true;
    }
    void saysAtOnceThatABookInAFolderThatCannotBeWrittenMustBeMoved() {
        QFETCH(bool, inDataFolder);
        const QString fixture = jet4Fixture();
        // The folder the message recommends, worked out from the same environment lookup that the
        // data layer offers.
        const QString dataFolder = data::SearchEnvironment::fromSystem().dataHome + QStringLiteral("/velmo");
        const QString folder = inDataFolder ? dataFolder : m_dir->path();
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/velmo.mdb");
        QVERIFY(writeFile(path, readFile(fixture)));
        const QByteArray original = checksum(path);
        const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        // Leaves out every write bit, so no file can be created in the folder, but keeps the
        // execute bits, without which the book inside could not be reached.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup));
        m_services.messages->answers = {Answer::Yes};

        // The results are gathered before anything is checked. A failed check returns from the
        // function at once, and the folder would then stay read-only and could not be cleared.
        const bool converted = reader::offerJetConversion(nullptr, path);
        const QStringList files = filesIn(folder);
        const QByteArray after = checksum(path);
        QFile::setPermissions(folder, writable);
        // The data folder lies outside the temporary one and has to be removed here. The whole
        // folder goes, so dataHome must lead to a place that a test run may empty.
        if (inDataFolder)
            QDir(folder).removeRecursively();

        QVERIFY(!converted);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        const test::ShownMessage& told = m_services.messages->shown[0];
        QCOMPARE(told.icon, Icon::Critical);
        QCOMPARE(told.buttons, Buttons::Ok);
        // The words bring their own commas so that the sentence reads right with or without them.
        // When the book is already in the data folder the part is empty, as naming that folder
        // would send the reader back to the one that cannot be written.
        const QString where = inDataFolder ? QString() : QStringLiteral(", such as %1,").arg(shown(dataFolder));
        QCOMPARE(told.text, QStringLiteral("The book %1 is a Microsoft Access database, which must be converted "
                                           "before it can be read here. The converted book is written in the "
                                           "book's own folder, %2, and that folder cannot be written.\r\n\r\n"
                                           "Please move the book to a folder that can be written%3 and start the "
                                           "program again.")
                                    .arg(shown(path), shown(folder), where) +
                                kLeftAsItWas);
        // Compares the list taken while the folder was still read-only, since the folder may be
        // gone by now.
        QCOMPARE(files, QStringList{QStringLiteral("velmo.mdb")});
        QCOMPARE(after, original);
    }
};

// The main window's load step on an Access book: the question, then the
// converted book on the page, the reader's notes in the note panel.
class JetMainWindowTest final : public test::ReaderTest {
    Q_OBJECT

private slots:
    void showsTheConvertedNotes() {
        const QString fixture = jet4Fixture();
        const QString path = m_home->bookPath();
        QVERIFY(writeFile(path, readFile(fixture)));
        m_services.messages->answers = {Answer::Yes};

        const std::unique_ptr<reader::frmMain> main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(main);
        const test::ReaderDriver ui(*main);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].text, question(path, QStringLiteral("velmo.mdb.access")));
        // The book was written from the fixture's bytes, so the fixture's sum stands for the
        // original.
        QCOMPARE(checksum(path + QStringLiteral(".access")), checksum(fixture));
        QCOMPARE(m_home->ends, 0);

        int checked = 0;
        for (const data::Section& row : tsvRows(tsvFixture())) {
            // Three sections with notes are enough as a sample; sections without a note are passed
            // over and do not count.
            if (!row.note || checked == 3)
                continue;
            // The search takes a double, so the section's number is converted. Moving the cursor
            // is what brings the matching note into the panel.
            ui.cursor().findFirst(data::Criterion::numberEquals(data::Field::ID, double(*row.id)));
            QVERIFY(!ui.cursor().noMatch());
            QCOMPARE(platform::textbox::text(ui.txtNote()), *row.note);
            ++checked;
        }
        // Without this the test would pass even if no row had a note and the loop had compared
        // nothing.
        QCOMPARE(checked, 3);
    }

    // A read-only original in a folder that can be written: the converted book is a file of the reader's, made
    // with the usual mode of a new file, and takes notes; the original is kept with its own mode.
    void aReadOnlyOriginalBecomesABookThatTakesNotes() {
        const QString fixture = jet4Fixture();
        const QString path = m_home->bookPath();
        QVERIFY(writeFile(path, readFile(fixture)));
        const QFileDevice::Permissions readOnly =
            QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(path, readOnly));
        // The file's own mode: what the user running the test may do depends on who that is.
        const auto mode = [](const QString& file) {
            return QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        // With this mask a new file asked for with mode 0666 gets 0640: read and write for the
        // owner, read for the group, nothing for others. The mask holds for the whole process, so
        // it is put back before the first check that could leave the function.
        const mode_t umaskBefore = ::umask(027);
        m_services.messages->answers = {Answer::Yes};

        const std::unique_ptr<reader::frmMain> main = test::loadMainWindow(m_home->state, m_home->store);
        const test::ReaderDriver ui(*main);
        ::umask(umaskBefore);
        QVERIFY(main);
        // This is 0640, the mode of a newly made file under the mask above, and not the read-only
        // mode of the original.
        QCOMPARE(mode(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        QCOMPARE(mode(path + QStringLiteral(".access")), readOnly);

        ui.txtNote()->setFocus();
        // Puts the text cursor behind the existing note, so the plus sign is added at its end.
        ui.txtNote()->moveCursor(QTextCursor::End);
        QTest::keyClicks(ui.txtNote(), QStringLiteral("+"));
        // Leaving the section is what gets the typed note stored; the book is then opened afresh
        // to see it.
        ui.cursor().moveNext();
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1)); // the question alone
        const auto converted = data::Book::open(path);
        QVERIFY2(converted.ok(), qPrintable(converted.error()));
        QVERIFY(!(*converted)->isReadOnly());
        const std::optional<QString> firstNote = tsvRows(tsvFixture()).front().note;
        // A first section without a note counts as an empty one, so the expected text is then just
        // the plus sign.
        QCOMPARE((*converted)->readAll().front().note, firstNote.value_or(QString()) + u'+');
    }

    void endsTheProgramOnNo() {
        const QString fixture = jet4Fixture();
        const QString path = m_home->bookPath();
        QVERIFY(writeFile(path, readFile(fixture)));
        m_services.messages->answers = {Answer::No};

        // After a No the load gives no window at all, which is how the refusal reaches the caller.
        QVERIFY(!test::loadMainWindow(m_home->state, m_home->store));
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(checksum(path), checksum(fixture));
        // The book must be alone in its folder, so neither a kept copy nor a converted file was
        // begun.
        QCOMPARE(filesIn(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("velmo.mdb")});
    }
};

// Each test class of the file has its own line here. The moc file is included below because
// classes with Q_OBJECT that are defined in a source file need their generated code in the same
// file.
VELMO_TEST(JetStartupTest)
VELMO_TEST(JetMainWindowTest)
#include "tst_startup.moc"
