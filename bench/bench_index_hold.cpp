// SPDX-License-Identifier: GPL-3.0-or-later
// bench_index_hold BOOK: how long the reader's note writes wait while the find
// index is built in the background. BOOK is copied to a temporary file, opened
// as the reader opens it (no index built at open) and given to the background
// builder, as the reader does with a book that has no current index; meanwhile
// this thread writes a note through the book every 5 ms, as the reader saves one,
// timing each write. bench_scale runs it on each of its books and reads its lines:
//
//   build MS          the build, from its start to its end
//   longest-wait MS   the slowest note write
//   median-wait MS    the median note write
//   rows-wait MS      the slowest once the rows go in (after the SQL indexes on
//                     ID, page and label, which a book of an earlier version gains
//                     first, each in one statement over the whole table)
//   phase-waits ...   the slowest in each phase of the build, as its progress
//                     tells it once the write is done (a write waits for the
//                     step the build ends next, and the build tells its progress
//                     after each step): start (an index the book held emptied and
//                     dropped, the SQL indexes made), rows (read and indexed
//                     beside the book), merge (beside the book), copy (into the
//                     book), end (the notes written meanwhile indexed, pages given
//                     back)
//   notes N           the notes written
//   unwritten N       the writes that found the book held past the reader's
//                     wait for it (SQLITE_BUSY), each tried again at the next

#include "data/finding/IndexBuilder.h"
#include "data/store/Book.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace velmo::data;
using Clock = std::chrono::steady_clock;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: bench_index_hold BOOK\n", stderr);
        return 2;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velmo.mdb"));
    if (!dir.isValid() || !QFile::copy(QString::fromLocal8Bit(argv[1]), file)) {
        std::fputs("bench_index_hold: cannot copy the book\n", stderr);
        return 2;
    }
    // The copy is on the disk before the build begins: its write-back (a gigabyte
    // at x100) would otherwise hold up the commits timed.
    {
        QFile copy(file);
        if (!copy.open(QIODevice::ReadOnly) || ::fsync(copy.handle()) != 0) {
            std::fputs("bench_index_hold: cannot write the copy of the book out\n", stderr);
            return 2;
        }
    }
    auto opened = Book::open(file, Book::Options{.buildIndex = false, .progress = {}});
    if (!opened) {
        std::fprintf(stderr, "bench_index_hold: %s\n", qPrintable(opened.error()));
        return 2;
    }
    const std::shared_ptr<Book> book = *opened;
    const Book::Key key = *book->first();
    std::optional<QString> shown = book->read(key)->note;

    std::atomic<bool> done = false;
    std::atomic<int> percent = 0;
    IndexBuilder::Outcome outcome = IndexBuilder::Outcome::Failed;
    IndexBuilder builder(file, book->keyName());
    QObject::connect(
        &builder, &IndexBuilder::finished, &builder,
        [&](IndexBuilder::Outcome o, const QString& error) {
            outcome = o;
            if (!error.isEmpty())
                std::fprintf(stderr, "bench_index_hold: %s\n", qPrintable(error));
            done = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        &builder, &IndexBuilder::progress, &builder, [&](int done) { percent = done; }, Qt::DirectConnection);
    // The phase by the share done (textindex::Build::percent).
    static constexpr std::array<const char*, 5> kPhases{"start", "rows", "merge", "copy", "end"};
    const auto phaseAt = [](int done) { return done == 0 ? 0 : done <= 85 ? 1 : done <= 90 ? 2 : done < 97 ? 3 : 4; };
    std::array<double, kPhases.size()> phaseWait{};
    const auto start = Clock::now();
    builder.start();
    std::vector<double> waits;
    double rowsWait = 0;
    int unwritten = 0;
    for (int i = 0; !done; ++i) {
        const QString note = QStringLiteral("note %1").arg(i);
        const auto before = Clock::now();
        const auto written = book->writeNote(key, note, shown);
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        const int phase = phaseAt(percent);
        if (phase > 0)
            rowsWait = std::max(rowsWait, waits.back());
        phaseWait[std::size_t(phase)] = std::max(phaseWait[std::size_t(phase)], waits.back());
        if (!written) {
            ++unwritten; // the reader keeps the note and saves it later
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (*written != NoteWrite::Written) {
            std::fputs("bench_index_hold: another program changed the note\n", stderr);
            return 1;
        }
        shown = note;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (outcome != IndexBuilder::Outcome::Built)
        return 1;
    std::sort(waits.begin(), waits.end());
    std::printf("build %.1f\nlongest-wait %.2f\nmedian-wait %.2f\nrows-wait %.2f\nphase-waits", buildMs, waits.back(),
                waits[waits.size() / 2], rowsWait);
    for (std::size_t i = 0; i < kPhases.size(); ++i)
        std::printf(" %s %.2f", kPhases[i], phaseWait[i]);
    std::printf("\nnotes %zu\nunwritten %d\n", waits.size(), unwritten);
    return 0;
}
