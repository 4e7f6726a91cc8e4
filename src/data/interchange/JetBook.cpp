// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/interchange/JetBook.h"

#include "data/store/Book.h"
#include "data/store/ShownPath.h"
#include "data/store/Sqlite.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <mdbtools.h>

namespace velmo::data {

namespace {

using Rows = std::vector<Section>;
using RowsResult = Result<Rows>;

// The first bytes of every Access file: a page-0 marker, then the engine's
// name.
constexpr char kMagic[4] = {0x00, 0x01, 0x00, 0x00};
constexpr char kJetSignature[16] = "Standard Jet DB";
constexpr char kAceSignature[16] = "Standard ACE DB";
constexpr int kVersionOffset = 0x14;
constexpr int kHeaderLength = kVersionOffset + 1;

enum class Kind { NotAccess, Jet3, Jet4, OtherJet, Ace };

Kind kindOf(const QByteArray& head) {
    if (head.size() < kHeaderLength || std::memcmp(head.constData(), kMagic, 4) != 0)
        return Kind::NotAccess;
    if (std::memcmp(head.constData() + 4, kAceSignature, 16) == 0)
        return Kind::Ace;
    if (std::memcmp(head.constData() + 4, kJetSignature, 16) != 0)
        return Kind::NotAccess;
    switch (quint8(head[kVersionOffset])) {
    case 0:
        return Kind::Jet3;
    case 1:
        return Kind::Jet4;
    default:
        return Kind::OtherJet;
    }
}

// The five columns, as named in tblMain (matched without regard to case).
enum Column { ID, Page, Roman, Body, Note, ColumnCount };
constexpr std::array<const char*, ColumnCount> kColumnNames = {"ID", "page", "roman", "body", "note"};

// Row offsets on a data page carry two flags above the offset itself: a row
// deleted, and a row moved to another page (mdbtools follows neither).
constexpr int kRowOffsetMask = 0x1fff;
constexpr int kDeletedRow = 0x8000;

// A long value (memo) starts with a 32-bit word: its length in bytes, with the
// flags "stored inline" and "on one other page" in the two top bits.
constexpr quint32 kLongValueLengthMask = 0x3fffffff;
constexpr quint32 kInlineLongValue = 0x80000000;

struct HandleCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using Table = std::unique_ptr<MdbTableDef, TableFreer>;
// Where each of the book's columns stands in tblMain.
using ColumnsAt = std::array<int, ColumnCount>;

MdbColumn* columnOf(const MdbTableDef& table, const ColumnsAt& at, int c) {
    return static_cast<MdbColumn*>(g_ptr_array_index(table.columns, at[c]));
}

// mdbtools finds a table's pages through its usage map and trusts the map's
// length: one shorter than the map's own five-byte head sends it reading far
// past the end of the map.
bool usageMapSound(const MdbTableDef& table) {
    return table.usage_map && table.map_sz >= 5;
}

RowsResult cutShort(const QString& path, qint64 size, const QString& why) {
    return RowsResult::failure(QStringLiteral("The book %1 is damaged: the file is cut short (%2 bytes, %3).")
                                   .arg(shownPath(path))
                                   .arg(size)
                                   .arg(why));
}

// The highest page a usage map names, -1 for none. A map of the first kind is a
// start page and a bitmap of the pages after it; one of the second kind lists
// the pages that hold such bitmaps, which are read (into the handle's second
// page buffer) as long as they lie within the first pageCount pages.
qint64 highestPageNamed(MdbHandle* mdb, const QByteArray& map, qint64 pageCount) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(map.constData());
    const auto highestBit = [](const unsigned char* bits, qint64 count) {
        for (qint64 i = count - 1; i >= 0; --i) {
            if (bits[i / 8] & (1 << (i % 8)))
                return i;
        }
        return qint64(-1);
    };
    if (map.size() < 5)
        return -1;
    void* raw = const_cast<char*>(map.constData());
    if (bytes[0] == 0) {
        const qint64 bit = highestBit(bytes + 5, (map.size() - 5) * 8);
        return bit < 0 ? -1 : qint64(quint32(mdb_get_int32(raw, 1))) + bit;
    }
    if (bytes[0] != 1)
        return -1;
    const qint64 perBitmap = qint64(mdb->fmt->pg_size - 4) * 8;
    qint64 highest = -1;
    for (qsizetype k = 0; 1 + 4 * (k + 1) <= map.size(); ++k) {
        const qint64 bitmapPage = qint64(quint32(mdb_get_int32(raw, int(1 + 4 * k))));
        if (bitmapPage == 0)
            continue;
        if (bitmapPage >= pageCount)
            return bitmapPage;
        if (mdb_read_alt_pg(mdb, bitmapPage) != mdb->fmt->pg_size)
            continue;
        if (const qint64 bit = highestBit(mdb->alt_pg_buf + 4, perBitmap); bit >= 0)
            highest = std::max(highest, k * perBitmap + bit);
    }
    return highest;
}

// Reads one open Access file; every failure is a sentence naming the file.
class JetReader final {
public:
    JetReader(const QString& path, MdbHandle* mdb, qint64 fileSize, const Progress& progress)
        : m_path(path), m_mdb(mdb), m_fileSize(fileSize), m_progress(progress) {}

