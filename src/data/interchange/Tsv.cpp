// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/interchange/Tsv.h"

#include "data/store/Ascii.h"
#include "data/store/Book.h"
#include "data/store/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace velmo::data {

namespace {

const QByteArray kHeader = "ID\tpage\troman\tbody\tnote";
const std::array<const char*, 5> kFieldNames{"ID", "page", "roman", "body", "note"};

Result<std::optional<QString>> decodeText(QByteArrayView raw, QLatin1String name) {
    using R = Result<std::optional<QString>>;
    if (raw == "\\N")
        return std::optional<QString>();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            bytes.push_back(c);
            continue;
        }
        if (i + 1 == raw.size()) {
            return R::failure(QStringLiteral("the %1 field ends in a lone backslash").arg(name));
        }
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
            return R::failure(QStringLiteral("the %1 field holds \"\\%2\", which is none of \\r, \\n, \\t, \\\\ and "
                                             "a whole field \\N")
                                  .arg(name, QString::fromUtf8(raw.sliced(i, 1))));
        }
    }
    // Only the file's own first three bytes can be its byte order mark: a U+FEFF that
    // begins a field is text of that field.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return R::failure(QStringLiteral("the %1 field is not UTF-8 text").arg(name));
    return std::optional<QString>(std::move(text));
}

Result<std::optional<qint64>> decodeNumber(QByteArrayView raw, QLatin1String name) {
    using R = Result<std::optional<qint64>>;
    if (raw == "\\N")
        return std::optional<qint64>();
    bool digits = !raw.isEmpty();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (!((c >= '0' && c <= '9') || (i == 0 && c == '-' && raw.size() > 1)))
            digits = false;
    }
    bool ok = false;
    const qint64 value = digits ? raw.toByteArray().toLongLong(&ok) : 0;
    if (!ok) {
        const QString shown = QString::fromUtf8(raw.first(std::min<qsizetype>(raw.size(), 40)));
        if (!digits)
            return R::failure(QStringLiteral("the %1 \"%2\" is not a whole number").arg(name, shown));
        if (raw.startsWith('-'))
            return R::failure(QStringLiteral("the %1 \"%2\" is too small: the smallest whole number a book holds "
                                             "is -9223372036854775808")
                                  .arg(name, shown));
        return R::failure(QStringLiteral("the %1 \"%2\" is too large: the largest whole number a book holds is "
                                         "9223372036854775807")
                              .arg(name, shown));
    }
    return std::optional<qint64>(value);
}

