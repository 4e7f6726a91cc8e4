// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace velmo::tools {

// Whether the stream is a terminal, where a person watches, rather than a file or a pipe.
bool isTerminal(std::FILE* stream);

// How far a long command has got, told on standard error while a person watches it there: one line,
// "velmo-book: 1,200 of 31,102 sections imported", rewritten in place a few times a second and left
// standing with the last count. Nothing is written when standard error is not a terminal, or when shown is
// false. The commands' loops call count.
class TerminalProgress final {
public:
    explicit TerminalProgress(bool shown = true);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // done sections of total (0 while not known) have been read, imported, ... (what).
    void count(const QString& what, qint64 done, qint64 total = 0);
    bool isShown() const { return m_shown; }
    // Shows the last count and ends the line, so that a message after it starts a line of its own.
    void end();

private:
    void show();

    bool m_shown;
    QString m_what;
    qint64 m_done = 0;
    qint64 m_total = 0;
    qsizetype m_lineLength = 0;
    QElapsedTimer m_sinceShown;
};

} // namespace velmo::tools
