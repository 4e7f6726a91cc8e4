// SPDX-License-Identifier: GPL-3.0-or-later
// bench_scale BIN_DIR BOOK_DIR...: what the reader and velmo-book cost as the book
// grows, each next to a yardstick run in the same minute on the same book.
//
// Each BOOK_DIR (scripts/make-bench-books makes them) holds velmo/velmo.mdb, the
// book, beside velmo.mdb.tsv, its interchange file, and velmo.mdb.txt, its verse
// texts one a line. Every figure is a whole process, started and waited for here,
// its standard output read through a pipe to the end (GNU grep stops at its first
// match when its output is /dev/null), subject and yardstick taking turns; the
// median of the runs is shown, and the peak memory of the process.
//
// Rows:
//   velmo-book find (seven texts)   grep -c -i and rg -c -i with the same condition, one verse a line
//   velmo-book --version            grep --version and rg --version: the floor of a find at x1
//   the reader's start to its first painted page, and its memory then
//                                   a minimal Qt window that reads four rows (bench_minimal_window)
//   the reader's steps              (milliseconds inside the reader, each to the page painted)
//   velmo-book export               sqlite3 -tabs -header -nullvalue '\N' BOOK 'select * from tblMain',
//                                   which writes the same bytes for these books (checked)
//   velmo-book import               sqlite3 .import of the same file into a new database
//   the index build at first open   velmo-book find on the book as an earlier version made it (tblMain
//                                   alone), against sqlite3 filling an FTS5 trigram table of the bodies
//                                   in one transaction; and the reader's note writes meanwhile
//                                   (bench_index_hold), there and while the book's own index is
//                                   replaced

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Outcome {
    double ms = 0;        // to the end of the process, or to its "painted" line
    long peakKiB = 0;     // the most memory the process held
    long paintedKiB = -1; // its memory when it said "painted"
    // The start of its standard output, and its line count. The output is not kept
    // whole: a child's peak memory takes in what this process held when it started it.
    std::string head;
    int lines = 0;
    std::uint64_t hash = 0; // of the whole output, when asked for
    bool ok = false;
};

// Runs argv with extra environment entries, reading its output to the end.
Outcome run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}, bool hash = false) {
    Outcome o;
    int fds[2];
    if (pipe(fds) != 0)
        return o;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    for (const std::string& extra : env) {
        const std::string key = extra.substr(0, extra.find('=') + 1);
        std::erase_if(envStrings, [&](const std::string& s) { return s.compare(0, key.size(), key) == 0; });
        envStrings.push_back(extra);
    }
    std::vector<char*> args;
    std::vector<std::string> argStrings = argv;
    for (auto& a : argStrings)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "bench_scale: cannot start %s: %s\n", args[0], std::strerror(spawned));
        close(fds[0]);
        return o;
    }
    char buffer[1 << 16];
    bool painted = false;
    std::uint64_t fnv = 14695981039346656037ULL;
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        o.lines += int(std::count(buffer, buffer + n, '\n'));
        for (ssize_t i = 0; hash && i < n; ++i)
            fnv = (fnv ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ULL;
        if (o.head.size() < 4096)
            o.head.append(buffer, std::min<std::size_t>(std::size_t(n), 4096 - o.head.size()));
        if (!painted) {
            if (const auto at = o.head.find("painted ");
                at != std::string::npos && o.head.find('\n', at) != std::string::npos) {
                painted = true;
                o.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                o.paintedKiB = std::atol(o.head.c_str() + at + 8);
            }
        }
    }
    close(fds[0]);
    o.hash = fnv;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!painted)
        o.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    o.peakKiB = usage.ru_maxrss;
    // find exits with 1 when nothing matched, grep -c likewise.
    o.ok = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    if (!o.ok)
        std::fprintf(stderr, "bench_scale: %s ended with status %d\n", args[0], status);
    return o;
}

struct Figure {
    double ms = 0;
    double peakMiB = 0;
    double paintedMiB = 0;
    std::string head; // of the last run
    int lines = 0;
};