    // A file cut short at a page boundary reads as a book without its later
    // pages, which may show as any kind of damage, a list of tables without
    // tblMain included; whatever failed, the pages the tables name beyond the end
    // tell the reader why.
    RowsResult read() {
        RowsResult rows = readTable();
        if (!rows && namesPagePastTheEnd())
            return cutShort(m_path, m_fileSize, QStringLiteral("yet its tables go on past its end"));
        return rows;
    }

private:
    RowsResult readTable();
    // The steps of readTable, each failing with the sentence the reader is shown.
    Result<MdbCatalogEntry*> findMainTable();
    Result<Table> openTable(MdbCatalogEntry& entry);
    Result<ColumnsAt> locateColumns(const MdbTableDef& table) const;
    RowsResult readRows(MdbTableDef& table, const ColumnsAt& at);
    // Kept for telling a file cut short: the table's pages as its usage map names
    // them.
    void keepUsageMap(const MdbTableDef& table) {
        if (table.usage_map)
            m_usageMaps.append(QByteArray(reinterpret_cast<const char*>(table.usage_map), qsizetype(table.map_sz)));
    }
    bool namesPagePastTheEnd() {
        const qint64 pageCount = m_fileSize / m_mdb->fmt->pg_size;
        if (m_pagesNamed >= pageCount)
            return true;
        return std::any_of(m_usageMaps.begin(), m_usageMaps.end(),
                           [&](const QByteArray& map) { return highestPageNamed(m_mdb, map, pageCount) >= pageCount; });
    }

    QString damage(const QString& what) const {
        return QStringLiteral("The book %1 is damaged: %2. Microsoft Access may be "
                              "able to repair it "
                              "(Compact and Repair Database).")
            .arg(shownPath(m_path), what);
    }
    RowsResult damaged(const QString& what) const { return RowsResult::failure(damage(what)); }
    QString where(const Rows& rows, const Section& row, Column column) const;
    bool readNumber(const MdbColumn& col, const MdbField& field, std::optional<qint64>& out) const;
    bool readText(MdbColumn& col, const MdbField& field, std::optional<QString>& out);
    bool readLongValue(MdbColumn& col, const MdbField& field, QByteArray& out);
    QString utf8(const char* raw, std::size_t length);

