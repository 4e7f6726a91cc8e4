// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Result.h"
#include "settings/Settings.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

class QPageLayout;
class QPrinter;

namespace velmo::output {

// The face the sheets are printed in: Arial bold 11.25 pt, or the reader's display font of s, at its own
// size, when the reader chose in Options to print in it. The functions below print in the face given.
QFont printFont(const settings::SettingsRecordType& s);

// Prints the texts as one job on the printer set up in the last Print dialog, laid out as printOnSheets
// lays them out. False when the printer refused the job; no texts make no job.
bool PrintText(const QFont& face, const QStringList& texts);
inline bool PrintText(const QFont& face, const QString& text) {
    return PrintText(face, QStringList{text});
}

// Lays the texts out over the printable area of the printer's page, inside its margins, in the print face
// at its own size, wrapped at the area's width: each text begins on a sheet of its own, and a sheet is full
// before the next begins. When there is more than one sheet each has "n of m" at its foot. Only the sheets
// of the page range chosen in the Print dialog are printed (none, and no job, when the range holds none of
// them); copies the printer cannot make itself are printed here. False when the printer refused the job.
bool printOnSheets(QPrinter& printer, const QFont& face, const QStringList& texts);

// The same sheets, every one once, as the bytes of a PDF file on the page given; made in memory, so that
// the file is written only when it is whole.
Result<QByteArray> pdfSheets(const QPageLayout& page, const QFont& face, const QStringList& texts);

// The page text, one empty line and the citation "The Velmoran p.45".
QString printedPageText(const QString& pageText, const QString& page);

} // namespace velmo::output
