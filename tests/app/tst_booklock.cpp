// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"
#include "data/store/Book.h"
#include "data/store/BookLock.h"
#include "reader/frmMain.h"
#include "support/Files.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"
#include "tools/VelmoBookRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace velmo;
using velmo::test::section;

namespace {

#ifdef Q_OS_UNIX
// Another copy of the program, holding the book until it is killed.
class OtherCopy final {
public:
    // The child takes the lock and reports over the pipe, while the parent waits in read() for
    // that one byte. By the time the constructor returns, holds() has its final answer. If the
    // pipe or the fork fails, it is false.
    explicit OtherCopy(const QString& book) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            data::BookLock lock(book);
            const char byte = lock.take() == data::BookLock::Outcome::Taken ? 1 : 0;
            // Once the byte is out, the child sleeps with the lock object still alive, until a
            // signal ends it. A child that failed to take the lock reports 0 and sleeps the same
            // way.
            if (write(ready[1], &byte, 1) == 1)
                pause();
            // Unlike exit() or a return, this skips destructors and exit handlers, so the forked
            // copy of the test process does not run the parent's clean-up.
            _exit(1);
        }
        // The parent must give up its own writing end: read() can then report the end of the pipe
        // if the child dies without writing, where it would otherwise wait for good.
        close(ready[1]);
        char byte = 0;
        // The order of the tests matters: after a failed fork m_pid is -1 and nothing is read. A
        // byte of 0 means that the child runs but did not get the lock.
        m_holds = m_pid > 0 && read(ready[0], &byte, 1) == 1 && byte == 1;
        close(ready[0]);
    }
    // A failed QVERIFY returns from the test early; the child is still killed then, and does not
    // sleep on with the book held.
    ~OtherCopy() { crash(); }
    bool holds() const { return m_holds; }
    // Ends it as a crash does: no chance to let go of the book.
    void crash() {
        // The guard matters beyond tidiness: kill() with -1 would signal all processes this user
        // may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            // A killed child keeps its process number until it is waited for. After this call the
            // number in the lock file belongs to no process left over from the test.
            waitpid(m_pid, nullptr, 0);
            // Makes a second call do nothing, so the destructor may follow an explicit crash().
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    // What the child reported at the start; crash() does not reset it.
    bool m_holds = false;
};
#endif

// A lock file as a reader on another computer leaves it: its process number means nothing here.
void leaveLockOfAnotherComputer(const QString& book) {
    // The third line is the computer's name: the tests expect "faraway" back from holderHost() and
    // in the messages.
    QFile left(data::BookLock::lockPath(book));
    if (left.open(QIODevice::WriteOnly))
        left.write("4242\nvelmo\nfaraway\n");
}

// VELMO_BIN_DIR comes first; unset or empty, the folder of the test program is used. With
// /build/bin the result is /build/bin/velmo-book.
QString velmoBook() {
    QString dir = qEnvironmentVariable("VELMO_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(QStringLiteral("velmo-book"));
}

} // namespace

// One reader per book: a second start on a book already open is told and ends,
// and a copy that crashed leaves nothing stuck.
class OneReaderTest final : public test::ReaderTest {
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row, so no test sees a lock or
    // a book changed by another. This slot hides the base one, which therefore has to be called by
    // hand, and before m_home is used.
    void init() {
        ReaderTest::init();
        QVERIFY(m_home->writeBook({section(1, 1, QStringLiteral("Part One"), QStringLiteral("First"))}));
    }

    void aSecondStartOnTheSameBookIsToldAndEnds() {
#ifndef Q_OS_UNIX
        QSKIP("the other copy is a forked process");
#else
        OtherCopy other(m_home->bookPath());
        // Without this check a child that failed to get the lock would make the refusal below look
        // like a fault of startProgram.
        QVERIFY(other.holds());
        QVERIFY(!app::startProgram(m_home->state, m_home->store));
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        const test::ShownMessage& told = m_services.messages->shown[0];
        QCOMPARE(told.icon, platform::Icon::Information);
        QCOMPARE(told.buttons, platform::Buttons::Ok);
        QCOMPARE(told.title, QStringLiteral("The Velmoran"));
        QCOMPARE(told.text,
                 QStringLiteral("The book %1 is already open in another window of this program. A book is open in "
                                "one window at a time, so that neither writes over the other's notes: go on in the "
                                "window that is open. This one closes.")
                     .arg(u'"' + QDir::toNativeSeparators(m_home->bookPath()) + u'"'));
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
#endif
    }

