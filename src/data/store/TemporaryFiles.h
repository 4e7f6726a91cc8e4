// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace velmo::data {

// The hidden files an import or a conversion writes beside a book before it is
// put in place carry the computer's name and the process's ID, so that one left
// by a program that was killed can be told from one still being written.
namespace temporaries {

// The stem of a conversion's temporary files.
inline constexpr char kConversionStem[] = "velmo-conversion";

// The name pattern, for QTemporaryFile, of a hidden file in folder beginning with
// stem ("velmo.mdb" for the book being made, "velmo-conversion").
QString pattern(const QString& folder, const QString& stem);

// Removes from folder the temporary files of these stems (and their journals)
// that a process of this computer left and that is no longer running. Those of a
// running process, or of another computer (a shared folder), are never touched.
void removeAbandoned(const QString& folder, const QStringList& stems);

} // namespace temporaries
} // namespace velmo::data
