// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/FeastCalendar.h"

#include "session/State.h"

#include <array>

namespace velmo::feast {

namespace {

// Keeps the feasts in one constant table and derives from it the session's lookup texts, the
// labels, the dates and the feast proposed for a day. Callers count feasts from 1 while the table
// counts from 0, hence the i - 1 at each lookup. No index is checked, so i must lie between 1 and
// kFeastCount.
struct Feast {
    const char* name;
    int month;
    int day;
};

// The nineteen feasts in the order of the year that begins with Splendor.
constexpr std::array<Feast, kFeastCount> kFeasts{{
    {"Splendor", 3, 21}, {"Glory", 4, 9},        {"Beauty", 4, 28},    {"Grandeur", 5, 17}, {"Light", 6, 5},
    {"Mercy", 6, 24},    {"Words", 7, 13},       {"Perfection", 8, 1}, {"Names", 8, 20},    {"Might", 9, 8},
    {"Will", 9, 27},     {"Knowledge", 10, 16},  {"Power", 11, 4},     {"Speech", 11, 23},  {"Questions", 12, 12},
    {"Honour", 12, 31},  {"Sovereignty", 1, 19}, {"Dominion", 2, 7},   {"Loftiness", 3, 2},
}};

// English whatever the reader's locale: the dates are part of the gathered writings.
constexpr std::array<const char*, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};

// Months count from 1: {1, 19} takes kMonths[0] and gives "January 19".
QString dateText(const Feast& f) {
    return QString::fromLatin1(kMonths[f.month - 1]) + QLatin1Char(' ') + QString::number(f.day);
}

} // namespace

void InitLookupTables(session::State& state) {
    for (int i = 1; i <= kFeastCount; ++i) {
        const Feast& f = kFeasts[i - 1];
        state.FeastName[i] = QString::fromLatin1(f.name);
        state.FeastDate[i] = dateText(f);
    }
    state.PartName[1] = QStringLiteral("Part One");
    state.PartName[2] = QStringLiteral("Part Two");
    state.PageSeekActive = false;
    state.SuppressLocate = false;
}

QString feastLabel(int i) {
    const Feast& f = kFeasts[i - 1];
    return QString::fromLatin1(f.name) + QStringLiteral(" (") + dateText(f) + QLatin1Char(')');
}

QDate feastDay(int i, int year) {
    const Feast& f = kFeasts[i - 1];
    return QDate(year, f.month, f.day);
}

int currentFeast(QDate today) {
    int found = 0;
    for (int i = 1; i <= kFeastCount; ++i) {
        const qint64 d = today.daysTo(feastDay(i, today.year()));
        // The loop runs on after a match, so a later feast replaces an earlier one. On March 22
        // Splendor is at -1 and Glory at 18, and Glory is returned; on March 21 Glory is still 19
        // days off, so Splendor stays.
        if (d >= -1 && d < 19)
            found = i;
    }
    // Reached with 0 on a day such as February 10: Dominion is three days past and Loftiness still
    // more than 18 ahead.
    return found == 0 ? kFeastCount : found;
}

} // namespace velmo::feast