void appendEscaped(const std::optional<QString>& text, QByteArray& out) {
    if (!text) {
        out += "\\N";
        return;
    }
    const QByteArray utf8 = text->toUtf8();
    for (const char c : utf8) {
        switch (c) {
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

// Each byte that a field writes as an escape, and its letter.
constexpr char escapeOf(unsigned char c) {
    return c == '\\' ? '\\' : c == '\r' ? 'r' : c == '\n' ? 'n' : c == '\t' ? 't' : '\0';
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// Where the next byte that is written as an escape stands, from i on; eight bytes
// are tested at a time (a byte below 14, which takes in tab, line feed and
// carriage return, or a backslash), and only a word that may hold one byte by byte.
std::size_t nextEscape(std::string_view bytes, std::size_t i) {
    const std::size_t n = bytes.size();
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            const std::uint64_t below14 = (word - 14 * kOnes) & ~word & (0x80 * kOnes);
            const std::uint64_t slash = word ^ ('\\' * kOnes);
            if ((below14 | ((slash - kOnes) & ~slash & (0x80 * kOnes))) == 0) {
                i += 8;
                continue;
            }
        }
        for (const std::size_t end = std::min(n, i + 8); i < end; ++i) {
            if (escapeOf(static_cast<unsigned char>(bytes[i])) != '\0')
                return i;
        }
    }
    return n;
}

// The interchange file as it is written: in chunks, the plain spans between
// escapes copied whole.
class Output final {
public:
    explicit Output(const std::function<bool(std::string_view)>& write) : m_write(write) { m_buffer.reserve(kChunk); }
    bool failed() const { return m_failed; }

    void append(std::string_view bytes) {
        m_buffer.append(bytes);
        if (m_buffer.size() >= kChunk)
            flush();
    }
    void escaped(std::string_view bytes) {
        std::size_t span = 0;
        for (std::size_t i = nextEscape(bytes, 0); i < bytes.size(); i = nextEscape(bytes, span)) {
            m_buffer.append(bytes.substr(span, i - span));
            m_buffer += '\\';
            m_buffer += escapeOf(static_cast<unsigned char>(bytes[i]));
            span = i + 1;
        }
        append(bytes.substr(span));
    }
    bool flush() {
        if (!m_buffer.empty() && !m_failed)
            m_failed = !m_write(m_buffer);
        m_buffer.clear();
        return !m_failed;
    }

private:
    static constexpr std::size_t kChunk = 1 << 16;
    const std::function<bool(std::string_view)>& m_write;
    std::string m_buffer;
    bool m_failed = false;
};

// A text as the reader reads it: text that is not UTF-8 goes out as the reader
// shows it (each fault a U+FFFD), as everywhere else in the program.
void appendText(const StoredRow& row, Field field, Output& out) {
    if (row.isNull(field)) {
        out.append("\\N");
        return;
    }
    const std::string_view bytes = row.utf8(field);
    if (isAscii(bytes)) {
        out.escaped(bytes);
        return;
    }
    const QByteArray shown = sqlite::textOf(bytes).toUtf8();
    out.escaped(std::string_view(shown.constData(), std::size_t(shown.size())));
}

// A number cell that holds no whole number goes out as the file stores it, so
// that nothing is silently made NULL; importing it then names its line.
void appendNumber(const StoredRow& row, Field field, Output& out) {
    if (row.isNull(field)) {
        out.append("\\N");
    } else if (const auto number = row.number(field)) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, *number).ptr;
        out.append(std::string_view(digits, std::size_t(end - digits)));
    } else {
        appendText(row, field, out);
    }
}

// One line of the file: its five fields, or what is wrong with it.
Result<Section> parseLine(QByteArrayView line) {
    std::array<QByteArrayView, 5> fields;
    int count = 0;
    qsizetype start = 0;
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
        return Result<Section>::failure(
            QStringLiteral("%1 field%2 where five are expected").arg(count).arg(count == 1 ? "" : "s"));
    Section row;
    Status read = takeTsvField(decodeNumber(fields[0], QLatin1String(kFieldNames[0])), row.id);
    if (read)
        read = takeTsvField(decodeNumber(fields[1], QLatin1String(kFieldNames[1])), row.page);
    if (read)
        read = takeTsvField(decodeText(fields[2], QLatin1String(kFieldNames[2])), row.roman);
    if (read)
        read = takeTsvField(decodeText(fields[3], QLatin1String(kFieldNames[3])), row.body);
    if (read)
        read = takeTsvField(decodeText(fields[4], QLatin1String(kFieldNames[4])), row.note);
    if (!read)
        return Result<Section>::failure(read.error());
    return row;
}

} // namespace

