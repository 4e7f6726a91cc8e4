// SPDX-License-Identifier: GPL-3.0-or-later
// velmo-book: makes, exports and searches book databases from the command line.

#include "data/finding/Criterion.h"
#include "data/finding/FindEngine.h"
#include "data/finding/FindText.h"
#include "data/finding/TextIndex.h"
#include "data/interchange/JetBook.h"
#include "data/interchange/Tsv.h"
#include "data/store/Book.h"
#include "data/store/BookLock.h"
#include "data/store/NoteBackups.h"
#include "data/store/NoteMerge.h"
#include "data/store/ReaderWork.h"
#include "tools/CommandLine.h"
#include "tools/NotesCommands.h"
#include "tools/TerminalProgress.h"
#include "velmo/BuildInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

using namespace velmo::data;
using namespace velmo::tools;

namespace {

// Picks the command named by the first argument and runs it on the rest. import builds a new book
// and can carry the old one's notes over, export and find read a book and stream their result to
// standard output, and check compares a book's index with its sections. Each command sorts its
// arguments, opens the book, does its work and returns the exit status, by way of deliver or
// finishOutput when it has written a result. Results and messages stay on separate streams, so the
// output can be piped while progress and errors still show.
const char* const kImportHelp = "Usage: velmo-book import [--force | --keep-notes] [--force-lock] SOURCE DEST\n"
                                "\n"
                                "Makes the book database DEST (a velmo.mdb) from SOURCE, which is either an\n"
                                "interchange file (tab separated: a header line ID, page, roman, body, note, then\n"
                                "one section per line in book order; \\r \\n \\t \\\\ stand for CR, LF, TAB and a\n"
                                "backslash, a field of exactly \\N is empty of any value) or an Access book.\n"
                                "DEST is written whole and only then put in place, so a failed import leaves no\n"
                                "file. An existing DEST is replaced only with --force or --keep-notes, and not\n"
                                "while a reader holds it open. Before a DEST that holds notes or named bookmarks\n"
                                "is replaced, they are saved as a notes file in the backups folder\n"
                                "($XDG_DATA_HOME/velmo/backups), which is said. --keep-notes then carries them\n"
                                "into the new DEST by section ID, as velmo-book merge-notes does, and lists what\n"
                                "it could not place (by the lines of that notes file).\n"
                                "--force-lock takes over the lock that a reader on another computer left behind\n"
                                "(velmo.mdb.lock) when it is not open there now.\n"
                                "Exit status: 0 when the book was made (and every note carried), 1 when some\n"
                                "notes were kept or skipped, 2 on an error.\n";

const char* const kExportHelp = "Usage: velmo-book export DB\n"
                                "\n"
                                "Writes the book DB to standard output as an interchange file (see\n"
                                "velmo-book import --help), as the book stores it. Exporting an imported file\n"
                                "gives the same bytes when that file is in the form export writes: UTF-8 without\n"
                                "a byte order mark, LF line ends, the header ID page roman body note in that\n"
                                "letter case, numbers without leading zeros, a line end after every row.\n";

const char* const kFindHelp = "Usage: velmo-book find DB [--field body|note] [--whole-word] TEXT [--and|--or TEXT]...\n"
                              "\n"
                              "Prints the IDs of the sections whose body (or note, with --field note) contains\n"
                              "TEXT, one per line in book order, as the reader's find bar and query dialog find\n"
                              "them: letters match without regard to case, and * ? # [list] act as wildcards.\n"
                              "--whole-word finds the text only with a blank just before and after it (it trims\n"
                              "the blanks around the text and pads it with one blank each side). Further texts\n"
                              "join with --and or --or; AND binds before OR. Use -- before a first text that\n"
                              "begins with \"-\".\n"
                              "A book that can be written gains its find index at its first find, once (it\n"
                              "takes a while on a large book); later finds ask the index.\n"
                              "Exit status: 0 when a section was found, 1 when none was, 2 on an error.\n";

const char* const kCheckHelp = "Usage: velmo-book check DB\n"
                               "\n"
                               "Verifies the find index of the book DB row by row against its sections and\n"
                               "lists what differs: a section whose body or note the index does not hold as\n"
                               "the book does, texts it holds of no section, and its own records (marked stale,\n"
                               "a build that did not end, a write that passed it by). The book is only read.\n"
                               "Exit status: 0 when the index agrees with the book, 1 when something differs\n"
                               "(or the book has no index), 2 on an error.\n";

const char* const kHelp = "velmo-book makes, exports and searches the book databases of the Velmo reader,\n"
                          "and carries the reader's notes from one book into another.\n"
                          "\n";

int runImport(const QStringList& args) {
    if (wantsHelp(args))
        return deliver(kImportHelp, 0);
    bool force = false;
    bool keepNotes = false;
    bool forceLock = false;
    QStringList paths;
    for (const QString& arg : args) {
        if (arg == QStringLiteral("--force"))
            force = true;
        else if (arg == QStringLiteral("--keep-notes"))
            keepNotes = true;
        else if (arg == QStringLiteral("--force-lock"))
            forceLock = true;
        else if (arg.startsWith(u'-') && arg.size() > 1)
            return usageError(QStringLiteral("import does not know the option %1.").arg(arg));
        else
            paths << arg;
    }
    if (paths.size() != 2)
        return usageError(QStringLiteral("import needs a SOURCE and a DEST."));
    const QString& source = paths[0];
    const QString& dest = paths[1];
    if (QFileInfo(dest).isDir()) {
        err(QStringLiteral("%1 is a folder; give the path of the book file to make.")
                .arg(QDir::toNativeSeparators(dest)));
        return 2;
    }
    const bool replacing = QFileInfo::exists(dest);
    // Either option allows the replacement. When both are given, the notes are carried over.
    if (replacing && !force && !keepNotes) {
        err(QStringLiteral("%1 already exists; give --force to replace it.").arg(QDir::toNativeSeparators(dest)));
        return 2;
    }
    // A reader that holds the book would go on writing notes into a file no longer
    // at its path; the lock also keeps a reader from starting on it meanwhile.
    BookLock lock(dest);
    // The lock is taken for a new DEST as well as for an existing one. It lives to the end of the
    // function, so it also spans the merge of the saved notes into the new book.
    if (!takeBookLock(lock, dest,
                      QStringLiteral("%1 is open in the reader; close the reader first, then import again."),
                      forceLock))
        return 2;
    // The reader's work in the book about to be replaced is saved first; a book whose work cannot be saved is
    // not replaced.
    QString backup;
    if (replacing) {
        // The old book is opened only to read the reader's work, so no time goes into building an
        // index for it.
        const auto old = Book::open(dest, Book::Options{.buildIndex = false, .progress = {}});
        // A DEST that does not open as a book stops the import only under --keep-notes, which
        // promises to carry its notes. With --force alone it is replaced and no backup is made.
        if (!old && keepNotes) {
            err(QStringLiteral("the notes of %1 cannot be carried over: %2")
                    .arg(QDir::toNativeSeparators(dest), old.error()));
            return 2;
        }
        if (old) {
            const auto work = readReaderWork(**old);
            if (!work) {
                err(work.error());
                return 2;
            }
            // With nothing to save, backup stays empty, and the end of the function takes that as
            // nothing to carry.
            if (!work->isEmpty()) {
                const auto saved = writeBackup(*work, backupFolder(), QDateTime::currentDateTime());
                if (!saved) {
                    err(saved.error() +
                        QStringLiteral(" The book %1 was not replaced.").arg(QDir::toNativeSeparators(dest)));
                    return 2;
                }
                backup = *saved;
                err(QStringLiteral("the notes of %1 were saved in %2.")
                        .arg(QDir::toNativeSeparators(dest), QDir::toNativeSeparators(backup)));
            }
        }
    }
    // This starts out as a success: the loop over the rows below tests it before the first row is
    // added.
    velmo::Status written;
    {
        // The inner block ends the progress line, through this object's destructor, before a
        // message below is printed. An error message therefore starts on a line of its own.
        TerminalProgress progress;
        Book::Writer writer(dest);
        qint64 imported = 0;
        // The two sources differ in what is known beforehand. The rows of a Jet book are all in
        // memory before the first one is written, so the progress can name a total. The tab
        // separated file gives no total, and its progress line shows the running count alone.
        if (isJetFile(source)) {
            const auto rows = readJetBook(
                source, [&](qint64 done, qint64 total) { progress.count(QStringLiteral("read"), done, total); });
            if (rows) {
                // Closes the line that counted the rows read, so that the count of rows imported
                // gets its own line instead of overwriting it.
                progress.end();
                const auto total = qint64(rows->size());
                // The loop also ends at the first row the writer refuses, and written then holds
                // that error.
                for (auto row = rows->begin(); row != rows->end() && written; ++row) {
                    written = writer.add(*row);
                    progress.count(QStringLiteral("imported"), ++imported, total);
                }
            } else {
                written = velmo::Status::failure(rows.error());
            }
        } else {
            // Row by row from the file into the new book: the memory needed does not
            // grow with the book.
            written = readTsv(source, [&](const Section& row) {
                progress.count(QStringLiteral("imported"), ++imported);
                // The writer's status goes back to readTsv, so a failed add can be told from a row
                // that went in.
                return writer.add(row);
            });
        }
        if (written) {
            // The find index is built into the new book before it is put in place.
            progress.end();
            // finish is reached only when the source was read and the rows were added without an
            // error, so a book cut short is never completed.
            written = writer.finish(
                [&](qint64 done, qint64 total) { progress.count(QStringLiteral("indexed"), done, total); });
        }
    }
    if (!written) {
        err(written.error());
        return 2;
    }
    // Under --keep-notes, backup is empty when DEST is new or the old book held nothing to save.
    // With --force alone, a backup may have been made, but it is left for the reader to merge by
    // hand.
    if (!keepNotes || backup.isEmpty())
        return 0;
    // The work is read back from the backup file, not reused from above, so that what cannot be
    // placed can be listed by the lines of a file the reader has.
    const auto saved = readWorkFile(backup);
    // The three steps form a chain in which a failure is handed on as the next result. If the
    // backup cannot be read, the book is not opened and nothing is merged, yet the single test of
    // report below still shows the first error.
    const auto book = saved ? Book::open(dest) : velmo::Result<std::shared_ptr<Book>>::failure(saved.error());
    const auto report = book ? mergeWork(**book, *saved, false) : velmo::Result<NoteMergeReport>::failure(book.error());
    if (!report) {
        // The new book is already in place here, so the message has to say both that it was made
        // and where the notes are. The status is 2 all the same.
        err(QStringLiteral("%1 was made, but the notes could not be carried into it: %2 They are in %3; velmo-book "
                           "merge-notes carries them in.")
                .arg(QDir::toNativeSeparators(dest), report.error(), QDir::toNativeSeparators(backup)));
        return 2;
    }
    return deliver(mergeReportText(*report).toUtf8(), report->complete() ? 0 : 1);
}

int runExport(const QStringList& args) {
    if (wantsHelp(args))
        return deliver(kExportHelp, 0);
    // A single argument that looks like an option is turned down here instead of being tried as a
    // path. A lone "-" is let through.
    if (args.size() != 1 || (args[0].startsWith(u'-') && args[0].size() > 1))
        return usageError(QStringLiteral("export needs one book, DB."));
    // Export reads the book as it is: a book without a find index does not gain one here.
    const auto book = Book::open(args[0], Book::Options{.buildIndex = false, .progress = {}});
    if (!book) {
        err(book.error());
        return 2;
    }
    // Written as it is read, a chunk at a time; the sections are counted by their line ends (a line end
    // inside a text is written as \n), the header's aside. Output to the terminal shows itself.
    velmo::Status read;
    {
        // Two conditions meet here: standard output must not be a terminal, where the progress
        // line would mix with the rows, and the class itself asks that standard error is one.
        TerminalProgress progress(!isTerminal(stdout));
        // The number of sections is only asked for when there is a line to show it in.
        const qint64 total = progress.isShown() ? (*book)->size() : 0;
        qint64 lines = 0;
        read = writeTsv(**book, [&](std::string_view chunk) {
            if (progress.isShown()) {
                // The header's line end is counted too, hence the 1 taken off: after the header
                // and three sections, lines is 4 and the count shown is 3. While not even the
                // header has ended, lines is 0, and max keeps the count at 0 instead of -1.
                lines += std::count(chunk.begin(), chunk.end(), '\n');
                progress.count(QStringLiteral("exported"), std::max<qint64>(0, lines - 1), total);
            }
            // A false return tells writeTsv that the output has failed, so it need not read the
            // rest of the book for nothing.
            return writeOutput(chunk);
        });
    }
    // An export cut short by the output is told with the reason, as for any output.
    if (!read && !outputFailed()) {
        err(read.error());
        return 2;
    }
    // The 0 holds only if the output went out whole. After a failed write, finishOutput prints the
    // reason and returns 2.
    return finishOutput(0);
}

int runFind(const QStringList& args) {
    // Help is asked for where an option may stand; a TEXT (after --, --and or --or)
    // of "--help" is looked for like any other.
    const auto help = [] { return deliver(kFindHelp, 0); };
    // The first argument is the place of DB, which the loop below skips, so help asked for there
    // needs its own test.
    if (!args.isEmpty() && isHelp(args[0]))
        return help();
    if (args.isEmpty())
        return usageError(QStringLiteral("find needs a book, DB, and a TEXT."));
    const QString db = args[0];
    Field field = Field::Body;
    bool wholeWord = false;
    // The first text has no connector, and each later one has the connector that stands before it.
    // The parsing below keeps to this, and the loop that builds rest relies on it when it reads
    // the connector without a test.
    std::vector<std::pair<std::optional<Connector>, QString>> texts;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Tells whether a value follows. Each branch that takes one tests this before it moves i
        // forward.
        const bool more = i + 1 < args.size();
        if (arg == QStringLiteral("--field")) {
            if (!more)
                return usageError(QStringLiteral("--field needs body or note."));
            const QString name = args[++i];
            if (name.compare(QStringLiteral("body"), Qt::CaseInsensitive) == 0)
                field = Field::Body;
            else if (name.compare(QStringLiteral("note"), Qt::CaseInsensitive) == 0)
                field = Field::Note;
            else
                return usageError(QStringLiteral("--field takes body or note, not %1.").arg(name));
        } else if (arg == QStringLiteral("--whole-word")) {
            wholeWord = true;
        } else if (arg == QStringLiteral("--and") || arg == QStringLiteral("--or")) {
            if (texts.empty())
                return usageError(QStringLiteral("%1 comes after a first TEXT.").arg(arg));
            if (!more)
                return usageError(QStringLiteral("%1 needs a TEXT after it.").arg(arg));
            // The argument after a connector is taken as it stands, even if it looks like an
            // option: in "--and --or" the text looked for is "--or".
            texts.emplace_back(arg == QStringLiteral("--and") ? Connector::And : Connector::Or, args[++i]);
        } else if (isHelp(arg)) {
            return help();
        } else if (arg == QStringLiteral("--") && more && texts.empty()) {
            // "--" has this meaning only before the first text. After it, the same argument falls
            // to the next branch and is refused as an unknown option.
            texts.emplace_back(std::nullopt, args[++i]);
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            return usageError(QStringLiteral("find does not know the option %1.").arg(arg));
        } else if (texts.empty()) {
            // This is where a lone "-" ends up too, as an ordinary text to look for.
            texts.emplace_back(std::nullopt, arg);
        } else {
            return usageError(QStringLiteral("put --and or --or before each further TEXT (%1).").arg(arg));
        }
    }
    if (texts.empty())
        return usageError(QStringLiteral("find needs a TEXT."));

