// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"
#include "support/Files.h"
#include "support/RecordingServices.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The Access fixtures of tests/fixtures, the sample book they hold (read from its TSV
// form), and small damaged copies made from them.
namespace velmo::test::jet {

// What a test does to a fixture's bytes to damage it.
using Damage = std::function<void(QByteArray&)>;

inline QString fixture(const QString& name) {
    return fixtures() + QStringLiteral("/access/") + name;
}

inline QString jet4Fixture() {
    return fixture(QStringLiteral("book-sample.mdb"));
}
inline QString jet3Fixture() {
    return fixture(QStringLiteral("book-sample-jet3.mdb"));
}
inline QString tsvFixture() {
    return fixture(QStringLiteral("book-sample.tsv"));
}

// The interchange format: a header line, then one section a line; inside a
// field \r \n \t \\ stand for CR, LF, TAB and a backslash, and \N alone is NULL.
inline std::optional<QString> tsvField(const QByteArray& field) {
    if (field == "\\N")
        return std::nullopt;
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const char next = field[++i];
        out += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return QString::fromUtf8(out);
}

inline std::vector<data::Section> tsvRows(const QString& path) {
    std::vector<data::Section> rows;
    const QList<QByteArray> lines = readFile(path).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> f = lines[i].split('\t');
        if (f.size() != 5)
            return {};
        data::Section s;
        if (const auto id = tsvField(f[0]))
            s.id = id->toLongLong();
        if (const auto page = tsvField(f[1]))
            s.page = page->toLongLong();
        s.roman = tsvField(f[2]);
        s.body = tsvField(f[3]);
        s.note = tsvField(f[4]);
        rows.push_back(std::move(s));
    }
    return rows;
}

inline int pageSizeOf(const QByteArray& file) {
    return file.size() > 0x14 && file[0x14] == 0 ? 2048 : 4096;
}

// Replaces every occurrence of from by to (of the same length) on the pages of
// the given type (1 data, 2 table definition), in one-byte and in UCS-2 form.
inline int patchOnPages(QByteArray& file, char pageType, const QByteArray& from, const QByteArray& to) {
    const int pageSize = pageSizeOf(file);
    int patched = 0;
    QByteArray wideFrom, wideTo;
    for (qsizetype i = 0; i < from.size(); ++i) {
        wideFrom += from[i];
        wideFrom += '\0';
        wideTo += to[i];
        wideTo += '\0';
    }
    for (const auto& [a, b] : {std::pair{from, to}, std::pair{wideFrom, wideTo}}) {
        for (qsizetype at = file.indexOf(a); at >= 0; at = file.indexOf(a, at + 1)) {
            if (file[(at / pageSize) * pageSize] != pageType)
                continue;
            file.replace(at, b.size(), b);
            ++patched;
        }
    }
    return patched;
}

} // namespace velmo::test::jet

Q_DECLARE_METATYPE(velmo::test::jet::Damage)
