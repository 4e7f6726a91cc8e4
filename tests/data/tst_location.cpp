// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/DatabaseLocation.h"
#include "platform/FileExists.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::data;

// Checks where the book is looked for, using a temporary folder tree in place of the user's own
// folders. init builds the tree and points m_env at it before each test, place adds empty files,
// and the tests then ask which path the search returns.
class DatabaseLocationTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The working folder belongs to the whole process, so it is kept here for cleanup to put back
    // for later tests.
    QString m_oldCurrent;
    // Tests may change this freely: init sets the four folders again before each one.
    SearchEnvironment m_env;

    // Makes an empty file, with any folders it needs, and returns its full path. The file is
    // closed when the function returns; the search looks at existence, not content.
    QString place(const QString& relative) {
        const QString path = m_dir->filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_oldCurrent = QDir::currentPath();
        for (const char* folder : {"home", "share", "cwd", "bin"})
            QDir().mkpath(m_dir->filePath(QLatin1String(folder)));
        m_env.dataHome = m_dir->filePath(QStringLiteral("home"));
        m_env.firstDataDir = m_dir->filePath(QStringLiteral("share"));
        m_env.currentDir = m_dir->filePath(QStringLiteral("cwd"));
        m_env.programDir = m_dir->filePath(QStringLiteral("bin"));
        // The candidate with the bare name "velmo.mdb" depends on the process's folder, not on
        // m_env, so both are set to the same place.
        QVERIFY(QDir::setCurrent(m_env.currentDir));
    }

    // Qt Test calls this after each test, even a failed one, so the process has left the temporary
    // folder before the next init replaces it.
    void cleanup() { QDir::setCurrent(m_oldCurrent); }

    void triesTheCandidatesInOrder() {
        const QString h = m_env.dataHome, s = m_env.firstDataDir;
        // The order is the priority: the data home comes before the shared folder within each
        // pair, and the program's folder comes last.
        const QStringList expected{
            h + "/velmo/velmo.mdb",          s + "/velmo/velmo.mdb",          "velmo.mdb",
            m_env.currentDir + "/velmo.mdb", h + "/qrack/velmo/velmo.mdb",    s + "/qrack/velmo/velmo.mdb",
            h + "/tseek/velmo/velmo.mdb",    s + "/tseek/velmo/velmo.mdb",    h + "/mirel/velmo/velmo.mdb",
            s + "/mirel/velmo/velmo.mdb",    m_env.programDir + "/velmo.mdb",
        };
        QCOMPARE(databaseCandidates(m_env), expected);
        m_env.currentDir = QStringLiteral("  /  ");
        // The spaces round the folder are trimmed but its slash is kept, so adding "/velmo.mdb"
        // gives two slashes.
        QCOMPARE(databaseCandidates(m_env)[3], QStringLiteral("//velmo.mdb"));
    }

    // Files are added from the lowest priority to the highest, and none is removed, so each new
    // one must win over those already there. In another order the later checks would prove
    // nothing.
    void findsTheFirstThatExists() {
        QCOMPARE(LoadDataBasePath(m_env), QString());
        const QString program = place(QStringLiteral("bin/velmo.mdb"));
        QCOMPARE(LoadDataBasePath(m_env), program);
        const QString mirel = place(QStringLiteral("share/mirel/velmo/velmo.mdb"));
        QCOMPARE(LoadDataBasePath(m_env), mirel);
        place(QStringLiteral("cwd/velmo.mdb"));
        QCOMPARE(LoadDataBasePath(m_env), QStringLiteral("velmo.mdb")); // stays relative
        const QString own = place(QStringLiteral("home/velmo/velmo.mdb"));
        QCOMPARE(LoadDataBasePath(m_env), own);
    }

    // The process stays in "cwd", which holds no book, so the bare name fails and the fourth
    // candidate is found.
    void theCurrentFolderByItsFullPath() {
        // The bare name is looked up in the process's working folder; the fourth
        // candidate uses the folder the search was given.
        const QString other = m_dir->filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(other);
        m_env.currentDir = other;
        place(QStringLiteral("elsewhere/velmo.mdb"));
        QCOMPARE(LoadDataBasePath(m_env), other + QStringLiteral("/velmo.mdb"));
    }

    // Folders stand at the first and third candidates, and the search must pass over both and
    // return an empty path.
    void aFolderNamedLikeTheBookIsNotIt() {
        QDir().mkpath(m_dir->filePath(QStringLiteral("cwd/velmo.mdb")));
        QDir().mkpath(m_dir->filePath(QStringLiteral("home/velmo/velmo.mdb")));
        QCOMPARE(LoadDataBasePath(m_env), QString());
    }

    void fileExists() {
        QVERIFY(!velmo::platform::FileExists(QString()));
        QVERIFY(!velmo::platform::FileExists(m_dir->path()));
        QVERIFY(!velmo::platform::FileExists(m_dir->filePath(QStringLiteral("nothing"))));
        const QString locked = place(QStringLiteral("locked.mdb"));
        // With all permissions taken away the file cannot be read by an ordinary user, yet it must
        // still count as existing.
        QFile::setPermissions(locked, {});
        QVERIFY(velmo::platform::FileExists(locked));
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void readsTheSystemFolders() {
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        // A failed QCOMPARE returns from the function at once, so the variables are put back by a
        // guard and not by lines at the end.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", dataHome);
            qputenv("XDG_DATA_DIRS", dataDirs);
        });
        qputenv("XDG_DATA_HOME", m_env.dataHome.toUtf8());
        // The relative entry comes first on purpose: it must be skipped, which makes the second
        // entry the first data folder.
        qputenv("XDG_DATA_DIRS", ("relative/dir:" + m_env.firstDataDir + ":/usr/share").toUtf8());
        SearchEnvironment env = SearchEnvironment::fromSystem();
        QCOMPARE(env.dataHome, m_env.dataHome);
        QCOMPARE(env.firstDataDir, m_env.firstDataDir);
        QCOMPARE(env.currentDir, QDir::toNativeSeparators(m_env.currentDir));
        QCOMPARE(env.programDir, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
        // Empty variables must count as unset, so the standard defaults are expected below.
        qputenv("XDG_DATA_HOME", "");
        qputenv("XDG_DATA_DIRS", "");
        env = SearchEnvironment::fromSystem();
        QCOMPARE(env.dataHome, QDir::homePath() + QStringLiteral("/.local/share"));
        QCOMPARE(env.firstDataDir, QStringLiteral("/usr/local/share"));
    }

    // An empty sample path stands for no installed sample, and then the advice must end after the
    // first sentence.
    void adviceOnAMissingBook_data() {
        QTest::addColumn<QString>("sampleBook");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("no sample installed") << QString() << QString();
        QTest::newRow("sample installed")
            << QStringLiteral("/usr/share/velmo/velmo.mdb")
            << QStringLiteral(
                   " To start with the sample book that came with Velmo, copy /usr/share/velmo/velmo.mdb there.");
    }

    void adviceOnAMissingBook() {
        QFETCH(QString, sampleBook);
        QFETCH(QString, sentence);
        // Set by hand, so the result does not depend on whether a sample is installed on the
        // machine running the test.
        m_env.sampleBook = sampleBook;
        // The book goes where the reader looks first.
        QCOMPARE(missingBookAdvice(m_env), QStringLiteral("\r\n\r\nPut your book at ") + m_env.dataHome +
                                               QStringLiteral("/velmo/velmo.mdb.") + sentence);
    }
};

VELMO_TEST(DatabaseLocationTest)
#include "tst_location.moc"