    // Each text becomes "*text*" as in the reader; whole words are trimmed of
    // blanks and padded with one blank each side, as the find bar does.
    const auto criterionFor = [&](const QString& text) {
        // For example, "light" becomes "*light*", which also finds "lightning". With --whole-word
        // it becomes "* light *", which needs the blanks on both sides.
        return Criterion::like(field, containsPattern(wholeWord ? findBoxText(text, true) : text));
    };
    for (const auto& [connector, text] : texts) {
        // Blanks alone are a text that can be looked for, but not with --whole-word, where nothing
        // is left of them after trimming. All texts are checked here before a pattern is made from
        // one of them.
        if ((wholeWord ? trimBlanks(text) : text).isEmpty()) {
            err(QStringLiteral("a TEXT to find is empty."));
            return 2;
        }
    }
    std::vector<std::pair<Connector, Criterion>> rest;
    for (std::size_t i = 1; i < texts.size(); ++i)
        rest.emplace_back(*texts[i].first, criterionFor(texts[i].second));
    // The order of the texts is kept, as the binding of AND before OR depends on it. "A --or B
    // --and C" gives the first criterion A and the rest (Or, B), (And, C), which finds sections
    // with A, or with both B and C.
    const Criterion criterion = Criterion::chain(criterionFor(texts[0].second), std::move(rest));

