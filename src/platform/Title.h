#pragma once

#include <QString>

namespace velmo::platform {

// The program's title: the main window's caption and the title of every message box.
inline const QString kTitle = QStringLiteral("The Velmoran");

} // namespace velmo::platform
