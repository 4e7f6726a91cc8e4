// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Twips.h"

#include "platform/Services.h"

namespace velmo::platform {

// Asks the screen service for its logical DPI on each call, and builds the design font.
double dpi() {
    return services().screen->logicalDpi();
}

QFont designFace() {
    QFont face(QStringLiteral("Arial"));
    face.setPointSize(8);
    return face;
}

} // namespace velmo::platform
