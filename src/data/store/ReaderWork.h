// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Book.h"
#include "data/store/Marks.h"
#include "data/store/Notes.h"
#include "data/store/Section.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The reader's own work beside the book, in tables of Velmo's own in the book file
// (tblMain stays as other programs know it): the named bookmarks (velmoBookmarks)
// and when each note last changed (velmoNoteDates). With the notes it is written
// out as one notes file and read back.
//
// The notes file in full: the notes as Notes.h describes them; then, when there are
// named bookmarks, a line "[bookmarks]", a header line "name<TAB>ID<TAB>page<TAB>
// roman<TAB>made" and one line per bookmark, with the same escapes; made is the
// moment the bookmark was made, in UTC ("2026-12-25T09:30:00Z"). A notes file
// without bookmarks is the notes file of before. Then, when there are marks, a line
// "[marks]", a header line "ID<TAB>start<TAB>length<TAB>colour<TAB>made<TAB>hash"
// and one line per mark: start and length count characters of the section's body,
// colour is a name of markColourName, hash the bodyHash of the body it was made on.
namespace velmo::data {

namespace sqlite {
class Database;
}

// Runs write, a write of Velmo's own tables, in one transaction (or, inside a
// transaction of the caller's, a savepoint of it) that also records with the find
// index the change counter it moves on, so that the index stays trusted. All of it
// or, when write or the commit fails, none; failure words SQLite's reason for a
// failure of the transaction itself.
Status writeOwnTables(Book& book, const std::function<Status()>& write,
                      const std::function<QString(const QString& reason)>& failure);

struct NamedBookmark {
    qint64 key = 0; // its row in velmoBookmarks
    QString name;
    std::optional<qint64> id; // the section's ID
    std::optional<qint64> page;
    std::optional<QString> roman;
    QDateTime made; // invalid when the file gave none
    friend bool operator==(const NamedBookmark&, const NamedBookmark&) = default;
};

// In the order they were made; none when the book has no such table yet.
Result<std::vector<NamedBookmark>> namedBookmarks(const Book& book);
// The bookmark's key.
Result<qint64> addNamedBookmark(Book& book, const NamedBookmark& bookmark);
Status renameNamedBookmark(Book& book, qint64 key, const QString& name);
Status removeNamedBookmark(Book& book, qint64 key);

// When the note of each row last changed, by row key; a note whose row has since
// taken another ID (another program rewrote the table) has no date.
Result<QHash<Book::Key, QDateTime>> noteDates(const Book& book);
// Records now as the change of row key's note; called inside the transaction that
// writes the note, so that both or neither reach the file. A date that cannot be
// recorded does not stop the note.
void recordNoteDate(sqlite::Database& db, const QString& keyName, Book::Key key);

struct ReaderWork {
    std::vector<Section> notes; // the sections that hold a note, in book order, without bodies
    std::vector<NamedBookmark> bookmarks;
    std::vector<PassageMark> marks;
    bool isEmpty() const { return notes.empty() && bookmarks.empty() && marks.empty(); }
};
Result<ReaderWork> readReaderWork(const Book& book);
QByteArray writeWorkFile(const ReaderWork& work);

struct FiledBookmark {
    int line = 0;
    NamedBookmark bookmark;
};
struct FiledMark {
    int line = 0;
    PassageMark mark;
};
struct WorkFile {
    std::vector<FiledNote> notes;
    std::vector<FiledBookmark> bookmarks;
    std::vector<FiledMark> marks;
};
// Fails as parseNotesFile does, naming the line at fault.
Result<WorkFile> parseWorkFile(const QByteArray& bytes, const QString& sourceName);
Result<WorkFile> readWorkFile(const QString& path);

} // namespace velmo::data
