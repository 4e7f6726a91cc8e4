// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace velmo::reader {

// When the chosen book is an Access file, asks the reader whether to convert it
// (the original is kept under a new name) and does so. True when path now holds
// a book the reader can open; false when the program must end (the reader said
// No, or was told why the conversion failed).
bool offerJetConversion(QWidget* parent, const QString& path);

} // namespace velmo::reader