Figure median(std::vector<Outcome> runs) {
    Figure f;
    if (runs.empty())
        return f;
    const auto mid = [&](auto key) {
        std::vector<double> v;
        for (const Outcome& o : runs)
            v.push_back(key(o));
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    f.ms = mid([](const Outcome& o) { return o.ms; });
    f.peakMiB = mid([](const Outcome& o) { return double(o.peakKiB) / 1024; });
    f.paintedMiB = mid([](const Outcome& o) { return double(o.paintedKiB) / 1024; });
    f.head = runs.back().head;
    f.lines = runs.back().lines;
    return f;
}

// The subject and its yardsticks in turns, after one run of each that is not
// counted (it fills the page cache, and lets a book gain what its first open adds).
std::vector<Figure> inTurns(int runs, const std::vector<std::function<Outcome()>>& each) {
    for (const auto& one : each)
        one();
    std::vector<std::vector<Outcome>> outcomes(each.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < each.size(); ++k)
            outcomes[k].push_back(each[k]());
    }
    std::vector<Figure> figures;
    for (auto& o : outcomes)
        figures.push_back(median(std::move(o)));
    return figures;
}

std::pair<Figure, Figure> sideBySide(int runs, const std::function<Outcome()>& subject,
                                     const std::function<Outcome()>& yardstick) {
    const std::vector<Figure> f = inTurns(runs, {subject, yardstick});
    return {f[0], f[1]};
}

const char* verdict(bool met) {
    return met ? "met" : "NOT met";
}

