// Times the book's finds on the whole KJV (31,102 sections, one verse each) next
// to grep over the same text, all in one run. scripts/run-bench builds the book
// and calls this; see the README's Performance section.
//
// Usage: bench_book BOOK PLAIN_TEXT VELMO_BOOK

#include "data/Book.h"
#include "data/BookCursor.h"
#include "data/FindIndex.h"
#include "data/JetLike.h"
#include "data/Sqlite.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

extern char** environ;

using namespace velmo::data;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 41;

struct Figure {
    double median;
    double best;
};

Figure measure(const std::function<void()>& setup, const std::function<void()>& work, int runs = kRuns) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        setup();
        const auto start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

void report(const char* what, Figure f, const char* extra = "") {
    std::printf("  %-58s %9.3f ms  (best %.3f)%s\n", what, f.median, f.best, extra);
}

// The whole-process time of a command, output to /dev/null.
Figure process(std::vector<std::string> argv, int runs = kRuns) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Figure f = measure([] {},
                       [&] {
                           pid_t pid = 0;
                           if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
                               std::perror(args[0]);
                               return;
                           }
                           int status = 0;
                           waitpid(pid, &status, 0);
                       },
                       runs);
    posix_spawn_file_actions_destroy(&actions);
    return f;
}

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
    std::shared_ptr<Book> book = *opened;
    std::printf("Book: %d sections, medians of %d runs\n\n", book->size(), kRuns);

    std::puts("Opening");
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
    report("  of which reading the rows (and folding their texts for finds)",
           measure([] {}, [&] { auto fresh = *Book::open(path); }, 11));

    BookCursor cursor;
    cursor.open(book);
    auto cold = [&] { book->findIndex().forgetMatchSets(); };

    std::puts("\nFinds in the reader (a text not searched before; the cursor moved before each)");
    const auto finds = [&](const char* label, const char* pattern) {
        char line[120];
        const Criterion c = body(pattern);
        std::snprintf(line, sizeof line, "find first %s", label);
        report(line, measure(
                         [&] {
                             cold();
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
        report(line, measure([&] { cursor.findFirst(c); }, [&] { cursor.findNext(body(pattern)); }));
    };
    finds("\"love\"", "*love*");
    finds("\"firmament\"", "*firmament*");
    report("find first whole word \" love \"", measure(
                                                   [&] {
                                                       cold();
                                                       cursor.moveLast();
                                                   },
                                                   [&] { cursor.findFirst(body("* love *")); }));
    report("find first \"l?ve\" (a wildcard: no plain-text scan)", measure(
                                                                       [&] {
                                                                           cold();
                                                                           cursor.moveLast();
                                                                       },
                                                                       [&] { cursor.findFirst(body("*l?ve*")); }));

    std::puts("\nQuery (seven texts, AND/OR), with its row count");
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
               rows = cursor.recordCount();
           }));
    std::printf("  (%d rows: %s)\n", rows, qPrintable(query().toString()));
    cursor.setRecordSource(std::nullopt);
    cursor.refresh();

    std::puts("\nThe LIKE matcher alone");
    const LikePattern pathological(u"*a*a*a*a*a*a*a*a*a*b");
    const QString as(40000, u'a');
    QString text;
    for (int i = 0; text.size() < 40000; ++i)
        text += book->row(i).body.value_or(QString()) + QStringLiteral("\r\n");
    text.truncate(40000);
    bool sink = false;
    report("*a*a*a*a*a*a*a*a*a*b against 40,000 \"a\"", measure([] {}, [&] { sink ^= pathological.matches(as); }));
    report("*a*a*a*a*a*a*a*a*a*b against 40,000 characters of text",
           measure([] {}, [&] { sink ^= pathological.matches(text); }));
    const std::string foldedAs = foldedForLike(as);
    report("  the same on the folded copy finds keep",
           measure([] {}, [&] { sink ^= pathological.matchesFolded(foldedAs); }));

    std::puts("\nFor comparison");
    {
        sqlite::Database db;
        db.open(path, SQLITE_OPEN_READONLY);
        int count = 0;
        report("SQLite's LIKE '%love%' over the same rows, in process",
               measure([] {},
                       [&] {
                           sqlite::Statement s(db, "SELECT count(*) FROM tblMain WHERE body LIKE '%love%'");
                           s.step();
                           count = int(s.integer(0));
                       },
                       11));
    }
    const Figure grepLove = process({"grep", "-c", "-i", "love", plain});
    report("grep -c -i love (whole process, plain text file)", grepLove);
    report("grep -c -i firmament (whole process)", process({"grep", "-c", "-i", "firmament", plain}));
    report("velmo-book find BOOK love (whole process)", process({velmoBook, "find", argv[1], "love"}, 11));
    report("velmo-book find BOOK --whole-word love --and fire (whole process)",
           process({velmoBook, "find", argv[1], "--whole-word", "love", "--and", "fire"}, 11));
    std::printf("\nAim: each find within 2x grep -c -i (%.3f ms), the query within 10 ms, opening within 50 ms.\n",
                2 * grepLove.median);
    return sink ? 0 : 0;
}
