/*
 * Turns the bytes of an interchange file into sections and back, with one pair of helpers decoding
 * a field and another encoding it. Reading strips a byte order mark, checks the header, then goes
 * line by line and tab by tab, ending at the first fault with a message that carries its line
 * number. A decoder gives std::nullopt both for NULL and for a failure, so its caller passes in an
 * empty error string and looks at it afterwards to tell the two apart. The functions for single
 * fields go through the same helpers and so keep to the same escapes.
 */
#include "data/Tsv.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <array>

namespace velmo::data {

namespace {

const QByteArray kHeader = "ID\tpage\troman\tbody\tnote";
// Indexed by column number, so the order has to stay that of kHeader; the names appear only in
// error messages.
const std::array<const char*, 5> kFieldNames{"ID", "page", "roman", "body", "note"};

// Undoes the escapes on the raw bytes and decodes UTF-8 afterwards, which works because the byte
// of a backslash never occurs inside a multi-byte UTF-8 character. An empty field comes back as an
// empty text, not as NULL.
std::optional<QString> decodeText(QByteArrayView raw, int column, QString& error) {
    if (raw == "\\N")
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            bytes.push_back(c);
            continue;
        }
        if (i + 1 == raw.size()) {
            error = QStringLiteral("the %1 field ends in a lone backslash").arg(QLatin1String(kFieldNames[column]));
            return std::nullopt;
        }
        // Consuming the escape letter here keeps it from being read again: in a\\nb the second
        // backslash goes with the first, so the result is a, one backslash, n and b, with no line
        // feed.
        const char e = raw[++i];
        switch (e) {
        case 'r':
            bytes.push_back('\r');
            break;
        case 'n':
            bytes.push_back('\n');
            break;
        case 't':
            bytes.push_back('\t');
            break;
        case '\\':
            bytes.push_back('\\');
            break;
        default:
            error = QStringLiteral("the %1 field holds \"\\%2\", which is none of \\r, \\n, \\t, \\\\ and a whole "
                                   "field \\N")
                        .arg(QLatin1String(kFieldNames[column]), QString::fromUtf8(raw.sliced(i, 1)));
            return std::nullopt;
        }
    }
    // Stateless makes a character cut short at the end of the field an error; a decoder with state
    // would wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        error = QStringLiteral("the %1 field is not UTF-8 text").arg(QLatin1String(kFieldNames[column]));
        return std::nullopt;
    }
    return text;
}

// Checks the characters before converting, because toLongLong alone would also take surrounding
// spaces or a plus sign. An empty field and a lone minus are refused; 007 reads as 7.
std::optional<qint64> decodeNumber(QByteArrayView raw, int column, QString& error) {
    if (raw == "\\N")
        return std::nullopt;
    bool digits = !raw.isEmpty();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (!((c >= '0' && c <= '9') || (i == 0 && c == '-' && raw.size() > 1)))
            digits = false;
    }
    bool ok = false;
    // ok stays false when the conversion is skipped. With digits true only a value outside 64 bits
    // can fail, so below the sign alone tells too small from too large.
    const qint64 value = digits ? raw.toByteArray().toLongLong(&ok) : 0;
    if (!ok) {
        const QString shown = QString::fromUtf8(raw.first(std::min<qsizetype>(raw.size(), 40)));
        const QLatin1String name(kFieldNames[column]);
        if (!digits)
            error = QStringLiteral("the %1 \"%2\" is not a whole number").arg(name, shown);
        else if (raw.startsWith('-'))
            error = QStringLiteral("the %1 \"%2\" is too small: the smallest whole number a book holds is "
                                   "-9223372036854775808")
                        .arg(name, shown);
        else
            error = QStringLiteral("the %1 \"%2\" is too large: the largest whole number a book holds is "
                                   "9223372036854775807")
                        .arg(name, shown);
        return std::nullopt;
    }
    return value;
}

