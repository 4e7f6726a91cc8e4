// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <string_view>

// The interchange file of books: a header line "ID<TAB>page<TAB>roman<TAB>body<TAB>note",
// then one line per section in book order. Inside a field "\r", "\n", "\t" and
// "\\" stand for CR, LF, TAB and a backslash; a field that is exactly "\N" is NULL.
// Files are UTF-8 with LF line ends.
namespace velmo::data {

class Book;

// Reads the file at path a line at a time, handing add each row in book order;
// stops at the first add that fails. Fails with a message naming the file and the
// line at fault.
Status readTsv(const QString& path, const std::function<Status(const Section&)>& add);
// Writes book as an interchange file to write, a chunk at a time, the rows as the
// book stores them; write returns false when it could not write. Reading what this writes gives the same rows; writing
// what was read from a file written so gives the same bytes.
Status writeTsv(const Book& book, const std::function<bool(std::string_view)>& write);

// One field in the file's escapes ("\N" for no value), for other files of the same kind.
void appendTsvField(const std::optional<QString>& text, QByteArray& out);
void appendTsvField(const std::optional<qint64>& number, QByteArray& out);
// One field read back from those escapes (no value for "\N"), or what is wrong
// with it, naming the field's column.
Result<std::optional<QString>> readTsvText(QByteArrayView raw, Field column);
Result<std::optional<qint64>> readTsvNumber(QByteArrayView raw, Field column);
// The same for a field of another kind of file, named so in the error.
Result<std::optional<QString>> readTsvText(QByteArrayView raw, QLatin1String fieldName);
Result<std::optional<qint64>> readTsvNumber(QByteArrayView raw, QLatin1String fieldName);

// Moves a field that was read into into, or gives what is wrong with it: for a
// line read a field at a time, up to its first fault.
template <class T> Status takeTsvField(Result<std::optional<T>> read, std::optional<T>& into) {
    if (!read)
        return Status::failure(read.error());
    into = std::move(*read);
    return {};
}

} // namespace velmo::data
