// SPDX-License-Identifier: GPL-3.0-or-later
// Times bringing the sample Access book over: reading it through mdbtools, reading
// and writing it as a book database (what `velmo-book import` does), and the whole
// conversion in place at start. Usage: bench_jet_import BOOK.mdb [ROUNDS], for
// example bench_jet_import tests/fixtures/access/book-sample.mdb
#include "data/interchange/JetBook.h"
#include "data/interchange/JetConversion.h"
#include "data/store/Book.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmo;

namespace {

// Times three jobs on one Access book, each doing more than the one before, so the cost of writing
// and of converting shows in the differences. medianMs times a callable for a number of rounds, at
// least one, and gives up with -1 at the first failure; main turns a negative figure into exit
// status 1. The outputs go to a temporary directory that is removed at the end.
double medianMs(int rounds, const std::function<bool()>& run) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 15 rounds this is index 7; with 4 it is index 2, the upper middle.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: bench_jet_import BOOK.mdb [ROUNDS]\n", stderr);
        return 2;
    }
    const QString source = args[1];
    const int rounds = args.size() > 2 ? args[2].toInt() : 15;
    if (!QFile::exists(source)) {
        std::fprintf(stderr, "bench_jet_import: no book at %s\n", qPrintable(source));
        return 1;
    }
    QTemporaryDir dir;
    std::vector<data::Section> rows;

    const double read = medianMs(rounds, [&] {
        auto result = data::readJetBook(source);
        if (!result)
            std::fprintf(stderr, "%s\n", qPrintable(result.error()));
        // A failed read leaves the list empty, so the summary then counts 0 sections.
        rows = result ? *result : std::vector<data::Section>();
        return result.ok();
    });
    // One counter numbers the files of both jobs below, so no round meets an earlier round's
    // output: 15 imports take 0 to 14, and conversions go on from 15.
    int n = 0;
    const double import = medianMs(rounds, [&] {
        auto result = data::readJetBook(source);
        return result && data::Book::create(dir.filePath(QStringLiteral("import-%1.mdb").arg(n++)), *result).ok();
    });
    const double convert = medianMs(rounds, [&] {
        const QString path = dir.filePath(QStringLiteral("velmo-%1.mdb").arg(n++));
        // Conversion works in place, so each round converts a new copy and the source stays as it
        // was; the copying is timed too.
        return QFile::copy(source, path) && data::convertJetBook(path).ok();
    });
    std::printf("%s: %zu sections\n", qPrintable(source), rows.size());
    std::printf("read through mdbtools                      %8.1f ms (median of %d)\n", read, rounds);
    std::printf("read, then write a book (import)           %8.1f ms\n", import);
    std::printf("convert in place (read, write, read back)  %8.1f ms\n", convert);
    return read < 0 || import < 0 || convert < 0;
}