    // A crash or a power cut just as a lock file is made can leave it without the
    // holder's name; the book must not stay held by no one for good.
    void aLockFileThatNamesNoHolderIsTakenOnceItIsOld_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty, a minute old") << QByteArray() << 60 << true;
        QTest::newRow("no holder in it, a minute old") << QByteArray("not a lock\n") << 60 << true;
        // A file this new may belong to a holder about to write its name, so it must not be taken.
        // Together the rows place the age limit only somewhere between 0 and 60 seconds.
        QTest::newRow("empty, just made") << QByteArray() << 0 << false;
    }

    void aLockFileThatNamesNoHolderIsTakenOnceItIsOld() {
        QFETCH(QByteArray, contents);
        QFETCH(int, ageSeconds);
        QFETCH(bool, taken);
        QFile left(data::BookLock::lockPath(m_home->bookPath()));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(contents);
        // The contents must reach the disk before the time is set: bytes still buffered would be
        // written at close() and make the file look new again.
        QVERIFY(left.flush());
        // For an age of 60 the file is dated one minute back; for 0 it bears the present time.
        QVERIFY(left.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        left.close();

        data::BookLock lock(m_home->bookPath());
        // Only taken or not taken is compared, so the "just made" row does not fix which other
        // outcome take() gives.
        QCOMPARE(lock.take() == data::BookLock::Outcome::Taken, taken);
        // The first lock is still alive here, so a second one on the same book must be refused,
        // even within one process. This shows that the nameless file now counts as held.
        if (taken)
            QCOMPARE(data::BookLock(m_home->bookPath()).take(), data::BookLock::Outcome::HeldElsewhere);
    }

    // While velmo-book merge-notes writes the book, a start says that it is that.
    void aStartWhileNotesAreMergedNamesMergeNotes() {
#ifndef Q_OS_UNIX
        QSKIP("merge-notes is kept waiting on a pipe");
#else
        QByteArray notes = "ID\tpage\troman\tnote\n";
        // The ids 1000 to 2999 are absent from the book, whose one section is number 1, so these
        // 2000 notes have nowhere to go and are listed as skipped.
        for (int id = 1000; id < 3000; ++id)
            notes += QByteArray::number(id) + "\t\\N\t\\N\tlost\n";
        const QString file = QFileInfo(m_home->bookPath()).absolutePath() + QStringLiteral("/notes.tsv");
        QVERIFY(test::writeFile(file, notes));
        // Its list of the notes skipped is more than a pipe holds: it waits there, the book held.
        test::velmobook::StalledRun merging({QStringLiteral("merge-notes"), m_home->bookPath(), file});
        // The other process reaches the lock in its own time, so the holder is polled. Each try
        // makes a new BookLock and only asks for the name; it never calls take(), which could win
        // the book from merge-notes.
        QTRY_COMPARE(data::BookLock(m_home->bookPath()).holder(), QStringLiteral("velmo-book merge-notes"));
        QVERIFY(!app::startProgram(m_home->state, m_home->store));
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].text,
                 QStringLiteral("The book %1 is having notes merged into it by velmo-book merge-notes just now. "
                                "Start the program again when that has finished.")
                     .arg(u'"' + QDir::toNativeSeparators(m_home->bookPath()) + u'"'));
        // finish() has to come before the next start, since the book is held until the run ends.
        // The expected exit code is 1, as the notes were skipped.
        QCOMPARE(merging.finish(), 1);
        QVERIFY(app::startProgram(m_home->state, m_home->store));