Status readTsv(const QString& path, const std::function<Status(const Section&)>& add) {
    const QString name = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1 cannot be read: %2.").arg(name, file.errorString()));
    int lineNumber = 0;
    const auto failure = [&](const QString& what) {
        return Status::failure(QStringLiteral("%1, line %2: %3.").arg(name).arg(lineNumber).arg(what));
    };
    // The file is read a chunk at a time; a line that runs over the end of a chunk
    // is kept until its end has come.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray pending;
    bool first = true;
    bool atEnd = false;
    while (!atEnd) {
        QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return Status::failure(QStringLiteral("%1 cannot be read: %2.").arg(name, file.errorString()));
        atEnd = chunk.isEmpty();
        if (first) {
            first = false;
            if (chunk.isEmpty()) {
                lineNumber = 1;
                return failure(QStringLiteral("the file is empty; it must begin with the header line ID, page, "
                                              "roman, body, note"));
            }
            // A book database handed over in place of its interchange file: say what
            // it is rather than find fault with its "header".
            if (chunk.startsWith(QByteArray("SQLite format 3\0", 16)))
                return Status::failure(QStringLiteral("%1 is a book database already, not an interchange file; "
                                                      "velmo-book export writes its interchange file.")
                                           .arg(name));
            if (chunk.startsWith("\xEF\xBB\xBF"))
                chunk.remove(0, 3);
        }
        pending += chunk;
        QByteArrayView all(pending);
        qsizetype at = 0;
        while (at < all.size()) {
            qsizetype end = all.indexOf('\n', at);
            if (end < 0) {
                if (!atEnd)
                    break; // the rest of the line is still to come
                end = all.size();
            }
            ++lineNumber;
            QByteArrayView line = all.sliced(at, end - at);
            at = end + 1;
            if (line.endsWith('\r')) // a file saved with CR LF line ends
                line.chop(1);
            if (lineNumber == 1) {
                if (line.compare(kHeader, Qt::CaseInsensitive) != 0)
                    return failure(
                        QStringLiteral("the header must be ID, page, roman, body and note, separated by tabs"));
                continue;
            }
            const Result<Section> row = parseLine(line);
            if (!row)
                return failure(row.error());
            if (Status added = add(*row); !added)
                return added;
        }
        pending.remove(0, std::min(at, pending.size()));
    }
    if (lineNumber == 0) {
        lineNumber = 1;
        return failure(QStringLiteral("the file is empty; it must begin with the header line ID, page, roman, body, "
                                      "note"));
    }
    return {};
}

void appendTsvField(const std::optional<QString>& text, QByteArray& out) {
    appendEscaped(text, out);
}

void appendTsvField(const std::optional<qint64>& number, QByteArray& out) {
    if (number)
        out += QByteArray::number(*number);
    else
        out += "\\N";
}

Result<std::optional<QString>> readTsvText(QByteArrayView raw, Field column) {
    return decodeText(raw, QLatin1String(kFieldNames[std::size_t(column)]));
}

Result<std::optional<qint64>> readTsvNumber(QByteArrayView raw, Field column) {
    return decodeNumber(raw, QLatin1String(kFieldNames[std::size_t(column)]));
}

Status writeTsv(const Book& book, const std::function<bool(std::string_view)>& write) {
    Output out(write);
    out.append(std::string_view(kHeader.constData(), std::size_t(kHeader.size())));
    out.append("\n");
    const Status read = book.scan({Field::Page, Field::Roman, Field::Body, Field::Note}, std::nullopt,
                                  [&](qint64, const StoredRow& row) {
                                      appendNumber(row, Field::ID, out);
                                      out.append("\t");
                                      appendNumber(row, Field::Page, out);
                                      out.append("\t");
                                      appendText(row, Field::Roman, out);
                                      out.append("\t");
                                      appendText(row, Field::Body, out);
                                      out.append("\t");
                                      appendText(row, Field::Note, out);
                                      out.append("\n");
                                      return !out.failed();
                                  });
    if (!read)
        return read;
    if (!out.flush())
        return Status::failure(QStringLiteral("the interchange file could not be written"));
    return {};
}

Result<std::optional<QString>> readTsvText(QByteArrayView raw, QLatin1String fieldName) {
    return decodeText(raw, fieldName);
}

Result<std::optional<qint64>> readTsvNumber(QByteArrayView raw, QLatin1String fieldName) {
    return decodeNumber(raw, fieldName);
}

} // namespace velmo::data
