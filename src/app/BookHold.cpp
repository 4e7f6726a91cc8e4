// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BookHold.h"

#include "app/OpenWindow.h"
#include "data/store/DatabaseLocation.h"
#include "data/store/ShownPath.h"
#include "platform/Services.h"
#include "settings/Settings.h"

namespace velmo::app {

std::unique_ptr<data::BookLock> holdTheBook(const settings::Store& store) {
    const QString path = data::LoadDataBasePath(store.bookPlaces());
    auto lock = std::make_unique<data::BookLock>(path);
    // No book found (the load step says so) or no lock possible beside it (then the
    // book opens read-only, and no copy can write over another's notes).
    if (path.isEmpty())
        return lock;
    const data::BookLock::Outcome outcome = lock->take();
    if (outcome == data::BookLock::Outcome::HeldOnOtherHost) {
        const platform::Answer answer = platform::message(
            nullptr, platform::Icon::Question,
            data::otherHostText(path, lock->holderHost()) + QStringLiteral(" Take it over?"), platform::Buttons::YesNo);
        if (answer != platform::Answer::Yes)
            return nullptr;
        if (lock->takeOver())
            return lock;
    } else if (outcome != data::BookLock::Outcome::HeldElsewhere) {
        return lock;
    }
    const QString holder = lock->holder();
    // The window open on the book comes forward, and this start ends without a word; one that does not
    // answer (an earlier version, a window that hangs) leaves the reader to be told.
    if (!holder.startsWith(QLatin1String("velmo-book")) && bringOpenWindowForward(path))
        return nullptr;
    const QString text =
        holder == QLatin1String("velmo-book merge-notes")
            ? QStringLiteral("The book %1 is having notes merged into it by velmo-book merge-notes just now. Start "
                             "the program again when that has finished.")
        : holder.startsWith(QLatin1String("velmo-book"))
            ? QStringLiteral("The book %1 is being replaced by velmo-book just now. Start the program again when "
                             "that has finished.")
            : QStringLiteral("The book %1 is already open in another window of this program. A book is open in "
                             "one window at a time, so that neither writes over the other's notes: go on in the "
                             "window that is open. This one closes.");
    platform::message(nullptr, platform::Icon::Information, text.arg(data::shownPath(path)));
    return nullptr;
}

} // namespace velmo::app
