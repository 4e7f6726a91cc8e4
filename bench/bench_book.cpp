// SPDX-License-Identifier: GPL-3.0-or-later
// Times the book's finds on the whole KJV (31,102 sections, one verse each) next
// to grep over the same text, all in one run. scripts/run-bench builds the book
// and calls this; see the README's Performance section.
//
// Usage: bench_book BOOK PLAIN_TEXT VELMO_BOOK

#include "data/finding/BookCursor.h"
#include "data/finding/FindEngine.h"
#include "data/finding/JetLike.h"
#include "data/store/Book.h"
#include "data/store/Sqlite.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

// Times finds, a chained query, the LIKE matcher and outside programs one after another and prints
// a median and best for each. measure runs an untimed setup and a timed work step per sample,
// report prints the result, and process wraps a spawned command so that it goes through the same
// measure. main opens one Book and shares it between the cursor and the cold lambda, which drops
// the find engine's match sets before a sample. Setup steps also place the cursor, so a timed find
// depends on the setup that ran just before it. The grep figure for "love" is kept to the end,
// because the closing line derives the find target from it.
extern char** environ;

using namespace velmo::data;
using Clock = std::chrono::steady_clock;

namespace {

// An odd count gives a true middle sample: 41 sorted times have index 20 as the median, with 20 on
// each side.
constexpr int kRuns = 41;

// Both values are milliseconds.
struct Figure {
    double median;
    double best;
};

// Runs setup and work in pairs and keeps one time per pair. runs must be at least 1, since the
// median and the best are read from the list without an empty check. With 11 runs the median is
// index 5; an even count would give the upper of the two middle values.
Figure measure(const std::function<void()>& setup, const std::function<void()>& work, int runs = kRuns) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        setup();
        // The clock starts after setup, so clearing match sets or moving the cursor never counts
        // towards the figure.
        const auto start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Sorting serves both results: the middle element is the median and the first is the best.
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

void report(const char* what, Figure f, const char* extra = "") {
    std::printf("  %-58s %9.3f ms  (best %.3f)%s\n", what, f.median, f.best, extra);
}

// The whole-process time of a command, its output read to the end from a pipe:
// on /dev/null GNU grep would stop at its first match.
Figure process(std::vector<std::string> argv, int runs = kRuns) {
    // The pointers refer to the strings of argv, which is taken by value, so they stay valid and
    // writable for all the runs made below.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    // posix_spawnp finds the end of the argument list by this null pointer.
    args.push_back(nullptr);
    return measure([] {},
                   [&] {
                       // Each run gets its own pipe, and its creation is inside the timed part.
                       int ends[2];
                       if (pipe(ends) != 0) {
                           std::perror("pipe");
                           return;
                       }
                       posix_spawn_file_actions_t actions;
                       posix_spawn_file_actions_init(&actions);
                       // The order matters: the write end is first copied onto the child's
                       // standard output, and then both original descriptors are closed, leaving
                       // the child with descriptor 1 alone.
                       posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
                       posix_spawn_file_actions_addclose(&actions, ends[0]);
                       posix_spawn_file_actions_addclose(&actions, ends[1]);
                       pid_t pid = 0;
                       const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
                       posix_spawn_file_actions_destroy(&actions);
                       // The parent must drop its own write end before reading. While it stayed
                       // open, read would never report the end of the output and the loop below
                       // would hang.
                       close(ends[1]);
                       char buffer[1 << 16];
                       // The output is thrown away, but it has to be drained, or a child writing
                       // more than the pipe holds would block. When the spawn failed there is
                       // nothing to read and the loop is skipped.
                       while (spawned == 0 && read(ends[0], buffer, sizeof buffer) > 0) {
                       }
                       close(ends[0]);
                       if (spawned != 0) {
                           std::perror(args[0]);
                           return;
                       }
                       int status = 0;
                       // Reaping the child ends the timed part, so its exit is counted as well as
                       // its output, and no zombie is left behind between runs.
                       waitpid(pid, &status, 0);
                   },
                   runs);
}

// The pattern is passed on as it stands, so a caller who wants a match anywhere in the body writes
// the stars itself.
Criterion body(const char* text) {
    return Criterion::like(Field::Body, QString::fromUtf8(text));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: bench_book BOOK PLAIN_TEXT VELMO_BOOK\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::string plain = argv[2];
    const std::string velmoBook = argv[3];

    auto opened = Book::open(path);
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error()));
        return 1;
    }
    // The cursor used for the finds is opened on this same object, whose engine cold() clears.
    std::shared_ptr<Book> book = *opened;
    std::printf("Book: %lld sections, medians of %d runs\n\n", static_cast<long long>(book->size()), kRuns);

    std::puts("Opening");
    // A new cursor is opened by path in every run, apart from the shared book, and the body texts
    // are gathered so that reading the fields is part of the cost.
    report("open the book and read its first page (4 sections)",
           measure([] {},
                   [&] {
                       BookCursor cursor;
                       cursor.setDatabasePath(path);
                       if (!cursor.open())
                           std::abort();
                       QString page;
                       for (int i = 0; i < 4 && !cursor.eof(); ++i, cursor.moveNext())
                           page += cursor.field(u"body").toString();
                   },
                   11));
    // fresh goes out of scope inside the timed lambda, so letting go of the book counts too.
    report("  of which opening the book", measure([] {}, [&] { auto fresh = *Book::open(path); }, 11));

    BookCursor cursor;
    cursor.open(book);
    auto cold = [&] { book->findEngine().forgetMatchSets(); };

    std::puts("\nFinds in the reader (a text not searched before; the cursor moved before each)");
    // Prints five figures for one text. The criterion c serves the setups, while each timed find
    // builds its own with body(pattern), so that making the criterion is part of the find's time.
    const auto finds = [&](const char* label, const char* pattern) {
        char line[120];
        const Criterion c = body(pattern);
        std::snprintf(line, sizeof line, "find first %s", label);
        report(line, measure(
                         [&] {
                             cold();
                             // Starting from the last section keeps the cursor from already
                             // standing near the first match.
                             cursor.moveLast();
                         },
                         [&] { cursor.findFirst(body(pattern)); }));
        std::snprintf(line, sizeof line, "find next %s (from its first)", label);
        report(line, measure(
                         [&] {
                             cold();
                             cursor.findFirst(c);
                         },
                         [&] { cursor.findNext(body(pattern)); }));
        std::snprintf(line, sizeof line, "find next %s from its last (none)", label);
        report(line, measure(
                         [&] {
                             cold();
                             // From the last match there is no further one, so this times a find
                             // that ends with nothing found.
                             cursor.findLast(c);
                         },
                         [&] { cursor.findNext(body(pattern)); }));
        std::snprintf(line, sizeof line, "find last %s", label);
        report(line, measure(
                         [&] {
                             cold();
                             cursor.moveFirst();
                         },
                         [&] { cursor.findLast(body(pattern)); }));
        std::snprintf(line, sizeof line, "find next %s again (same text as the last find)", label);
        // This setup has no cold(), unlike the four above, so whatever the engine holds from
        // earlier finds stays in place.
        report(line, measure([&] { cursor.findFirst(c); }, [&] { cursor.findNext(body(pattern)); }));
    };
    finds("\"love\"", "*love*");
    finds("\"firmament\"", "*firmament*");
    // The spaces inside the stars are part of the pattern: a "love" followed by a comma does not
    // match.
    report("find first whole word \" love \"", measure(
                                                   [&] {
                                                       cold();
                                                       cursor.moveLast();
                                                   },
                                                   [&] { cursor.findFirst(body("* love *")); }));
    report("find first \"l?ve\" (a wildcard)", measure(
                                                   [&] {
                                                       cold();
                                                       cursor.moveLast();
                                                   },
                                                   [&] { cursor.findFirst(body("*l?ve*")); }));

    // What a reader may type into the find bar, which puts it between stars: long
    // runs of wildcards, up to the 64,000 characters a text box takes. Each find,
    // the pattern's compiling included, must stay within 50 ms.
    const std::string questions3000(3000, '?');
    const std::string questions64000(64000, '?');
    std::string alternating64000;
    std::string wordAndOne64000;
    // Each pass adds two characters to both strings, so 32,000 passes end at exactly 64,000.
    while (alternating64000.size() < 64000) {
        alternating64000 += "?*";
        wordAndOne64000 += "e?";
    }
    // Lists that take nearly every character, tested one by one after the narrowest: the dearest kind.
    std::string broadLists;
    for (int i = 0; i < 100; ++i)
        broadLists += "[!e]";
    broadLists += "[e]";
    const std::pair<const char*, std::string> longFinds[] = {
        {"3,000 \"?\"", questions3000},
        {"64,000 \"?\"", questions64000},
        {"64,000 characters of \"?*\"", alternating64000},
        {"64,000 characters of \"e?\"", wordAndOne64000},
        {"100 \"[!e]\" and a \"[e]\"", broadLists},
    };
    for (const auto& [label, typed] : longFinds) {
        char line[120];
        std::snprintf(line, sizeof line, "find first %s (within 50 ms)", label);
        // The stars are added here as the find bar would add them, so 3,000 "?" become a pattern
        // of 3,002 characters that needs a body of at least 3,000.
        const std::string pattern = '*' + typed + '*';
        report(line, measure(
                         [&] {
                             cold();
                             cursor.moveLast();
                         },
                         [&] { cursor.findFirst(body(pattern.c_str())); }, 11));
    }

    std::puts("\nQuery (seven texts, AND/OR), with its row count");
    // A lambda, so the timed run builds the whole chain anew and the line printed afterwards can
    // show the same criterion as text.
    const auto query = [] {
        return Criterion::chain(body("*love*"), {{Connector::Or, body("*fire*")},
                                                 {Connector::And, body("*water*")},
                                                 {Connector::Or, body("*firmament*")},
                                                 {Connector::And, body("*light*")},
                                                 {Connector::Or, body("*mercy*")},
                                                 {Connector::And, body("*truth*")}});
    };
    int rows = 0;
    report("refresh on the query, move last, read the row count", measure(cold, [&] {
               cursor.setRecordSource(query());
               cursor.refresh();
               cursor.moveLast();
               // Each run overwrites rows, so the count printed below is that of the last run.
               rows = cursor.recordCount();
           }));
    std::printf("  (%d rows: %s)\n", rows, qPrintable(query().toString()));
    cursor.setRecordSource(std::nullopt);
    cursor.refresh();

    std::puts("\nThe LIKE matcher alone");
    // There is no star after the "b", so a text must end in "b" to match. A row of "a" fails only
    // after offering very many ways to place the stars, which is costly for a matcher that
    // backtracks through them.
    const LikePattern pathological(u"*a*a*a*a*a*a*a*a*a*b");
    const QString as(40000, u'a');
    QString text;
    // Gathers body texts until there are 40,000 characters. A section without a body adds just its
    // line break, and the last one may overshoot, which the truncate below trims.
    const auto read = book->scan({Field::Body}, std::nullopt, [&](Book::Key, const StoredRow& row) {
        text += row.text(Field::Body).value_or(QString()) + QStringLiteral("\r\n");
        return text.size() < 40000;
    });
    if (!read) {
        std::fprintf(stderr, "%s\n", qPrintable(read.error()));
        return 1;
    }
    text.truncate(40000);
    // Every match result is folded into this flag, so the matcher calls have a use and cannot be
    // dropped as dead code.
    bool sink = false;
    report("*a*a*a*a*a*a*a*a*a*b against 40,000 \"a\"", measure([] {}, [&] { sink ^= pathological.matches(as); }));
    report("*a*a*a*a*a*a*a*a*a*b against 40,000 characters of text",
           measure([] {}, [&] { sink ^= pathological.matches(text); }));
    // Folded once, outside the timing, so the next figure is for matching alone.
    const std::string foldedAs = foldedForLike(as);
    report("  the same on the folded copy finds keep",
           measure([] {}, [&] { sink ^= pathological.matchesFolded(foldedAs); }));

    std::puts("\nFor comparison");
    {
        // A separate read-only connection, closed at the end of this block before the outside
        // programs are started.
        sqlite::Database db;
        db.open(path, SQLITE_OPEN_READONLY);
        int count = 0;
        report("SQLite's LIKE '%love%' over the same rows, in process",
               measure([] {},
                       [&] {
                           // Preparing the statement is timed along with the scan. SQLite's LIKE
                           // ignores ASCII case by default, which keeps it comparable with grep
                           // -i.
                           sqlite::Statement s(db, "SELECT count(*) FROM tblMain WHERE body LIKE '%love%'");
                           s.step();
                           count = int(s.integer(0));
                       },
                       11));
    }
    const Figure grepLove = process({"grep", "-c", "-i", "love", plain});
    report("grep -c -i love (whole process, plain text file)", grepLove);
    report("grep -c -i firmament (whole process)", process({"grep", "-c", "-i", "firmament", plain}));
    // These runs pay for starting the process and opening the book each time, unlike the finds
    // above, which share one open book.
    report("velmo-book find BOOK love (whole process)", process({velmoBook, "find", argv[1], "love"}, 11));
    report("velmo-book find BOOK --whole-word love --and fire (whole process)",
           process({velmoBook, "find", argv[1], "--whole-word", "love", "--and", "fire"}, 11));
    report("velmo-book find BOOK with 3,000 \"?\" (whole process)",
           process({velmoBook, "find", argv[1], questions3000}, 11));
    // The target moves with the machine: a grep median of 4 ms prints 8.000 ms. The aims are
    // printed for the reader to compare and do not affect the exit status.
    std::printf("\nAim: each find within 2x grep -c -i (%.3f ms), the query within 10 ms, opening within 50 ms.\n",
                2 * grepLove.median);
    return sink ? 0 : 0;
}
