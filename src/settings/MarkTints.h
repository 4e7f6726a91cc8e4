// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Marks.h"
#include "settings/Settings.h"

#include <QColor>
#include <QPixmap>
#include <QString>

#include <array>
#include <vector>

// How the reader's marks in colour look on the reader's own fore and back colours,
// for the page and for every list that shows them.
namespace velmo::settings {

// The WCAG contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double contrastRatio(const QColor& a, const QColor& b);

// How a mark of each colour is drawn on a page of the reader's colours: pale tints
// on a light page, deep ones on a dark page, the text in the reader's own colour
// where it reads well on the tint (a contrast of 4.5 or more), else in black or
// white, whichever reads better.
struct MarkTint {
    QColor back;
    QColor text;
};
std::array<MarkTint, 5> markTints(const QColor& fore, const QColor& back);
// The tints on the page's colours of the settings s.
std::array<MarkTint, 5> readerMarkTints(const SettingsRecordType& s);

// "&Yellow", "&Green", ...: the colour's menu caption.
QString markColourCaption(data::MarkColour colour);
// A square of each tint side by side, edged, size pixels high.
QPixmap markSwatches(const std::vector<QColor>& tints, int size);

} // namespace velmo::settings