    const QString& m_path;
    MdbHandle* m_mdb;
    qint64 m_fileSize;
    const Progress& m_progress;
    qint64 m_pagesNamed = -1; // the highest page named outside the usage maps
    QList<QByteArray> m_usageMaps;
    std::vector<char> m_converted;
    std::vector<char> m_chunk;
};

// Names the column of the section being read: by its ID once that is known.
QString JetReader::where(const Rows& rows, const Section& row, Column column) const {
    const QString name = QString::fromLatin1(kColumnNames[column]);
    if (column != ID && row.id)
        return QStringLiteral("the %1 of the section with ID %2 cannot be read").arg(name).arg(*row.id);
    return QStringLiteral("the %1 of row %2 of tblMain cannot be read").arg(name).arg(rows.size() + 1);
}

RowsResult JetReader::readTable() {
    const auto entry = findMainTable();
    if (!entry)
        return RowsResult::failure(entry.error());
    const auto table = openTable(**entry);
    if (!table)
        return RowsResult::failure(table.error());
    const auto at = locateColumns(**table);
    if (!at)
        return RowsResult::failure(at.error());
    return readRows(**table, *at);
}

Result<MdbCatalogEntry*> JetReader::findMainTable() {
    using R = Result<MdbCatalogEntry*>;
    // The list of tables is itself a table, MSysObjects, on page 2; look at its
    // page map before mdbtools walks it.
    {
        MdbCatalogEntry objects{};
        objects.mdb = m_mdb;
        objects.object_type = MDB_TABLE;
        objects.table_pg = 2;
        std::strcpy(objects.object_name, "MSysObjects");
        const Table table(mdb_read_table(&objects));
        if (!table || !usageMapSound(*table))
            return R::failure(damage(QStringLiteral("its list of tables cannot be read")));
        keepUsageMap(*table);
    }
    GPtrArray* catalog = mdb_read_catalog(m_mdb, MDB_ANY);
    if (!catalog)
        return R::failure(damage(QStringLiteral("its list of tables cannot be read")));

    for (guint i = 0; i < catalog->len; ++i) {
        auto* candidate = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (!candidate ||
            QString::fromUtf8(candidate->object_name).compare(QLatin1String("tblMain"), Qt::CaseInsensitive) != 0)
            continue;
        if (candidate->object_type == MDB_TABLE)
            return candidate;
        if (candidate->object_type == MDB_LINKED_TABLE)
            return R::failure(QStringLiteral("The table tblMain in the book %1 is "
                                             "only a link to a table in another "
                                             "file. Open that other file instead.")
                                  .arg(shownPath(m_path)));
    }
    return R::failure(
        QStringLiteral("The book %1 has no table named tblMain, so it holds no book.").arg(shownPath(m_path)));
}

// The table's description page, named by the list of tables, and its columns.
Result<Table> JetReader::openTable(MdbCatalogEntry& entry) {
    using R = Result<Table>;
    m_pagesNamed = std::max(m_pagesNamed, qint64(entry.table_pg));
    Table table(mdb_read_table(&entry));
    if (table)
        keepUsageMap(*table);
    if (!table || !usageMapSound(*table))
        return R::failure(damage(QStringLiteral("the description of its table tblMain cannot be read")));
    if (!mdb_read_columns(table.get()) || table->num_cols == 0 || table->columns->len != table->num_cols)
        return R::failure(damage(QStringLiteral("the columns of its table tblMain cannot be read")));
    return table;
}

// Finds the book's columns by name, any case, and checks that each holds its
// kind.
Result<ColumnsAt> JetReader::locateColumns(const MdbTableDef& table) const {
    using R = Result<ColumnsAt>;
    ColumnsAt at;
    at.fill(-1);
    for (unsigned i = 0; i < table.num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
        const QString name = QString::fromUtf8(col->name);
        for (int c = 0; c < ColumnCount; ++c) {
            if (at[c] < 0 && name.compare(QLatin1String(kColumnNames[c]), Qt::CaseInsensitive) == 0)
                at[c] = int(i);
        }
    }
    QStringList missing;
    for (int c = 0; c < ColumnCount; ++c) {
        if (at[c] < 0)
            missing << QString::fromLatin1(kColumnNames[c]);
    }
    if (!missing.isEmpty())
        return R::failure(QStringLiteral("The table tblMain in the book %1 lacks the column%2 %3.")
                              .arg(shownPath(m_path), missing.size() > 1 ? QStringLiteral("s") : QString(),
                                   missing.join(QStringLiteral(", "))));

    for (const int c : {ID, Page}) {
        switch (columnOf(table, at, c)->col_type) {
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
        case MDB_FLOAT:
        case MDB_DOUBLE:
            break;
        default:
            return R::failure(QStringLiteral("The column %1 of tblMain in the book %2 does not hold numbers.")
                                  .arg(QString::fromUtf8(columnOf(table, at, c)->name), shownPath(m_path)));
        }
    }
    for (const int c : {Roman, Body, Note}) {
        const MdbColumn* col = columnOf(table, at, c);
        if (col->col_type != MDB_TEXT && col->col_type != MDB_MEMO)
            return R::failure(QStringLiteral("The column %1 of tblMain in the book %2 does not hold text.")
                                  .arg(QString::fromUtf8(col->name), shownPath(m_path)));
    }
    return at;
}

RowsResult JetReader::readRows(MdbTableDef& table, const ColumnsAt& at) {
    const auto column = [&](int c) { return columnOf(table, at, c); };
    // Every row takes some bytes of the file, so a count beyond its length is
    // damage.
    if (qint64(table.num_rows) > m_fileSize)
        return damaged(QStringLiteral("its table tblMain claims more sections than the file can hold"));
    Rows rows;
    rows.reserve(std::min(table.num_rows, 1u << 16));
    std::vector<MdbField> fields(table.num_cols);
    mdb_rewind_table(&table);
    while (mdb_fetch_row(&table)) {
        // mdb_fetch_row has the row's page in pg_buf and has moved past the row;
        // crack the row again to tell a NULL from an empty text.
        int rowStart = 0;
        std::size_t rowSize = 0;
        if (table.cur_row == 0 || mdb_find_row(m_mdb, int(table.cur_row - 1), &rowStart, &rowSize) != 0)
            return damaged(QStringLiteral("row %1 of tblMain cannot be found on its page").arg(rows.size() + 1));
        if (rowStart & kDeletedRow)
            continue;
        if (mdb_crack_row(&table, rowStart & kRowOffsetMask, rowSize, fields.data()) < 0)
            return damaged(QStringLiteral("row %1 of tblMain cannot be read").arg(rows.size() + 1));

        Section row;
        if (!readNumber(*column(ID), fields[at[ID]], row.id))
            return damaged(where(rows, row, ID));
        if (!readNumber(*column(Page), fields[at[Page]], row.page))
            return damaged(where(rows, row, Page));
        if (!readText(*column(Roman), fields[at[Roman]], row.roman))
            return damaged(where(rows, row, Roman));
        if (!readText(*column(Body), fields[at[Body]], row.body))
            return damaged(where(rows, row, Body));
        if (!readText(*column(Note), fields[at[Note]], row.note))
            return damaged(where(rows, row, Note));
        rows.push_back(std::move(row));
        if (m_progress)
            m_progress(qint64(rows.size()), qint64(table.num_rows));
    }

    // mdbtools passes over rows and pages it cannot make sense of; the table's
    // own count tells whether any section was lost that way.
    if (rows.size() != table.num_rows)
        return damaged(QStringLiteral("its table tblMain should hold %1 sections, but %2 could be read")
                           .arg(table.num_rows)
                           .arg(rows.size()));
    return rows;
}

bool JetReader::readNumber(const MdbColumn& col, const MdbField& field, std::optional<qint64>& out) const {
    out.reset();
    if (field.is_null)
        return true;
    const int start = field.start;
    const auto fits = [&](int size) {
        return start >= 0 && field.siz == size && start + size <= int(sizeof m_mdb->pg_buf);
    };
    switch (col.col_type) {
    case MDB_BYTE:
        if (!fits(1))
            return false;
        out = qint64(mdb_get_byte(m_mdb->pg_buf, start));
        return true;
    case MDB_INT:
        if (!fits(2))
            return false;
        out = qint64(qint16(quint16(mdb_get_int16(m_mdb->pg_buf, start))));
        return true;
    case MDB_LONGINT:
        if (!fits(4))
            return false;
        out = qint64(qint32(quint32(mdb_get_int32(m_mdb->pg_buf, start))));
        return true;
    case MDB_FLOAT:
    case MDB_DOUBLE: {
        const bool single = col.col_type == MDB_FLOAT;
        if (!fits(single ? 4 : 8))
            return false;
        const double value =
            single ? double(mdb_get_single(m_mdb->pg_buf, start)) : mdb_get_double(m_mdb->pg_buf, start);
        // A section number kept in a floating-point column is still a whole number.
        if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > 9.0e15)
            return false;
        out = qint64(value);
        return true;
    }
    default:
        return false;
    }
}

