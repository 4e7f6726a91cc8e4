// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "navigation/NavigationActions.h"
#include "settings/Settings.h"

#include <QAction>
#include <QObject>

#include <array>

namespace velmo::test {

// The BookMark menu's items 0 to 11 as the reader builds them from the slots now.
struct BookmarkMenu {
    explicit BookmarkMenu(const settings::Store& store) {
        for (QAction*& item : items)
            item = new QAction(&owner);
        navigation::CreateMenu(store, items);
    }
    QObject owner;
    std::array<QAction*, 12> items{};
};

} // namespace velmo::test
