// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Progress.h"
#include "platform/Result.h"

#include <QString>

// Bringing a reader's Access book over into a book database, in place.
namespace velmo::data {

// The name beside path under which the Access original is kept: path + ".access",
// or the first of path + ".access.1", ".access.2", ... that names nothing yet.
QString keptAccessName(const QString& path);

// Whether a converted book can be put in the folder: this user may write in it, and it is not marked
// read-only (no write permission for anyone), which holds for every user, one who may write anywhere included.
bool folderCanBeWritten(const QString& folder);

// Converts the Access book at path into a book database under the same name.
// The converted book is written to a temporary file in the same folder and read
// back; the original is then kept, byte for byte, under a name that overwrites
// nothing (keptAccessName), and the converted file takes the original's name.
// On any failure the original stays where and as it was, nothing else is left
// behind, and the message names the file and what is wrong. Gives the path the
// original is kept under. progress is told each stage's count: the sections read, the sections written,
// and the share (of 100) of the converted book's find index made.
enum class ConversionStage { Reading, Writing, Indexing };
using ConversionProgress = std::function<void(ConversionStage stage, qint64 done, qint64 total)>;
Result<QString> convertJetBook(const QString& path, const ConversionProgress& progress = {});

} // namespace velmo::data