bool JetReader::readText(MdbColumn& col, const MdbField& field, std::optional<QString>& out) {
    out.reset();
    if (field.is_null)
        return true;
    if (field.start < 0 || field.siz < 0 || field.start + field.siz > int(sizeof m_mdb->pg_buf))
        return false;
    if (col.col_type == MDB_TEXT) {
        out = utf8(reinterpret_cast<const char*>(m_mdb->pg_buf) + field.start, std::size_t(field.siz));
        return true;
    }
    QByteArray raw;
    if (!readLongValue(col, field, raw))
        return false;
    out = utf8(raw.constData(), std::size_t(raw.size()));
    return true;
}

// The stored bytes of a memo, whole: inline in the row, on one other page, or
// on a chain of pages. Read in page-sized pieces through mdbtools' long-value
// reader rather than its text conversion, whose result is cut at the bind size.
bool JetReader::readLongValue(MdbColumn& col, const MdbField& field, QByteArray& out) {
    out.clear();
    if (field.siz < MDB_MEMO_OVERHEAD)
        return field.siz == 0; // a zero-length memo is an empty text
    char header[MDB_MEMO_OVERHEAD];
    std::memcpy(header, m_mdb->pg_buf + field.start, MDB_MEMO_OVERHEAD);
    const quint32 length = quint32(mdb_get_int32(header, 0)) & kLongValueLengthMask;
    if (length == 0)
        return true;
    if (qint64(length) > m_fileSize)
        return false;
    // A value kept on other pages names its first page beside its length: the row
    // in the low byte.
    if (!(quint32(mdb_get_int32(header, 0)) & kInlineLongValue))
        m_pagesNamed = std::max(m_pagesNamed, qint64(quint32(mdb_get_int32(header, 4)) >> 8));

    m_chunk.assign(MDB_PGSIZE, 0);
    col.bind_ptr = m_chunk.data();
    const struct Unbind {
        MdbColumn& col;
        ~Unbind() { col.bind_ptr = nullptr; }
    } unbind{col};

    out.reserve(int(length));
    std::size_t got = mdb_ole_read(m_mdb, &col, header, m_chunk.size());
    out.append(m_chunk.data(), qsizetype(got));
    // Every piece carries at least one byte, so a chain longer than the value has
    // bytes loops back on itself.
    for (quint32 pieces = 0; got != 0 && quint32(out.size()) < length && pieces <= length; ++pieces) {
        got = mdb_ole_read_next(m_mdb, &col, header);
        if (got > m_chunk.size())
            return false;
        out.append(m_chunk.data(), qsizetype(got));
    }
    return quint32(out.size()) == length;
}

