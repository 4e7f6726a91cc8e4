// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/JetStartup.h"

#include "data/interchange/JetBook.h"
#include "data/interchange/JetConversion.h"
#include "data/store/DatabaseLocation.h"
#include "data/store/ShownPath.h"
#include "platform/Services.h"
#include "platform/WaitCursor.h"

#include <QFileInfo>

namespace velmo::reader {

namespace {

// Takes the reader from an Access book to a converted one, or to the end of the program.
// offerJetConversion checks the folder, reads the whole book as a trial, asks, and only then
// converts; a step that fails returns false before the next begins. Each failure is told in a
// message that ends with this text, while a No ends without one, since the question has already
// said what follows.
const QString kLeftAsItWas =
    QStringLiteral("\r\n\r\nThe file has been left as it was, and the program will now close.");

// The converted book takes the original's place, so its folder must take a new file. Where it cannot, the
// reader is told what to do before anything is read or asked.
QString unwritableFolderMessage(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    QString text =
        QStringLiteral("The book %1 is a Microsoft Access database, which must be converted before it can be read "
                       "here. The converted book is written in the book's own folder, %2, and that folder cannot be "
                       "written.\r\n\r\nPlease move the book to a folder that can be written")
            .arg(data::shownPath(path), data::shownPath(folder));
    // The first place the book is looked for is the reader's own data folder.
    const QString suggested =
        QFileInfo(data::databaseCandidates(data::SearchEnvironment::fromSystem()).value(0)).absolutePath();
    // The book's own folder is not suggested, as it is the one that has just failed. The text
    // added ends in a comma, so that the sentence runs on: ", such as X, and start the program
    // again."
    if (!suggested.isEmpty() && suggested != folder)
        text += QStringLiteral(", such as %1,").arg(data::shownPath(suggested));
    return text + QStringLiteral(" and start the program again.") + kLeftAsItWas;
}

} // namespace

bool offerJetConversion(QWidget* parent, const QString& path) {
    if (!data::folderCanBeWritten(QFileInfo(path).absolutePath())) {
        platform::message(parent, platform::Icon::Critical, unwritableFolderMessage(path));
        return false;
    }
    // Read the book before asking: a question whose Yes could only fail is not
    // worth putting to the reader.
    const QString name = QFileInfo(path).fileName();
    // Declared outside the block so that the outcome outlives the wait cursor and the progress
    // display. Both end with the block, before a message box or the question opens.
    Status readable;
    {
        const platform::WaitCursor busy;
        const auto progress = platform::services().progress->start(parent);
        // The rows are not kept: only success or the error counts here, and convertJetBook below
        // is given the path again.
        const auto rows = data::readJetBook(path, [&](qint64 done, qint64 total) {
            // The L in %L2 and %L3 writes the numbers with the locale's digit grouping, e.g. 1,200
            // in English.
            progress->update(
                QStringLiteral("Reading the Access book %1: section %L2 of %L3").arg(name).arg(done).arg(total), done,
                total);
        });
        if (!rows)
            readable = Status::failure(rows.error());
    }
    if (!readable) {
        platform::message(parent, platform::Icon::Critical, readable.error() + kLeftAsItWas);
        return false;
    }

    // Only the file name is shown, since the question says that the file stays in the same folder.
    const QString kept = QFileInfo(data::keptAccessName(path)).fileName();
    const QString question =
        QStringLiteral("The book %1 is a Microsoft Access database. Before it can be read here it must be "
                       "converted; every section and all your notes are carried over.\r\n\r\n"
                       "The original file is kept, unchanged, in the same folder under the name \"%2\".\r\n\r\n"
                       "Convert the book now? If you answer No, the program closes and nothing is changed.")
            .arg(data::shownPath(path), kept);
    // Whatever answer is not Yes counts as No.
    if (platform::message(parent, platform::Icon::Question, question, platform::Buttons::YesNo) !=
        platform::Answer::Yes)
        return false;

    // The empty string is only a starting value, so that the result can be declared outside the
    // block. It is replaced by the conversion's own result, and a failure is then told after the
    // wait cursor has gone.
    Result<QString> converted = QString();
    {
        const platform::WaitCursor busy;
        const auto progress = platform::services().progress->start(parent);
        converted = data::convertJetBook(path, [&](data::ConversionStage stage, qint64 done, qint64 total) {
            switch (stage) {
            case data::ConversionStage::Reading:
                progress->update(
                    QStringLiteral("Converting the book %1: reading section %L2 of %L3").arg(name).arg(done).arg(total),
                    done, total);
                break;
            case data::ConversionStage::Writing:
                progress->update(
                    QStringLiteral("Converting the book %1: writing section %L2 of %L3").arg(name).arg(done).arg(total),
                    done, total);
                break;
            case data::ConversionStage::Indexing:
                // Here done is shown as a percentage just as it comes, without dividing by total;
                // the other two stages count sections.
                progress->update(
                    QStringLiteral("Converting the book %1: preparing it for finding, %2% done").arg(name).arg(done),
                    done, total);
                break;
            }
        });
    }
    if (!converted) {
        platform::message(parent, platform::Icon::Critical, converted.error() + kLeftAsItWas);
        return false;
    }
    // The string in converted is not passed on: the caller learns only that it can go on with
    // path.
    return true;
}

} // namespace velmo::reader
