// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Progress.h"
#include "data/store/Section.h"
#include "platform/Result.h"

#include <QString>

#include <vector>

// Books kept by readers as Microsoft Access (Jet 3 or Jet 4) files.
namespace velmo::data {

// True when the file starts with the header of an Access database: a Jet file
// (.mdb), or one of the later ACE files (.accdb), which readJetBook refuses with
// a message of its own rather than letting it pass for some other kind of file.
bool isJetFile(const QString& path);

// Every row of tblMain in stored order, text turned into UTF-8, NULLs kept (an
// empty text stays empty). The file is only read. Fails with a message naming
// the file and what is wrong: not an Access file, an ACE file, cut short or
// damaged, no tblMain, a column missing or of the wrong kind, unreadable. progress counts the sections read.
Result<std::vector<Section>> readJetBook(const QString& path, const Progress& progress = {});

} // namespace velmo::data
