// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A file's bytes, as the tests write them and check them byte for byte.
namespace velmo::test {

// The whole of the file at path; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Writes bytes as the whole of the file at path, making its folder first; false
// when they could not all be written.
[[nodiscard]] bool writeFile(const QString& path, const QByteArray& bytes);

// The SHA-256 of the file's bytes, in hex: the same before and after when a file
// was left as it was.
QByteArray checksum(const QString& path);

} // namespace velmo::test
