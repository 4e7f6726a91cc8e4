// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/TerminalProgress.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velmo::tools {

namespace {
// Keeps one progress line on standard error up to date. count stores the newest numbers and
// redraws only when at least 100 ms have passed since the last drawing, or when no line is open
// yet. end draws the last numbers, breaks the line and resets the state, so the next count opens a
// new line at once; the destructor calls it too, for callers that return early.
constexpr qint64 kShowEvery = 100; // ms
} // namespace

bool isTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

TerminalProgress::TerminalProgress(bool shown) : m_shown(shown && isTerminal(stderr)) {}

TerminalProgress::~TerminalProgress() {
    end();
}

void TerminalProgress::count(const QString& what, qint64 done, qint64 total) {
    if (!m_shown)
        return;
    m_what = what;
    m_done = done;
    m_total = total;
    if (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= kShowEvery)
        show();
}

void TerminalProgress::end() {
    // An empty m_what means that no line is open, so a second end writes nothing.
    if (!m_shown || m_what.isEmpty())
        return;
    show();
    std::fputc('\n', stderr);
    std::fflush(stderr);
    m_what.clear();
    m_lineLength = 0;
    m_sinceShown.invalidate();
}

void TerminalProgress::show() {
    QString line = m_total > 0
                       ? QStringLiteral("velmo-book: %L1 of %L2 sections %3").arg(m_done).arg(m_total).arg(m_what)
                       : QStringLiteral("velmo-book: %L1 sections %2").arg(m_done).arg(m_what);
    // A shorter line than the one before covers all of it.
    const qsizetype length = line.size();
    if (length < m_lineLength)
        line += QString(m_lineLength - length, u' ');
    m_lineLength = length;
    const QByteArray bytes = (u'\r' + line).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
    m_sinceShown.start();
}

} // namespace velmo::tools
