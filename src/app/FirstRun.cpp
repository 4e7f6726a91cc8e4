// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FirstRun.h"

#include "data/store/DatabaseLocation.h"
#include "platform/Services.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmo::app {

namespace {

const QString kCopySample = QStringLiteral("Copy the Sample and Open It");
const QString kOpen = QStringLiteral("Open a Book…");
const QString kClose = QStringLiteral("Close");

// The sample is installed read-only; the copy is the reader's own, where notes are written. It is put in
// place whole or not at all.
Status copySample(const QString& sample, const QString& target) {
    // The target's folder may not exist yet on a first start; mkpath also succeeds when it is
    // already there.
    const QFileInfo place(target);
    if (!QDir().mkpath(place.absolutePath()))
        return Status::failure(QStringLiteral("the folder %1 could not be made").arg(place.absolutePath()));
    // The copy grows under a side name in the same folder, so the last step is a plain rename and
    // a half-written file never bears the book's name.
    const QString partial = target + QStringLiteral(".copying");
    // QFile::copy does not overwrite, so a partial file left by an interrupted copy would make
    // this one fail.
    QFile::remove(partial);
    QFile from(sample);
    if (!from.copy(partial))
        return Status::failure(from.errorString());
    QFile copy(partial);
    // QFile::copy carries the sample's permissions over, so the owner's write permission is set
    // before the file gets its final name. QFile::rename refuses a target that exists, so a book
    // already there is not replaced.
    if (!copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther) ||
        !copy.rename(target)) {
        const QString reason = copy.errorString();
        QFile::remove(partial);
        return Status::failure(reason);
    }
    return {};
}

} // namespace

// Asks again after a failed copy or a cancelled file dialog; only a copied sample, a chosen file
// or Close ends the loop.
bool offerABook(settings::Store& store) {
    const data::SearchEnvironment places = store.bookPlaces();
    const QString own = QDir::toNativeSeparators(data::ownBookPath(places));
    const bool sample = !places.sampleBook.isEmpty();
    // The arg call binds to the last literal alone, and fills both places in one pass, so a
    // percent sign in the path is not taken for a place marker.
    QString text =
        QStringLiteral("Unable to find: ") + QStringLiteral("velmo.mdb") + QStringLiteral("\r\n\r\n") +
        QStringLiteral("Please make sure it is in the same directory as this program.") +
        QStringLiteral("\r\n\r\nPut your book at %1, or choose a book kept elsewhere with %2.").arg(own, kOpen);
    if (sample)
        text += QStringLiteral(" To begin with the sample book that came with the program, %1 copies it there, "
                               "where your notes can be written.")
                    .arg(kCopySample);
    QStringList buttons{kOpen, kClose};
    if (sample)
        buttons.prepend(kCopySample);
    for (;;) {
        // The answer is an index into buttons, whose meaning shifts with the sample: 0 is the copy
        // button when there is one, and the open button otherwise. It is therefore turned back
        // into its text before it is compared. No answer counts as Close.
        const std::optional<int> pressed = platform::choose(nullptr, platform::Icon::Critical, text, buttons);
        const QString button = pressed ? buttons[*pressed] : kClose;
        if (button == kCopySample) {
            if (const Status copied = copySample(places.sampleBook, data::ownBookPath(places)); !copied) {
                platform::message(
                    nullptr, platform::Icon::Exclamation,
                    QStringLiteral("The sample book could not be copied to %1: %2.").arg(own, copied.error()));
                continue;
            }
            return true;
        }
        if (button == kOpen) {
            const std::optional<QString> chosen = platform::services().dialogs->openFile(
                nullptr, {QStringLiteral("Open a Book"), QStringLiteral("Book (*.mdb);;All Files (*)"), QString()});
            if (!chosen)
                continue;
            store.BookFile = *chosen;
            // Saved with the other settings at the end, should it not be saved now.
            static_cast<void>(store.SaveBookFile());
            return true;
        }
        return false;
    }
}

} // namespace velmo::app