// Jet 3 text is in the file's code page (Windows-1252 for Western books), Jet 4
// text in UCS-2, either plain or compressed to one byte a character; mdbtools
// turns both into UTF-8. Three bytes of UTF-8 for each stored byte always
// suffice.
QString JetReader::utf8(const char* raw, std::size_t length) {
    if (length == 0)
        return QStringLiteral("");
    m_converted.resize(3 * length + 16);
    const int written = mdb_unicode2ascii(m_mdb, raw, length, m_converted.data(), m_converted.size());
    if (written <= 0)
        return QStringLiteral("");
    return sqlite::textOf(std::string_view(m_converted.data(), std::min(std::size_t(written), m_converted.size())));
}

} // namespace

bool isJetFile(const QString& path) {
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return kindOf(file.read(kHeaderLength)) != Kind::NotAccess;
}

RowsResult readJetBook(const QString& path, const Progress& progress) {
    if (const Status there = checkBookPath(path); !there)
        return RowsResult::failure(there.error());

    // Look at the header and the length before mdbtools sees the file: it takes
    // any file it is handed on trust.
    qint64 size = 0;
    int pageSize = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return RowsResult::failure(QStringLiteral("The book %1 cannot be read: %2. It may be open in another "
                                                      "program, or you may lack the right to read it.")
                                           .arg(shownPath(path), file.errorString()));
        size = file.size();
        switch (kindOf(file.read(kHeaderLength))) {
        case Kind::NotAccess:
            return RowsResult::failure(
                QStringLiteral("The book %1 is not a Microsoft Access database.").arg(shownPath(path)));
        case Kind::Ace:
            return RowsResult::failure(QStringLiteral("The book %1 is an Access 2007 or later database "
                                                      "(.accdb), which cannot be read. "
                                                      "Open it in Microsoft Access and save it as an Access "
                                                      "2002-2003 database (.mdb).")
                                           .arg(shownPath(path)));
        case Kind::OtherJet:
            return RowsResult::failure(QStringLiteral("The book %1 is an Access database of a version that "
                                                      "cannot be read.")
                                           .arg(shownPath(path)));
        case Kind::Jet3:
            pageSize = 2048;
            break;
        case Kind::Jet4:
            pageSize = 4096;
            break;
        }
    }
    // Access writes whole pages only, and the list of tables lives on page 2.
    if (size % pageSize != 0)
        return cutShort(path, size, QStringLiteral("not a whole number of pages"));
    if (size < 3 * qint64(pageSize))
        return cutShort(path, size, QStringLiteral("fewer than the three pages of every Access database"));

    // mdbtools writes its text in the character set MDBICONV names; this program
    // reads UTF-8 only.
    if (qEnvironmentVariableIsSet("MDBICONV"))
        qunsetenv("MDBICONV");
    const std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        return RowsResult::failure(QStringLiteral("The book %1 is damaged: it cannot be opened as an "
                                                  "Access database.")
                                       .arg(shownPath(path)));
    if (mdb->fmt->pg_size != pageSize)
        return RowsResult::failure(QStringLiteral("The book %1 is damaged: it cannot be opened as an "
                                                  "Access database.")
                                       .arg(shownPath(path)));
    return JetReader(path, mdb.get(), size, progress).read();
}

} // namespace velmo::data