    // Opened with the default options, unlike in export and check, so a book without a find index
    // can gain one here.
    const auto book = Book::open(db);
    if (!book) {
        err(book.error());
        return 2;
    }
    // A missing index is only mentioned, and the search goes on without it.
    if (!(*book)->indexNotice().isEmpty())
        err(QStringLiteral("the find index could not be built: %1.").arg((*book)->indexNotice()));
    // The IDs go out as the rows are found, in one pass through the book's finds.
    bool found = false;
    std::string line;
    // A failed write does not end the search. writeOutput drops the lines that follow, and
    // finishOutput then returns 2 whether or not a section was found.
    const velmo::Status searched = (*book)->findEngine().forEach(criterion, [&](qint64, const StoredRow& row) {
        found = true;
        const auto id = row.number(Field::ID);
        // A section without an ID is printed as \N, the sign the interchange file uses for a field
        // without a value.
        line = id ? std::to_string(*id) : std::string("\\N");
        line += '\n';
        writeOutput(line);
    });
    if (!searched) {
        err(searched.error());
        return 2;
    }
    return finishOutput(found ? 0 : 1);
}

int runCheck(const QStringList& args) {
    if (wantsHelp(args))
        return deliver(kCheckHelp, 0);
    if (args.size() != 1 || (args[0].startsWith(u'-') && args[0].size() > 1))
        return usageError(QStringLiteral("check needs one book, DB."));
    // No index is built on opening: a fresh one would hide the very state that is to be checked.
    const auto book = Book::open(args[0], Book::Options{.buildIndex = false, .progress = {}});
    if (!book) {
        err(book.error());
        return 2;
    }
    std::string line;
    // Differences are written out as they are found, and the number that comes back decides the
    // exit status. A comparison that could not be carried through gives no number and ends with 2,
    // even if some lines are already out.
    const auto differences = textindex::compare((*book)->database(), (*book)->keyName(), [&](const QString& what) {
        line = what.toStdString();
        line += '\n';
        writeOutput(line);
    });
    if (!differences) {
        err(QStringLiteral("The book %1 could not be checked: %2.")
                .arg(QDir::toNativeSeparators(args[0]), differences.error()));
        return 2;
    }
    if (*differences == 0) {
        // Written to standard output like the differences, so a check that ends well leaves a line
        // there too.
        line = QStringLiteral("The find index agrees with the book (%1 sections).").arg((*book)->size()).toStdString();
        line += '\n';
        writeOutput(line);
    }
    return finishOutput(*differences == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char* argv[]) {
#ifdef SIGPIPE
    // A closed pipe is a failed write, told and ended with status 2, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // No QCoreApplication: a small tool should start fast. The name is what a lock
    // taken on a book tells of its holder.
    QCoreApplication::setApplicationName(QStringLiteral("velmo-book"));
    QStringList args;
    // Arguments are decoded from the local 8-bit encoding, the one err encodes its messages in, so
    // a path in a message reads as it was typed.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty())
        return usageError(QStringLiteral("give a command."));
    // Taking the command off the list leaves each run function with only the arguments that follow
    // it. Options are therefore read by the command itself, and "--version" or "--help" count here
    // only in the command's place.
    const QString command = args.takeFirst();
    if (command == QStringLiteral("import"))
        return runImport(args);
    if (command == QStringLiteral("export"))
        return runExport(args);
    if (command == QStringLiteral("find"))
        return runFind(args);
    if (command == QStringLiteral("check"))
        return runCheck(args);
    if (command == QStringLiteral("notes"))
        return runNotes(args);
    if (command == QStringLiteral("merge-notes"))
        return runMergeNotes(args);
    if (command == QStringLiteral("--version"))
        return deliver(QByteArray("velmo-book ") + velmo::kVersion + '\n', 0);
    // The introduction and the usage are joined into one result, so asking for help ends with 0
    // and goes to standard output, while usageError prints the same usage to standard error and
    // gives 2.
    if (isHelp(command) || command == QStringLiteral("help"))
        return deliver(QByteArray(kHelp) + kUsage, 0);
    return usageError(QStringLiteral("no command %1.").arg(command));
}
