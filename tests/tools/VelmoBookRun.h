// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// velmo-book on a disk that fills: no file it writes may grow past fileLimit bytes
// (a file-size limit, as "ulimit -f" sets, with SIGXFSZ ignored, so that a write past
// it fails as on a full disk).
inline Run velmoBookWithFileLimit(qint64 fileLimit, const QStringList& args) {
    QProcess process;
    process.setChildProcessModifier([fileLimit] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(fileLimit), rlim_t(fileLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(program(), args);
    Run run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.status = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
    }
    return run;
}

// velmo-book kept from ending: its standard output is a pipe no one reads, so once
// it has written more than the pipe holds it waits, holding what it holds (the
// book's lock). finish() reads the pipe and lets it end.
class StalledRun final {
public:
    explicit StalledRun(const QStringList& args) {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        QByteArray path = program().toLocal8Bit();
        std::vector<QByteArray> words{path};
        for (const QString& arg : args)
            words.push_back(arg.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(ends[1], STDOUT_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        m_out = ends[0];
    }
    ~StalledRun() { finish(); }
    StalledRun(const StalledRun&) = delete;
    StalledRun& operator=(const StalledRun&) = delete;

    qint64 pid() const { return m_pid; }
    // Its exit status, once it has ended.
    int finish() {
        if (m_out >= 0) {
            char buffer[65536];
            while (::read(m_out, buffer, sizeof buffer) > 0) {
            }
            ::close(m_out);
            m_out = -1;
        }
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(pid_t(m_pid), &status, 0);
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = -1;
        }
        return m_status;
    }

private:
    qint64 m_pid = -1;
    int m_out = -1;
    int m_status = -1;
};

} // namespace velmo::test::velmobook