struct FindCase {
    const char* label;
    std::vector<std::string> velmoArgs; // after "find BOOK"
    std::vector<std::string> grepArgs;  // before the text file
    std::vector<std::string> rgArgs;    // likewise
    bool plainRun;                      // three letters or more in a row, no wildcard around them
};

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("usage: bench_scale BIN_DIR BOOK_DIR...\n", stderr);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path bin = fs::absolute(argv[1]);
    const std::string velmoBook = (bin / "velmo-book").string();
    const fs::path scratch = fs::temp_directory_path() / ("velmo-bench-" + std::to_string(getpid()));
    fs::create_directories(scratch / "config");

    const std::vector<FindCase> finds = {
        {"love", {"love"}, {"-c", "-i", "love"}, {"-c", "-i", "love"}, true},
        {"--whole-word love", {"--whole-word", "love"}, {"-c", "-i", " love "}, {"-c", "-i", " love "}, true},
        {"charity --and faith",
         {"charity", "--and", "faith"},
         {"-c", "-i", "-E", "charity.*faith|faith.*charity"},
         {"-c", "-i", "charity.*faith|faith.*charity"},
         true},
        {"[!a-z]and", {"[!a-z]and"}, {"-c", "-i", "[^a-z]and"}, {"-c", "-i", "[^a-z]and"}, true},
        {"zzzq (found nowhere)", {"zzzq"}, {"-c", "-i", "zzzq"}, {"-c", "-i", "zzzq"}, true},
        {"l?ve", {"l?ve"}, {"-c", "-i", "l.ve"}, {"-c", "-i", "l.ve"}, false},
        {"#", {"#"}, {"-c", "[0-9]"}, {"-c", "[0-9]"}, false},
    };

    for (int d = 2; d < argc; ++d) {
        const fs::path dir = fs::absolute(argv[d]);
        const std::string book = (dir / "velmo" / "velmo.mdb").string();
        const std::string tsv = book + ".tsv";
        const std::string txt = book + ".txt";
        const std::string size = dir.filename().string();
        const bool large = size == "x100";
        const int runs = large ? 3 : size == "x10" ? 7 : 11;
        std::printf("\n== %s: %s (%.0f MB of text), medians of %d runs\n", size.c_str(), book.c_str(),
                    double(fs::file_size(txt)) / 1e6, runs);

        std::printf("\n%-28s %9s %9s %9s %7s %7s %9s   %s\n", "velmo-book find", "velmo ms", "grep ms", "rg ms",
                    "/ grep", "/ rg", "velmo MiB", "rows (velmo / grep / rg), goal");
        for (const FindCase& c : finds) {
            std::vector<std::string> v{velmoBook, "find", book};
            v.insert(v.end(), c.velmoArgs.begin(), c.velmoArgs.end());
            std::vector<std::string> g{"grep"};
            g.insert(g.end(), c.grepArgs.begin(), c.grepArgs.end());
            g.push_back(txt);
            std::vector<std::string> r{"rg"};
            r.insert(r.end(), c.rgArgs.begin(), c.rgArgs.end());
            r.push_back(txt);
            const std::vector<Figure> f =
                inTurns(runs, {[&] { return run(v); }, [&] { return run(g); }, [&] { return run(r); }});
            const Figure& velmo = f[0];
            const Figure& grep = f[1];
            const Figure& rg = f[2];
            const double toGrep = velmo.ms / grep.ms;
            const double toRg = velmo.ms / rg.ms;
            // Every pattern: at most rg's time and twice grep's; a plain text at x1 at most grep's.
            const double grepLimit = c.plainRun && size == "x1" ? 1.0 : 2.0;
            std::string memory;
            if (large)
                memory = std::string(", memory <= 64 MiB ") + verdict(velmo.peakMiB <= 64);
            else if (size == "x1")
                memory = std::string(", memory <= 2x grep (") + std::to_string(int(grep.peakMiB + 0.5)) + " MiB) " +
                         verdict(velmo.peakMiB <= 2 * grep.peakMiB);
            std::printf("%-28s %9.2f %9.2f %9.2f %6.2fx %6.2fx %9.1f   %d / %s / %s; <= %.0fx grep %s, <= 1x rg %s%s\n",
                        c.label, velmo.ms, grep.ms, rg.ms, toGrep, toRg, velmo.peakMiB, velmo.lines,
                        firstLine(grep.head).c_str(), firstLine(rg.head).empty() ? "0" : firstLine(rg.head).c_str(),
                        grepLimit, verdict(toGrep <= grepLimit), verdict(toRg <= 1.0), memory.c_str());
        }
        {
            // The floor of every find: the process that reads nothing of the book.
            const auto version = [](const std::string& program) {
                return [program] { return run({program, "--version"}); };
            };
            const std::vector<Figure> f = inTurns(runs, {version(velmoBook), version("grep"), version("rg")});
            std::printf("%-28s %9.2f %9.2f %9.2f %6.2fx %6.2fx %9.1f   (each program's --version: the process alone)\n",
                        "velmo-book --version", f[0].ms, f[1].ms, f[2].ms, f[0].ms / f[1].ms, f[0].ms / f[2].ms,
                        f[0].peakMiB);
        }

        const std::vector<std::string> readerEnv = {
            "QT_QPA_PLATFORM=offscreen", "HOME=" + scratch.string(), "XDG_CONFIG_HOME=" + (scratch / "config").string(),
            "XDG_DATA_HOME=" + dir.string(), "XDG_DATA_DIRS=" + (scratch / "share").string()};
        {
            const auto [reader, window] = sideBySide(
                runs, [&] { return run({(bin / "bench_reader_start").string()}, readerEnv); },
                [&] {
                    return run({(bin / "bench_minimal_window").string(), book}, readerEnv);
                });
            const double ratio = reader.ms / window.ms;
            std::printf("\n%-28s %10s %10s %7s %9s %9s\n", "reader start", "reader ms", "window ms", "ratio",
                        "reader MiB", "window MiB");
            std::printf("%-28s %10.2f %10.2f %6.2fx %9.1f %9.1f   time <= 1.3x %s", "to the first painted page",
                        reader.ms, window.ms, ratio, reader.paintedMiB, window.paintedMiB, verdict(ratio <= 1.3));
            if (large)
                std::printf(", memory <= window + 64 MiB %s", verdict(reader.paintedMiB <= window.paintedMiB + 64));
            std::puts("");
        }
        {
            const Outcome timed = run({(bin / "bench_reader_start").string(), "--steps"}, readerEnv);
            // Every step of the reader within one frame at x1 and 100 ms at x100.
            const double limit = size == "x1" ? 16 : large ? 100 : 0;
            const std::pair<const char*, const char*> steps[] = {
                {"query", "a query of seven texts"},
                {"query-count", "  and its count told"},
                {"query-count-held", "  the longest keys wait meanwhile"},
                {"locate", "locate a section label"},
                {"go-to-page", "go to a page"},
                {"headers", "headers index"},
                {"first-find", "first find of a new word"},
                {"first-wild", "first find of l?ve and others"},
                {"later-find", "a later find (Last)"},
                {"find-next", "find next"},
                {"next-page", "next section"},
                {"note-save", "note saved on moving on"},
            };
            std::printf("\n%-34s %10s   %s\n", "reader steps, to the page painted", "ms", "goal");
            for (const auto& [name, caption] : steps) {
                const auto at = timed.head.find(std::string("\n") + name + " ");
                const double ms =
                    at == std::string::npos ? -1.0 : std::atof(timed.head.c_str() + at + std::strlen(name) + 2);
                if (limit > 0)
                    std::printf("  %-32s %10.2f   <= %.0f ms %s\n", caption, ms, limit,
                                verdict(ms >= 0 && ms <= limit));
                else
                    std::printf("  %-32s %10.2f\n", caption, ms);
            }
        }

        std::printf("\n%-28s %10s %10s %7s %9s %9s\n", "export and import", "velmo ms", "sqlite3 ms", "ratio",
                    "velmo MiB", "sqlite3 MiB");
        {
            const std::vector<std::string> exportArgs{velmoBook, "export", book};
            const std::vector<std::string> sqliteArgs{
                "sqlite3", "-tabs", "-header", "-nullvalue", "\\N", book, "select * from tblMain"};
            const bool same = run(exportArgs, {}, true).hash == run(sqliteArgs, {}, true).hash;
            const auto [velmo, sqlite] = sideBySide(
                runs, [&] { return run(exportArgs); }, [&] { return run(sqliteArgs); });
            const double ratio = velmo.ms / sqlite.ms;
            std::printf("%-28s %10.2f %10.2f %6.2fx %9.1f %9.1f   %s; time <= 1x %s\n", "export", velmo.ms, sqlite.ms,
                        ratio, velmo.peakMiB, sqlite.peakMiB, same ? "the same bytes" : "NOT the same bytes",
                        verdict(ratio <= 1.0));
        }
        {
            const std::string dest = (scratch / "import.mdb").string();
            const std::string yard = (scratch / "yardstick.db").string();
            const auto [velmo, sqlite] = sideBySide(
                runs,
                [&] {
                    fs::remove(dest);
                    return run({velmoBook, "import", tsv, dest});
                },
                [&] {
                    fs::remove(yard);
                    return run({"sqlite3", yard, ".mode tabs", ".import " + tsv + " tblMain"});
                });
            const double ratio = velmo.ms / sqlite.ms;
            // What import cost before it streamed: 1.24x at x1, 1.37x at x10, 1.26x at x100.
            const double before = size == "x1" ? 1.24 : size == "x10" ? 1.37 : 1.26;
            std::printf("%-28s %10.2f %10.2f %6.2fx %9.1f %9.1f   time <= %.2fx %s", "import", velmo.ms, sqlite.ms,
                        ratio, velmo.peakMiB, sqlite.peakMiB, before, verdict(ratio <= before));
            if (large)
                std::printf(", memory <= 100 MiB %s", verdict(velmo.peakMiB <= 100));
            std::puts("");
            fs::remove(dest);
            fs::remove(yard);
        }
        {
            // The book as an earlier version made it, without the find index.
            const std::string old = (scratch / "old.mdb").string();
            const std::string copy = (scratch / "build.mdb").string();
            fs::remove(old);
            run({"sqlite3", old, "ATTACH '" + book + "' AS b; CREATE TABLE tblMain AS SELECT * FROM b.tblMain"});
            const double oldBytes = double(fs::file_size(old));
            const int buildRuns = large ? 1 : size == "x10" ? 3 : 5;
            std::vector<Outcome> velmoRuns;
            std::vector<Outcome> sqliteRuns;
            std::vector<double> growth;
            for (int i = 0; i < buildRuns; ++i) {
                fs::copy_file(old, copy, fs::copy_options::overwrite_existing);
                velmoRuns.push_back(run({velmoBook, "find", copy, "zzzq"}));
                growth.push_back(double(fs::file_size(copy)) / oldBytes);
                fs::copy_file(old, copy, fs::copy_options::overwrite_existing);
                sqliteRuns.push_back(run({"sqlite3", copy,
                                          "CREATE VIRTUAL TABLE t USING fts5(body, content='', detail=none, "
                                          "tokenize='trigram'); INSERT INTO t (rowid, body) SELECT rowid, body FROM "
                                          "tblMain"}));
            }
            std::sort(growth.begin(), growth.end());
            const Figure velmo = median(velmoRuns);
            const Figure sqlite = median(sqliteRuns);
            const double fileRatio = growth[growth.size() / 2];
            // What the build at first open took before it ran in the background and
            // beside the book: the goal is half of it.
            const double before = size == "x1" ? 560 : size == "x10" ? 5400 : large ? 59000 : 0;
            std::printf("\n%-28s %10s %10s %7s %9s %9s\n", "index build at first open", "velmo ms", "sqlite3 ms",
                        "ratio", "velmo MiB", "file");
            std::printf("%-28s %10.0f %10.0f %6.2fx %9.1f %8.2fx   memory <= 64 MiB %s, file <= 2.2x the book %s",
                        "velmo-book find, old book", velmo.ms, sqlite.ms, velmo.ms / sqlite.ms, velmo.peakMiB,
                        fileRatio, verdict(velmo.peakMiB <= 64), verdict(fileRatio <= 2.2));
            if (before > 0)
                std::printf(", time <= %.2f s %s", before / 2000, verdict(velmo.ms <= before / 2));
            std::puts("");
            // On the book of an earlier version (the SQL indexes made first), and on
            // the book itself, whose index is replaced (the old one emptied first).
            for (const auto& [caption, source] :
                 {std::pair<const char*, std::string>{"  the reader writing notes", old},
                  {"  the same, index replaced", book}}) {
                const Outcome held = run({(bin / "bench_index_hold").string(), source});
                const auto figure = [&held](const char* name) {
                    const auto at = ("\n" + held.head).find(std::string("\n") + name + " ");
                    return at == std::string::npos ? -1.0 : std::atof(held.head.c_str() + at + std::strlen(name) + 1);
                };
                const double limit = size == "x1" ? 16 : large ? 100 : 0;
                std::printf("%-28s %10.0f ms build; a note write waits %.2f ms in the median, %.2f ms at most, %.2f ms "
                            "at most once the rows go in (%.0f notes, %.0f found the book held past the reader's wait)",
                            caption, figure("build"), figure("median-wait"), figure("longest-wait"),
                            figure("rows-wait"), figure("notes"), figure("unwritten"));
                if (limit > 0)
                    std::printf("; <= %.0f ms %s, once the rows go in %s", limit,
                                verdict(figure("longest-wait") >= 0 && figure("longest-wait") <= limit),
                                verdict(figure("rows-wait") >= 0 && figure("rows-wait") <= limit));
                std::puts("");
                const auto phases = ("\n" + held.head).find("\nphase-waits ");
                if (phases != std::string::npos)
                    std::printf("%-28s slowest by phase, ms: %s\n", "",
                                held.head.substr(phases + 12, held.head.find('\n', phases) - phases - 12).c_str());
            }
            fs::remove(old);
            fs::remove(copy);
        }
    }
    fs::remove_all(scratch);
    return 0;
}
