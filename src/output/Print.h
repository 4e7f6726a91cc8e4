#pragma once

#include "platform/Services.h"

#include <QString>

namespace velmo::output {

// The copy count chosen in the last Print dialog of the run.
inline int PrintCopies = 1;

// The printer settings for the next job: font, size, copies, orientation, scale mode.
platform::PrinterSetup SetupPrinter();
// Lays text out in the borderless print window and sends its image as one job;
// false when the printer refused it.
bool PrintText(const QString& text);

// The page text, an empty line and the citation "The Velmoran p.45".
QString printedPageText(const QString& pageText, const QString& page);

} // namespace velmo::output
