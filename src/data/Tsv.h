#pragma once

#include "app/Result.h"
#include "data/Section.h"

#include <QByteArray>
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

} // namespace velmo::data
