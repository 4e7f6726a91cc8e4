// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/NotesCommands.h"

#include "data/store/Book.h"
#include "data/store/BookLock.h"
#include "data/store/NoteMerge.h"
#include "data/store/Notes.h"
#include "data/store/ReaderWork.h"
#include "tools/CommandLine.h"

#include <QDir>

namespace velmo::tools {

using namespace velmo::data;

namespace {

// Runs the two commands that carry a reader's work between books: one reads it out of a book as a
// notes file or a readable list, the other merges such a file into a book. Both sort their
// arguments first, then do the work through the data layer, and hand the resulting text to
// deliver, whose return value is the exit status. Status 2 stands for an error, while 0 and 1 tell
// how the work turned out. Only the merge takes the book's lock, since only it writes.
const char* const kNotesHelp = "Usage: velmo-book notes DB [--format tsv|text]\n"
                               "\n"
                               "Writes every section of the book DB that holds a note, in book order, to\n"
                               "standard output. --format tsv (the default) writes a notes file for\n"
                               "velmo-book merge-notes: a header line ID, page, roman, note, then one section\n"
                               "per line, tab separated, with the escapes of the interchange file (\\r \\n \\t \\\\,\n"
                               "and \\N for a field without a value), followed by the book's named bookmarks\n"
                               "and marks when it has any (see velmo-book(1)). --format text writes a list to\n"
                               "read: each section's label and page (\"Section XV, page 200\"), its note below,\n"
                               "an empty line.\n"
                               "Exit status: 0 when the book holds notes, 1 when it holds none, 2 on an error.\n";

const char* const kMergeNotesHelp = "Usage: velmo-book merge-notes DB NOTES.tsv [--replace] [--force-lock]\n"
                                    "\n"
                                    "Writes each note of the notes file NOTES.tsv (as velmo-book notes writes it)\n"
                                    "into the section of the book DB that has the same ID, all in one transaction,\n"
                                    "and adds its named bookmarks and marks that the book lacks;\n"
                                    "this carries the notes of one edition of the book into another. A section that\n"
                                    "holds a different note keeps it and is listed; with --replace the file's note\n"
                                    "takes its place. An ID the book lacks is listed and skipped. A malformed file\n"
                                    "(a wrong header, a wrong number of fields, a bad escape, an ID that comes twice)\n"
                                    "changes nothing. The book must not be open in the reader meanwhile;\n"
                                    "--force-lock takes over the lock that a reader on another computer left\n"
                                    "behind (velmo.mdb.lock) when it is not open there now.\n"
                                    "Exit status: 0 when every note of the file is in the book, 1 when some were\n"
                                    "kept or skipped, 2 on an error (the book is then left as it was, unless only\n"
                                    "this list could not be written, which is said).\n";

} // namespace

int runNotes(const QStringList& args) {
    // Help is looked for among all the arguments before one of them is judged, so "notes --bogus
    // --help" prints the help instead of complaining about --bogus.
    if (wantsHelp(args))
        return deliver(kNotesHelp, 0);
    bool text = false;
    QStringList paths;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QStringLiteral("--format")) {
            // Checked before ++i below steps to the value: with --format as the last argument
            // there is nothing to step to.
            if (i + 1 == args.size())
                return usageError(QStringLiteral("--format needs tsv or text."));
            const QString format = args[++i];
            if (format != QStringLiteral("tsv") && format != QStringLiteral("text"))
                return usageError(QStringLiteral("--format takes tsv or text, not %1.").arg(format));
            text = format == QStringLiteral("text");
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            // A lone "-" is one character long and so passes as a path, not as an option.
            return usageError(QStringLiteral("notes does not know the option %1.").arg(arg));
        } else {
            paths << arg;
        }
    }
    // Paths are counted only after the loop, so options may stand before or after DB.
    if (paths.size() != 1)
        return usageError(QStringLiteral("notes needs one book, DB."));
    const auto book = Book::open(paths[0]);
    if (!book) {
        err(book.error());
        return 2;
    }
    const auto work = readReaderWork(**book);
    if (!work) {
        err(work.error());
        return 2;
    }
    // The status looks at the notes alone. A book with named bookmarks but no note ends with 1,
    // though the tsv form is still given the whole of the work. Should the output fail, deliver
    // returns 2 in place of either.
    return deliver(text ? notesText(work->notes).toUtf8() : writeWorkFile(*work), work->notes.empty() ? 1 : 0);
}

int runMergeNotes(const QStringList& args) {
    if (wantsHelp(args))
        return deliver(kMergeNotesHelp, 0);
    bool replace = false;
    bool forceLock = false;
    QStringList paths;
    for (const QString& arg : args) {
        if (arg == QStringLiteral("--replace"))
            replace = true;
        else if (arg == QStringLiteral("--force-lock"))
            forceLock = true;
        else if (arg.startsWith(u'-') && arg.size() > 1)
            return usageError(QStringLiteral("merge-notes does not know the option %1.").arg(arg));
        else
            paths << arg;
    }
    if (paths.size() != 2)
        return usageError(QStringLiteral("merge-notes needs a book, DB, and a notes file, NOTES.tsv."));
    const QString& db = paths[0];
    // The whole file is read before the book is touched: a malformed one changes nothing.
    const auto notes = readWorkFile(paths[1]);
    if (!notes) {
        err(notes.error());
        return 2;
    }
    // A reader holding the book would go on showing, and saving, the notes it read at its start.
    BookLock lock(db);
    // The lock is declared before the book is opened, so the book is destroyed first on the way
    // out and the lock object outlives it. A refusal has already been explained on standard error
    // by takeBookLock, so the status is all that is left to give.
    if (!takeBookLock(lock, db,
                      QStringLiteral("%1 is open in the reader; close the reader first, then merge the notes again."),
                      forceLock))
        return 2;
    const auto book = Book::open(db);
    if (!book) {
        err(book.error());
        return 2;
    }
    // With replace false, a section that holds a different note keeps its own, and the report says
    // so. Such a section makes the merge incomplete, not failed, and so leads to status 1.
    const auto report = mergeWork(**book, *notes, replace);
    if (!report) {
        err(report.error());
        return 2;
    }
    // Only 0 or 1 is passed in, so a 2 coming back can only mean that the list could not be
    // written. The test below relies on this to tell a lost list from a failed merge, which has
    // already returned above.
    const int status = deliver(mergeReportText(*report).toUtf8(), report->complete() ? 0 : 1);
    // The notes are committed before the list goes out: a list that cannot be written does not undo them.
    if (status == 2 && report->count(NoteOutcome::Written) + report->count(NoteOutcome::Replaced) > 0)
        err(QStringLiteral("the notes were written into %1 all the same; velmo-book notes lists them.")
                .arg(QDir::toNativeSeparators(db)));
    return status;
}

} // namespace velmo::tools
