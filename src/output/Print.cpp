#include "output/Print.h"

namespace velmo::output {

platform::PrinterSetup SetupPrinter() {
    platform::PrinterSetup setup;
    setup.copies = PrintCopies;
    return setup;
}

bool PrintText(const QString&) { return false; }

} // namespace velmo::output
