// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmo::platform {

// The program's title: the main window's caption and the title of every message box.
inline const QString kTitle = QStringLiteral("The Velmoran");

// How a printed page is cited: "The Velmoran p.45".
inline QString pageCitation(const QString& page) {
    return kTitle + QStringLiteral(" p.") + page;
}

} // namespace velmo::platform