#endif
    }

    void aLockLeftOnAnotherComputerIsTakenOverWhenTheReaderSaysSo_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes takes it") << true;
        QTest::newRow("No ends") << false;
    }
    void aLockLeftOnAnotherComputerIsTakenOverWhenTheReaderSaysSo() {
        QFETCH(bool, yes);
        leaveLockOfAnotherComputer(m_home->bookPath());
        // The answer is queued beforehand because startProgram asks its question before it
        // returns.
        m_services.messages->answers = {yes ? platform::Answer::Yes : platform::Answer::No};
        // The result is kept to the end of the test: with Yes, it holds the lock whose host is
        // read below, and letting it go would remove the lock file.
        const auto main = app::startProgram(m_home->state, m_home->store);
        QCOMPARE(bool(main), yes);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        const test::ShownMessage& asked = m_services.messages->shown[0];
        QCOMPARE(asked.icon, platform::Icon::Question);
        QCOMPARE(asked.buttons, platform::Buttons::YesNo);
        QCOMPARE(asked.text, QStringLiteral("The book %1 was last opened on the computer faraway and not closed "
                                            "there. If it is not open there now, Velmo can take it over. Take it over?")
                                 .arg(u'"' + QDir::toNativeSeparators(m_home->bookPath()) + u'"'));
        // This object only reads the file. After Yes it names this computer; after No it must
        // still say "faraway", as a refusal leaves the other reader's lock alone.
        const data::BookLock lock(m_home->bookPath());
        QCOMPARE(lock.holderHost(), yes ? QSysInfo::machineHostName() : QStringLiteral("faraway"));
    }

    void velmoBookTakesOverALockOfAnotherComputerOnlyWhenForced() {
        leaveLockOfAnotherComputer(m_home->bookPath());
        const QString source = QDir(QFileInfo(m_home->bookPath()).absolutePath()).filePath(QStringLiteral("b.tsv"));
        QFile tsv(source);
        QVERIFY(tsv.open(QIODevice::WriteOnly));
        tsv.write("ID\tpage\troman\tbody\tnote\n7\t7\tVII\tNew\t\\N\n");
        tsv.close();
        QProcess run;
        // --force by itself must not override a lock: the run ends with 2 and leaves the lock in
        // place for the second run to meet.
        run.start(velmoBook(), {QStringLiteral("import"), QStringLiteral("--force"), source, m_home->bookPath()});
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitCode(), 2);
        // The whole error output is compared, so an extra line from velmo-book would fail the test
        // too.
        QCOMPARE(QString::fromLocal8Bit(run.readAllStandardError()),
                 QStringLiteral("velmo-book: The book %1 was last opened on the computer faraway and not closed "
                                "there. If it is not open there now, Velmo can take it over. Give --force-lock to "
                                "take it over.\n")
                     .arg(u'"' + QDir::toNativeSeparators(m_home->bookPath()) + u'"'));
        // The same QProcess can be started again only because the first run has finished.
        run.start(velmoBook(), {QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral("--force-lock"),
                                source, m_home->bookPath()});
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitCode(), 0);
        // The book began with the body "First"; finding "New" in the first row shows that the
        // import went through.
        QCOMPARE(*data::Book::open(m_home->bookPath()).value()->readAll()[0].body, QStringLiteral("New"));
        // The lock goes with velmo-book.
        QVERIFY(!QFileInfo::exists(data::BookLock::lockPath(m_home->bookPath())));
    }

    void aCopyThatCrashedLeavesTheBookFree() {
#ifndef Q_OS_UNIX
        QSKIP("the other copy is a forked process");
#else
        OtherCopy other(m_home->bookPath());
        QVERIFY(other.holds());
        other.crash();
        const QString lockFile = data::BookLock::lockPath(m_home->bookPath());
        QVERIFY(QFileInfo::exists(lockFile)); // left behind, as by any crash
        {
            // The holder named in the lock is a dead process of this same computer, so the start
            // takes the book without a question. The block ends the window's life before the lock
            // file is looked for below.
            const auto main = app::startProgram(m_home->state, m_home->store);
            QVERIFY(main);
            QVERIFY(m_services.messages->shown.empty());
            // While it is open, the book is held: a further start is told.
            QVERIFY(!app::startProgram(m_home->state, m_home->store));
            QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        }
        // Destroying the window lets go of the book and removes the file, so the last start finds
        // no lock at all.
        QVERIFY(!QFileInfo::exists(lockFile));
        QVERIFY(app::startProgram(m_home->state, m_home->store));
#endif
    }
};

VELMO_TEST(OneReaderTest)
#include "tst_booklock.moc"