void appendEscaped(const std::optional<QString>& text, QByteArray& out) {
    if (!text) {
        out += "\\N";
        return;
    }
    const QByteArray utf8 = text->toUtf8();
    for (const char c : utf8) {
        switch (c) {
        // Doubling the backslash keeps a text made of the two characters \N apart from NULL: it
        // goes out as \\N, which decodeText does not take for the marker.
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
}

void appendNumber(const std::optional<qint64>& number, QByteArray& out) {
    if (number)
        out += QByteArray::number(*number);
    else
        out += "\\N";
}

} // namespace

Result<std::vector<Section>> parseTsv(const QByteArray& bytes, const QString& sourceName) {
    using R = Result<std::vector<Section>>;
    QByteArrayView all(bytes);
    if (all.startsWith("\xEF\xBB\xBF"))
        all = all.sliced(3);
    std::vector<Section> rows;
    qsizetype at = 0;
    int lineNumber = 0;
    // Captures by reference, so the message shows lineNumber as it stands when the failure is
    // raised.
    const auto failure = [&](const QString& what) {
        return R::failure(QStringLiteral("%1, line %2: %3.").arg(sourceName).arg(lineNumber).arg(what));
    };
    if (all.isEmpty()) {
        lineNumber = 1;
        return failure(QStringLiteral("the file is empty; it must begin with the header line ID, page, roman, body, "
                                      "note"));
    }
    while (at < all.size()) {
        ++lineNumber;
        qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(at, end - at);
        // Steps over the LF, or beyond the end when the last line has none. A final LF therefore
        // adds no row, while a blank line after the header counts as one field and fails.
        at = end + 1;
        if (line.endsWith('\r')) // a file saved with CR LF line ends
            line.chop(1);
        if (lineNumber == 1) {
            if (line.compare(kHeader, Qt::CaseInsensitive) != 0)
                return failure(QStringLiteral("the header must be ID, page, roman, body and note, separated by tabs"));
            continue;
        }
        std::array<QByteArrayView, 5> fields;
        int count = 0;
        qsizetype start = 0;
        // Goes on counting after the fifth field without storing, so that the message can give the
        // real number.
        while (true) {
            const qsizetype tab = line.indexOf('\t', start);
            const QByteArrayView field = line.sliced(start, (tab < 0 ? line.size() : tab) - start);
            if (count < 5)
                fields[std::size_t(count)] = field;
            ++count;
            if (tab < 0)
                break;
            start = tab + 1;
        }
        if (count != 5)
            return failure(QStringLiteral("%1 field%2 where five are expected").arg(count).arg(count == 1 ? "" : "s"));
        // Fresh for each line. Once a column has set it the later ones are skipped, so the message
        // names the first column at fault.
        QString error;
        Section row;
        row.id = decodeNumber(fields[0], 0, error);
        if (error.isEmpty())
            row.page = decodeNumber(fields[1], 1, error);
        if (error.isEmpty())
            row.roman = decodeText(fields[2], 2, error);
        if (error.isEmpty())
            row.body = decodeText(fields[3], 3, error);
        if (error.isEmpty())
            row.note = decodeText(fields[4], 4, error);
        if (!error.isEmpty())
            return failure(error);
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<std::vector<Section>> readTsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<std::vector<Section>>::failure(
            QStringLiteral("%1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    // A book database handed over in place of its interchange file: say what it is
    // rather than find fault with its "header".
    if (bytes.startsWith(QByteArray("SQLite format 3\0", 16)))
        return Result<std::vector<Section>>::failure(
            QStringLiteral("%1 is a book database already, not an interchange file; velmo-book export writes "
                           "its interchange file.")
                .arg(QDir::toNativeSeparators(path)));
    return parseTsv(bytes, QDir::toNativeSeparators(path));
}

// Walks asStored once, alongside the rows, so its entries must be sorted by row index (from 0)
// and, within a row, ID before page. An entry out of that order is not matched when its cell
// comes, and it holds back those behind it.
QByteArray writeTsv(const std::vector<Section>& rows, const std::vector<UnreadNumber>& asStored) {
    QByteArray out;
    out.reserve(qsizetype(rows.size()) * 200);
    out += kHeader;
    out += '\n';
    auto stored = asStored.begin();
    // A number cell that holds no whole number goes out as the file stores it, so
    // that nothing is silently made NULL; importing it then names its line.
    const auto appendCell = [&](int index, Field field, const std::optional<qint64>& number) {
        if (stored != asStored.end() && stored->row == index && stored->field == field)
            appendEscaped((stored++)->stored, out);
        else
            appendNumber(number, out);
    };
    for (int index = 0; index < int(rows.size()); ++index) {
        const Section& row = rows[std::size_t(index)];
        appendCell(index, Field::ID, row.id);
        out += '\t';
        appendCell(index, Field::Page, row.page);
        out += '\t';
        appendEscaped(row.roman, out);
        out += '\t';
        appendEscaped(row.body, out);
        out += '\t';
        appendEscaped(row.note, out);
        out += '\n';
    }
    return out;
}

void appendTsvField(const std::optional<QString>& text, QByteArray& out) {
    appendEscaped(text, out);
}

void appendTsvField(const std::optional<qint64>& number, QByteArray& out) {
    appendNumber(number, out);
}

// The column's numeric value serves as the index into kFieldNames. error must be empty on entry:
// left empty, std::nullopt means NULL.
std::optional<QString> readTsvText(QByteArrayView raw, Field column, QString& error) {
    return decodeText(raw, int(column), error);
}

std::optional<qint64> readTsvNumber(QByteArrayView raw, Field column, QString& error) {
    return decodeNumber(raw, int(column), error);
}

} // namespace velmo::data
