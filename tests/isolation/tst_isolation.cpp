// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;

namespace {

// Runs other test programs as child processes in a made-up home and checks that they change
// nothing in it. The test lays out a book and settings there, takes a digest of every file, points
// the child's environment at that home, lets it run and takes the digests again. The programs are
// looked for in VELMO_BIN_DIR, or beside this one when that is unset or empty.
QString binary(const QString& name) {
    QString dir = qEnvironmentVariable("VELMO_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(name);
}

// Every file under root with a digest of its bytes.
QMap<QString, QByteArray> filesUnder(const QString& root) {
    QMap<QString, QByteArray> files;
    // Hidden is needed: the book and the settings lie under .local and .config, which the walk
    // would otherwise pass over.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        files.insert(QDir(root).relativeFilePath(path), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    }
    return files;
}

} // namespace

// A test binary started by hand, in a session whose home holds the reader's own
// book and settings, works in a home of its own and leaves the reader's alone.
class IsolationTest final : public QObject {
    Q_OBJECT

private slots:
    void leavesTheReadersHomeAsItWas_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("search") << QStringLiteral("test_search");
        QTest::newRow("settings") << QStringLiteral("test_settings");
        QTest::newRow("navigation") << QStringLiteral("test_navigation");
    }

    void leavesTheReadersHomeAsItWas() {
        QFETCH(QString, program);
        QVERIFY2(QFile::exists(binary(program)), qPrintable(binary(program)));
        const QTemporaryDir home;
        QVERIFY(home.isValid());
        const QDir dir(home.path());
        QVERIFY(dir.mkpath(QStringLiteral(".local/share/velmo")));
        QVERIFY(dir.mkpath(QStringLiteral(".config/velmo")));
        QVERIFY(!test::makeBook(dir.filePath(QStringLiteral(".local/share/velmo/velmo.mdb")),
                                {test::section(1, 3, QStringLiteral("I"), QStringLiteral("The reader's own book."),
                                               QStringLiteral("the reader's own note"))})
                     .isEmpty());
        QFile settings(dir.filePath(QStringLiteral(".config/velmo/velmo.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Settings]\nParagraphsPerPage=7\nBookMarkText0=the reader's own mark\n");
        // Closing writes out what is still buffered; the digests taken next must see the finished
        // file.
        settings.close();
        const QMap<QString, QByteArray> before = filesUnder(home.path());

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The XDG variables take precedence over HOME, so in a session that sets them, changing
        // HOME alone would lead the child elsewhere.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral(".local/state")));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(home.path());
        run.start(binary(program), {QStringLiteral("-silent")});
        QVERIFY(run.waitForFinished(300000));
        // A child that crashed or failed early could also leave the home as it was, so the
        // comparison below means something only after a good run.
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                 run.readAllStandardOutput().right(2000).constData());

        // The maps are equal only with the same paths and digests, so a file added, removed or
        // altered fails the test.
        QCOMPARE(filesUnder(home.path()), before);
    }
};

VELMO_TEST(IsolationTest)
#include "tst_isolation.moc"
