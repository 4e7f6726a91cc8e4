#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPrinter;

namespace velmo::output {

// A printed sheet holds one frame of text, laid out as the print window's text box always had it:
// 11250 x 8100 twips, Arial bold 11.25 pt, wrapped at the frame's width.
inline constexpr QSizeF kPrintFrameTwips{11250, 8100};
QFont printFont();

// Prints the texts as one job on the printer set up in the last Print dialog: each text begins on a sheet
// of its own and goes on over further sheets where one frame does not hold it. False when the printer
// refused the job; no texts make no job.
bool PrintText(const QStringList& texts);
inline bool PrintText(const QString& text) {
    return PrintText(QStringList{text});
}

// Lays the texts out on the printer's sheets, as PrintText describes, as text at the printer's own
// resolution. A frame larger than the page inside the margins is scaled down whole, so that every line
// keeps its breaks. Copies the printer cannot make itself are printed here. False when the printer
// refused the job.
bool printOnSheets(QPrinter& printer, const QStringList& texts);

// The page text, one empty line and the citation "The Velmoran p.45".
QString printedPageText(const QString& pageText, const QString& page);

} // namespace velmo::output
