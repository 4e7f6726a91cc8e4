/*
 * Recognises no file as a Jet book and answers each read with a failure naming the path.
 */
#include "data/JetBook.h"

namespace velmo::data {

bool isJetFile(const QString&) { return false; }

Result<std::vector<Section>> readJetBook(const QString& path) {
    return Result<std::vector<Section>>::failure(path + QStringLiteral(": Access books cannot be read yet."));
}

} // namespace velmo::data
