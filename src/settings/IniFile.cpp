// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace velmo::settings {

namespace {

// Turns settings text into sections of lines and back, keeping each line's raw text beside its
// decoded key and value. Lookups use the decoded pair while writing uses only the raw text, so
// lines that setValues does not replace keep their spacing and quoting. A change on disk goes
// through read, setValues and write in that order. Encoding and decoding are a pair, so a new
// escape needs both sides. Parsing starts from one headerless section, which lets later code
// append to the last section without a check.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isBlank(const QString& raw) {
    return raw.trimmed().isEmpty();
}

// A value is written bare unless reading it back bare would change it: spaces at
// either end (the community name ends with one), a leading quote, or a control
// character such as a line break.
bool needsQuotes(const QString& value) {
    // An empty value goes out as a bare key= and reads back empty; front() and back() below need
    // at least one character.
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace() || value.front() == u'"')
        return true;
    return std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QString encode(const QString& value) {
    // decode leaves backslashes in a bare value alone, so C:\new goes out and comes back
    // unchanged.
    if (!needsQuotes(value))
        return value;
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            // Exactly two hex digits, the width decode reads: 0x1b becomes \x1b.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// The text after '='. A value wholly in quotes is unescaped; anything else is
// taken as it stands, without the spaces around it.
QString decode(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() < 2 || t.front() != u'"' || t.back() != u'"')
        return t;
    QString out;
    for (qsizetype i = 1; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'"')
            return i == t.size() - 1 ? out : t; // a quote inside: not a quoted value after all
        // A backslash just before the closing quote stands for itself, or it would swallow that
        // quote: "C:\" gives C:\.
        if (c != u'\\' || i + 1 >= t.size() - 1) {
            out += c;
            continue;
        }
        const QChar e = t.at(++i);
        switch (e.unicode()) {
        case u'r':
            out += u'\r';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'x': {
            bool ok = false;
            const int code = t.mid(i + 1, 2).toInt(&ok, 16);
            // Both digits must lie before the closing quote. In "\x1f" the index stands on x and
            // then moves over 1 and f; otherwise \x is kept as text and the loop goes on with what
            // follows.
            if (ok && i + 2 < t.size() - 1) {
                out += QChar(code);
                i += 2;
            } else {
                out += QStringLiteral("\\x");
            }
            break;
        }
        default:
            out += e; // \" and \\ and anything unknown stand for the character itself
        }
    }
    return t;
}

} // namespace

Result<IniFile> IniFile::read(const QString& path) {
    if (!QFileInfo::exists(path))
        return IniFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<IniFile>::failure(QStringLiteral("The settings file %1 could not be read: %2")
                                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    return parse(QString::fromUtf8(file.readAll()));
}

IniFile IniFile::parse(const QString& text) {
    IniFile ini;
    QStringList lines = text.split(u'\n');
    // A final line break leaves an empty last piece. Since toText ends each line with a break,
    // keeping it would add a blank line at each rewrite.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // trimmed() does not remove a byte order mark, which would hide a header on the first line.
    if (!lines.isEmpty() && lines.front().startsWith(QChar(0xFEFF)))
        lines.front().remove(0, 1);
    for (QString raw : std::as_const(lines)) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        const QString t = raw.trimmed();
        if (t.size() >= 2 && t.front() == u'[' && t.back() == u']') {
            ini.m_sections.push_back(Section{t.mid(1, t.size() - 2).trimmed(), true, {}});
            continue;
        }
        Line line{QString(), QString(), raw};
        const qsizetype eq = raw.indexOf(u'=');
        // The first = divides key from value: a=b=c gives key a and value b=c. Comments and lines
        // with nothing before the = get no key, so lookups pass over them and raw carries them
        // through.
        if (!t.startsWith(u';') && !t.startsWith(u'#') && eq > 0) {
            line.key = raw.left(eq).trimmed();
            if (!line.key.isEmpty())
                line.value = decode(raw.mid(eq + 1));
        }
        ini.m_sections.back().lines.push_back(std::move(line));
    }
    return ini;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    // The search runs on after a match, through repeated sections too, so that the last one wins.
    std::optional<QString> found;
    for (const Section& s : m_sections) {
        if (!s.header || !sameName(s.name, section))
            continue;
        for (const Line& line : s.lines) {
            if (!line.key.isEmpty() && sameName(line.key, key))
                found = line.value;
        }
    }
    return found;
}

void IniFile::setValues(const QString& section, const std::vector<Entry>& entries) {
    const auto isOurs = [&entries](const Line& line) {
        return !line.key.isEmpty() && std::any_of(entries.begin(), entries.end(),
                                                  [&line](const Entry& e) { return sameName(e.first, line.key); });
    };
    Section* target = nullptr;
    qsizetype at = -1;
    for (Section& s : m_sections) {
        if (!s.header || !sameName(s.name, section))
            continue;
        if (!target) {
            target = &s;
            // The place is taken before the erase but holds after it, as no line ahead of the
            // first match is removed. It stays -1 when only a repeat of this section has the keys.
            const auto first = std::find_if(s.lines.begin(), s.lines.end(), isOurs);
            if (first != s.lines.end())
                at = first - s.lines.begin();
        }
        std::erase_if(s.lines, isOurs);
    }
    if (!target) {
        Section& last = m_sections.back();
        // A blank line sets the new section apart, unless nothing stands before it. The push_back
        // of the section may move the others, so last is not used after it and target is taken
        // only then.
        if (!last.lines.empty() && !isBlank(last.lines.back().raw))
            last.lines.push_back(Line{QString(), QString(), QString()});
        m_sections.push_back(Section{section, true, {}});
        target = &m_sections.back();
    }
    if (at < 0) {
        // After the section's last line that says anything, so a blank line before the next header stays.
        at = qsizetype(target->lines.size());
        while (at > 0 && target->lines[at - 1].key.isEmpty() && isBlank(target->lines[at - 1].raw))
            --at;
    }
    std::vector<Line> fresh;
    fresh.reserve(entries.size());
    // The line holds the plain value and the encoded raw text, so value() and toText agree without
    // another parse.
    for (const Entry& e : entries)
        fresh.push_back(Line{e.first, e.second, e.first + u'=' + encode(e.second)});
    target->lines.insert(target->lines.begin() + at, fresh.begin(), fresh.end());
}

QString IniFile::toText() const {
    QString out;
    for (const Section& s : m_sections) {
        if (s.header)
            out += u'[' + s.name + QStringLiteral("]\n");
        for (const Line& line : s.lines)
            out += line.raw + u'\n';
    }
    return out;
}

Status IniFile::write(const QString& path) const {
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("The settings could not be saved: the folder %1 could not be made.")
                                   .arg(QDir::toNativeSeparators(folder)));
    if (const Status written = platform::writeTextFile(path, toText()); !written)
        return Status::failure(QStringLiteral("The settings could not be saved to %1: %2")
                                   .arg(QDir::toNativeSeparators(path), written.error()));
    return {};
}

} // namespace velmo::settings
