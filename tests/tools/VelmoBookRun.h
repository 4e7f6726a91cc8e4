#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// Runs of the velmo-book program for its tests.
namespace velmo::test::velmobook {

struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

inline QString program() {
    QString dir = qEnvironmentVariable("VELMO_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return dir + QStringLiteral("/velmo-book");
}

inline Run velmoBook(const QStringList& args) {
    QProcess process;
    process.start(program(), args);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// velmo-book with its standard error on a terminal (a pseudo-terminal of the test's own), as a person
// running it by hand sees it; what it wrote there is run.err, line ends as the terminal gives them (CR LF).
inline Run velmoBookOnTerminal(const QStringList& args) {
    Run run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        return run;
    }
    // Held open until the end, so that what the program wrote stays to be read after it has gone.
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (terminal >= 0) {
        QProcess process;
        process.setChildProcessModifier([terminal] { ::dup2(terminal, STDERR_FILENO); });
        process.start(program(), args);
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
            run.status = process.exitCode();
            run.out = process.readAllStandardOutput();
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
            QByteArray written;
            char buffer[4096];
            for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
                written.append(buffer, qsizetype(n));
            run.err = QString::fromLocal8Bit(written);
        }
        ::close(terminal);
    }
    ::close(master);
    return run;
}

// Where a run's standard output goes when it cannot be written.
enum class DeadOutput { FullDisk, ClosedPipe };

// velmo-book with its standard output on a full disk (/dev/full) or on a pipe
// whose reader has already gone.
inline Run velmoBookInto(DeadOutput output, const QStringList& args) {
    QProcess process;
    int pipeEnds[2] = {-1, -1};
    if (output == DeadOutput::FullDisk) {
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    } else {
        if (::pipe(pipeEnds) != 0)
            return {};
        ::close(pipeEnds[0]);
        const int writeEnd = pipeEnds[1];
        process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    }
    process.start(program(), args);
    Run run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.status = process.exitCode();
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
    }
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    return run;
}

} // namespace velmo::test::velmobook
