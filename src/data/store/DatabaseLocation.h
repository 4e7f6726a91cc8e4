// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace velmo::data {

// Where the book is looked for, in order. Off Windows "c:\" stands for the user's
// data folder ($XDG_DATA_HOME), "d:\" for the first of $XDG_DATA_DIRS, and "\"
// for "/"; after the ten comes the folder of the program itself.
struct SearchEnvironment {
    QString dataHome;     // $XDG_DATA_HOME or ~/.local/share
    QString firstDataDir; // first of $XDG_DATA_DIRS or /usr/local/share
    QString currentDir;   // the working folder
    QString programDir;   // the folder of the program
    QString sampleBook;   // the sample book of an installed Velmo, or empty when there is none
    QString chosenBook;   // the book the reader chose to open, looked for first; empty when none was chosen
    static SearchEnvironment fromSystem();
};

QStringList databaseCandidates(const SearchEnvironment& env);
// Where a book of the reader's own goes: the first of the usual places (the
// chosen book aside).
QString ownBookPath(const SearchEnvironment& env);
// The first candidate that exists, or an empty string.
QString LoadDataBasePath(const SearchEnvironment& env);
// Said below the message that no book was found: where a book goes, and how to
// begin with the sample book when one was installed.
QString missingBookAdvice(const SearchEnvironment& env);

} // namespace velmo::data
