// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/MarkTints.h"

#include "platform/Twips.h"
#include "settings/Settings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmo::settings {

namespace {

// Chooses the colours marks are drawn in, measuring brightness as WCAG defines it. The page's back
// colour picks one of two tint sets, then each tint keeps the reader's text colour or takes black
// or white by contrast. Tint sets and captions share one order, by mark colour, so reordering one
// means reordering all.
double luminance(const QColor& colour) {
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

constexpr std::array<QRgb, 5> kPaleTints{0xFFF59D, 0xC5E1A5, 0xB3E5FC, 0xF8BBD0, 0xFFCC80};
constexpr std::array<QRgb, 5> kDeepTints{0x6B5A00, 0x2E5E1E, 0x00506E, 0x7A2048, 0x7A3B00};
constexpr std::array<const char*, 5> kColourCaptions{"&Yellow", "&Green", "&Blue", "&Pink", "&Orange"};

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::array<MarkTint, 5> markTints(const QColor& fore, const QColor& back) {
    // Near 0.18 black and white read about equally well: black gives 0.23 / 0.05 = 4.6, white 1.05
    // / 0.23 = 4.57.
    const bool light = luminance(back) > 0.18;
    const auto& tints = light ? kPaleTints : kDeepTints;
    std::array<MarkTint, 5> made;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const QColor tint = QColor::fromRgb(tints[i]);
        QColor text = fore;
        if (contrastRatio(text, tint) < 4.5)
            text = contrastRatio(Qt::black, tint) >= contrastRatio(Qt::white, tint) ? QColor(Qt::black)
                                                                                    : QColor(Qt::white);
        made[i] = {tint, text};
    }
    return made;
}

std::array<MarkTint, 5> readerMarkTints(const SettingsRecordType& s) {
    return markTints(platform::toQColor(s.ForeColor), platform::toQColor(s.BackColor));
}

QString markColourCaption(data::MarkColour colour) {
    return QLatin1String(kColourCaptions[std::size_t(colour)]);
}

QPixmap markSwatches(const std::vector<QColor>& tints, int size) {
    const int gap = tints.size() > 1 ? std::max(1, size / 4) : 0;
    // Three tints at size 16 have gaps of 4 and a width of 3 * 20 - 4 = 56. An empty list still
    // gets one pixel of width, as a painter cannot draw on a null pixmap.
    QPixmap pixmap(std::max<int>(1, int(tints.size()) * (size + gap) - gap), size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (std::size_t i = 0; i < tints.size(); ++i) {
        const int x = int(i) * (size + gap);
        painter.fillRect(x, 0, size, size, tints[i]);
        // The outline reaches one pixel past the given width and height, hence size - 1.
        painter.drawRect(x, 0, size - 1, size - 1);
    }
    return pixmap;
}

} // namespace velmo::settings
