// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Result.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The settings file as it stands on disk, line by line, so that what the program
// does not know (comments, other sections, keys of other versions) survives a
// rewrite. Section and key names are matched without regard to letter case.
namespace velmo::settings {

class IniFile final {
public:
    using Entry = std::pair<QString, QString>; // key, value

    // An absent file reads as an empty one; a file that is there but cannot be
    // read is a failure.
    static Result<IniFile> read(const QString& path);
    static IniFile parse(const QString& text);

    // The value under key in section, whatever the letter case of either; when a
    // key stands more than once, the last one counts.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Puts the entries, in their order, where the first of their keys stood (or at
    // the end of the section), dropping every other spelling of those keys.
    void setValues(const QString& section, const std::vector<Entry>& entries);
    void setValue(const QString& section, const QString& key, const QString& value) {
        setValues(section, {{key, value}});
    }

    QString toText() const;
    // Replaces the file whole through a temporary file renamed into place, so a
    // crash or a full disk never leaves half a file behind.
    Status write(const QString& path) const;

private:
    struct Line {
        QString key; // empty for lines kept as they are (comments, blanks, anything else)
        QString value;
        QString raw;
    };
    struct Section {
        QString name; // the lines before the first header have no name
        bool header = false;
        std::vector<Line> lines;
    };
    std::vector<Section> m_sections{Section{}};
};

} // namespace velmo::settings
