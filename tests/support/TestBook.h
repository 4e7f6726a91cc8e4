// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"

#include <QString>

#include <optional>
#include <vector>

// Small books for tests, written as real book files.
namespace velmo::test {

// A section; an empty roman stays empty text (use std::nullopt fields directly for NULLs).
data::Section section(qint64 id, qint64 page, const QString& roman, const QString& body,
                      std::optional<QString> note = std::nullopt);

// Writes the rows as a book at path (a new file) and returns path; fails the test's
// QVERIFY through an empty result when the book could not be written.
QString makeBook(const QString& path, const std::vector<data::Section>& rows);

// The notes of the book at path in row order, as the file holds them now, read
// afresh; empty when the book cannot be opened.
std::vector<std::optional<QString>> notesInFile(const QString& path);

} // namespace velmo::test
