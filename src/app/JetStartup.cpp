/*
 * Converts an Access book once the reader agrees: a trial read comes first, then the question,
 * then the conversion. True is returned only after a conversion that succeeded. A failed read or
 * conversion is told to the reader before false is returned, while a No returns false without a
 * further message.
 */
#include "app/JetStartup.h"

#include "data/JetBook.h"
#include "data/JetConversion.h"
#include "data/ShownPath.h"
#include "platform/Services.h"
#include "platform/WaitCursor.h"

#include <QFileInfo>

namespace velmo::app {

namespace {

const QString kLeftAsItWas =
    QStringLiteral("\r\n\r\nThe file has been left as it was, and the program will now close.");

} // namespace

bool offerJetConversion(QWidget* parent, const QString& path) {
    // Read the book before asking: a question whose Yes could only fail is not
    // worth putting to the reader.
    {
        const platform::WaitCursor busy;
        // Only success or the error text is used from this read; the conversion below is given the
        // path again.
        const auto readable = data::readJetBook(path);
        if (!readable) {
            platform::message(parent, platform::Icon::Critical, readable.error() + kLeftAsItWas);
            return false;
        }
    }

    const QString kept = QFileInfo(data::keptAccessName(path)).fileName();
    const QString question =
        QStringLiteral("The book %1 is a Microsoft Access database. Before it can be read here it must be "
                       "converted; every section and all your notes are carried over.\r\n\r\n"
                       "The original file is kept, unchanged, in the same folder under the name \"%2\".\r\n\r\n"
                       "Convert the book now? If you answer No, the program closes and nothing is changed.")
            .arg(data::shownPath(path), kept);
    if (platform::message(parent, platform::Icon::Question, question, platform::Buttons::YesNo) !=
        platform::Answer::Yes)
        return false;

    Result<QString> converted = QString();
    {
        // The inner scope ends the wait cursor before a failure is shown, which is why converted
        // is declared outside it.
        const platform::WaitCursor busy;
        converted = data::convertJetBook(path);
    }
    if (!converted) {
        platform::message(parent, platform::Icon::Critical, converted.error() + kLeftAsItWas);
        return false;
    }
    return true;
}

} // namespace velmo::app
