// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// velmo-book notes and merge-notes: the reader's notes out of a book and into another.
namespace velmo::tools {

// The arguments after the command's name; the exit status.
int runNotes(const QStringList& args);
int runMergeNotes(const QStringList& args);

} // namespace velmo::tools
