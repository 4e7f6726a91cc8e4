#pragma once

#include "data/Section.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The interchange file of books: a header line "ID<TAB>page<TAB>roman<TAB>body<TAB>note",
// then one line per section in book order. Inside a field "\r", "\n", "\t" and
// "\\" stand for CR, LF, TAB and a backslash; a field that is exactly "\N" is NULL.
// Files are UTF-8 with LF line ends.
namespace velmo::data {

// Fails with a message naming the source and the line at fault.
Result<std::vector<Section>> parseTsv(const QByteArray& bytes, const QString& sourceName);
Result<std::vector<Section>> readTsv(const QString& path);
// Reading what this writes gives the same rows; writing what was read from a
// file written so gives the same bytes. The cells of asStored (in book order) are
// written as the text they are stored as, in place of their NULL.
QByteArray writeTsv(const std::vector<Section>& rows, const std::vector<UnreadNumber>& asStored = {});

// One field in the file's escapes ("\N" for no value), for other files of the same kind.
void appendTsvField(const std::optional<QString>& text, QByteArray& out);
void appendTsvField(const std::optional<qint64>& number, QByteArray& out);
// One field read back from those escapes. On failure error says what is wrong,
// naming the field's column.
std::optional<QString> readTsvText(QByteArrayView raw, Field column, QString& error);
std::optional<qint64> readTsvNumber(QByteArrayView raw, Field column, QString& error);

} // namespace velmo::data
