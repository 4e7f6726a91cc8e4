// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Notes.h"

#include "data/interchange/Tsv.h"
#include "data/store/Book.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <vector>

namespace velmo::data {

namespace {

// Takes the noted sections out of a book and turns them into a list to read or into a notes file,
// and reads such a file back. notedSections scans the book, notesText and writeNotesFile format
// what it returns, and readNotesFile gets the bytes through notesFileBytes and hands them to
// parseNotesFile. Writer and parser share this header and its order of columns, so a change to one
// must be made in the other. Parsing is strict: the first faulty line fails the whole file.
const QByteArray kHeader = "ID\tpage\troman\tnote";
constexpr std::size_t kFieldCount = 4;
const QString kCrLf = QStringLiteral("\r\n");

// A note's line ends, whatever they were stored as (CR LF, LF or CR alone), as CR LF.
QString withCrLf(const QString& text) {
    QString out;
    // Leaves room for about one added character in 32, since each lone LF or CR grows to two. It
    // is only an estimate; the string grows further when needed.
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // The LF of a CR LF pair is skipped, so that the pair gives one line end and not two:
            // "a\r\nb\rc\n" comes out with three line ends, "\r\r\n" with two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += kCrLf;
        } else if (c == u'\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool holdsNote(const std::optional<QString>& note) {
    // White space alone counts as nothing, as does a missing note.
    return note && !note->trimmed().isEmpty();
}

Result<std::vector<Section>> notedSections(const Book& book) {
    // The bodies are not read: a notes file carries none.
    std::vector<Section> noted;
    const Status read =
        book.scan({Field::Page, Field::Roman, Field::Note}, std::nullopt, [&](Book::Key, const StoredRow& row) {
            // A row without a note is passed over before a Section is built for it. A blank note
            // gets past this test and is dropped by holdsNote.
            if (!row.isNull(Field::Note)) {
                Section section = row.section();
                if (holdsNote(section.note))
                    noted.push_back(std::move(section));
            }
            return true;
        });
    if (!read)
        return Result<std::vector<Section>>::failure(read.error());
    return noted;
}

QString noteHeading(const Section& section) {
    // A label of blanks only is treated like a missing one, so such a section on page 200 is
    // headed "Page 200".
    const QString label = section.roman.value_or(QString()).trimmed();
    if (!label.isEmpty() && section.page)
        return QStringLiteral("Section %1, page %2").arg(label).arg(*section.page);
    if (!label.isEmpty())
        return QStringLiteral("Section %1").arg(label);
    if (section.page)
        return QStringLiteral("Page %1").arg(*section.page);
    // The ID serves only when both label and page are missing.
    if (section.id)
        return QStringLiteral("The section with ID %1").arg(*section.id);
    return QStringLiteral("A section without ID, page or label");
}

QString notesText(const std::vector<Section>& sections) {
    QString text;
    // The first line end closes the note's last line and the second makes the empty line between
    // notes. A note that ends in a line end itself therefore has two empty lines after it.
    for (const Section& section : sections)
        text += noteHeading(section) + kCrLf + withCrLf(section.note.value_or(QString())) + kCrLf + kCrLf;
    return text;
}

// Writes the sections as given, without dropping blank notes; notedSections has done that for its
// own result.
QByteArray writeNotesFile(const std::vector<Section>& sections) {
    QByteArray out = kHeader + '\n';
    for (const Section& section : sections) {
        appendTsvField(section.id, out);
        out += '\t';
        appendTsvField(section.page, out);
        out += '\t';
        appendTsvField(section.roman, out);
        out += '\t';
        appendTsvField(section.note, out);
        out += '\n';
    }
    return out;
}

Result<std::vector<FiledNote>> parseNotesFile(const QByteArray& bytes, const QString& sourceName) {
    using R = Result<std::vector<FiledNote>>;
    QByteArrayView all(bytes);
    // Some editors put a byte order mark before UTF-8 text. Left in place, it would make the
    // header comparison fail.
    if (all.startsWith("\xEF\xBB\xBF"))
        all = all.sliced(3);
    int lineNumber = 1;
    // lineNumber is captured by reference, so the message names the line being read at the time of
    // the failure.
    const auto failure = [&](const QString& what) {
        return R::failure(QStringLiteral("%1, line %2: %3.").arg(sourceName).arg(lineNumber).arg(what));
    };
    std::vector<FiledNote> notes;
    QHash<qint64, int> lineOfId;
    qsizetype at = 0;
    // The second condition lets an empty file through once, so that it fails for its missing
    // header instead of passing as a file without notes. A line end at the very end of the file
    // starts no further line.
    for (; at < all.size() || lineNumber == 1; ++lineNumber) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(at, end - at);
        // Steps over the LF. For a last line without one this lands one past the end, which ends
        // the loop.
        at = end + 1;
        // A file saved with CR LF line ends would otherwise carry the CR into its last field.
        if (line.endsWith('\r'))
            line.chop(1);
        if (lineNumber == 1) {
            if (line.compare(kHeader, Qt::CaseInsensitive) != 0)
                return failure(QStringLiteral("a notes file begins with the header line ID, page, roman and note, "
                                              "separated by tabs, as velmo-book notes writes it"));
            continue;
        }
        std::vector<QByteArrayView> fields;
        // Adds a field before it looks for the end, so empty fields are kept: "12<TAB><TAB><TAB>x"
        // gives four. An empty line gives one field and is refused below.
        for (qsizetype start = 0;;) {
            const qsizetype tab = line.indexOf('\t', start);
            fields.push_back(line.sliced(start, (tab < 0 ? line.size() : tab) - start));
            if (tab < 0)
                break;
            start = tab + 1;
        }
        if (fields.size() != kFieldCount)
            return failure(QStringLiteral("%1 field%2 where four are expected")
                               .arg(fields.size())
                               .arg(fields.size() == 1 ? "" : "s"));
        FiledNote note{lineNumber, {}};
        // Each field is read only while the ones before it were good, so the message is about the
        // first bad field of the line.
        Status read = takeTsvField(readTsvNumber(fields[0], Field::ID), note.section.id);
        if (read)
            read = takeTsvField(readTsvNumber(fields[1], Field::Page), note.section.page);
        if (read)
            read = takeTsvField(readTsvText(fields[2], Field::Roman), note.section.roman);
        if (read)
            read = takeTsvField(readTsvText(fields[3], Field::Note), note.section.note);
        if (!read)
            return failure(read.error());
        // Two notes for one section cannot both be carried over; which one is meant is the reader's to say.
        if (note.section.id) {
            if (const auto seen = lineOfId.constFind(*note.section.id); seen != lineOfId.constEnd())
                return failure(QStringLiteral("the ID %1 is on line %2 already").arg(*note.section.id).arg(*seen));
            lineOfId.insert(*note.section.id, lineNumber);
        }
        notes.push_back(std::move(note));
    }
    return notes;
}

Result<QByteArray> notesFileBytes(const QString& path) {
    using R = Result<QByteArray>;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return R::failure(
            QStringLiteral("%1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.readAll();
    // The length is given because the signature that begins an SQLite database is 16 bytes with
    // its closing zero byte, which a plain C string would leave out. Without this test a book
    // given by mistake would fail with a puzzling message about the header line.
    if (bytes.startsWith(QByteArray("SQLite format 3\0", 16)))
        return R::failure(QStringLiteral("%1 is a book database, not a notes file; velmo-book notes %1 writes "
                                         "its notes file.")
                              .arg(QDir::toNativeSeparators(path)));
    return bytes;
}

Result<std::vector<FiledNote>> readNotesFile(const QString& path) {
    const auto bytes = notesFileBytes(path);
    if (!bytes)
        return Result<std::vector<FiledNote>>::failure(bytes.error());
    return parseNotesFile(*bytes, QDir::toNativeSeparators(path));
}

} // namespace velmo::data
