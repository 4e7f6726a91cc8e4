// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"

#include <QString>
#include <QStringList>

// The texts the wizard builds, apart from its windows: the selection list's
// lines, the writing blocks, the saved file and the wizard's messages.
namespace velmo::feast {

inline const QString kCrLf = QStringLiteral("\r\n");
inline const QString kPageBreakMarker =
    QStringLiteral("---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------");

// "Page: 40    " + the first 70 characters of the trimmed body + "...".
QString selectionLine(const data::Section& section);

// One gathered writing: community and feast, the section's roman and body, and the citation.
QString feastBlock(const QString& communityName, const QString& feastLabel, const data::Section& section);

// The saved file: every writing of FeastText (element 0 is never written) followed
// by an empty line, the page break marker and one more empty line, with CR LF.
QString feastFileText(const QStringList& feastText);

// "Only 3 Writtings were found, while you requested  5" + CR LF CR LF + "Continue on?".
QString shortResultQuestion(int found, int requested);

// The message after a saved file, naming it with its full path.
QString savedMessage(const QString& fullPath);

} // namespace velmo::feast
