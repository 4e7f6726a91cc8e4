#pragma once

#include "app/Result.h"
#include "data/Section.h"

#include <QString>

#include <vector>

// Books kept by readers as Microsoft Access (Jet 3 or Jet 4) files.
namespace velmo::data {

// True when the file starts with a Jet database header.
bool isJetFile(const QString& path);
// Every row of tblMain in stored order, text turned into UTF-8, NULLs kept.
Result<std::vector<Section>> readJetBook(const QString& path);

} // namespace velmo::data
