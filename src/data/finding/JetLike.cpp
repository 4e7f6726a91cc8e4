// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/JetLike.h"

#include "data/store/Ascii.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace velmo::data {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::size_t npos = std::string_view::npos;

char32_t fold(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// One code point of UTF-16 at i; a lone surrogate reads as U+FFFD.
char32_t decodeUtf16(QStringView text, qsizetype& i) {
    const char16_t u = text[i++].unicode();
    if (QChar::isHighSurrogate(u)) {
        if (i < text.size() && QChar::isLowSurrogate(text[i].unicode()))
            return QChar::surrogateToUcs4(u, text[i++].unicode());
        return kReplacement;
    }
    return QChar::isLowSurrogate(u) ? kReplacement : char32_t(u);
}

// One code point of the folded UTF-8 at i. Our own folding writes only valid
// UTF-8; a stray byte still reads as one character.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return kReplacement;
    }
    char32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += extra + 1;
    return c;
}

// Where the character at i ends, read as decodeUtf8 reads it.
std::size_t nextCharacter(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    return extra == 0 || i + extra >= s.size() ? i + 1 : i + extra + 1;
}

// The position count characters after pos, or npos when the text ends first.
std::size_t skipCharacters(std::string_view text, std::size_t pos, int count) {
    for (; count > 0; --count) {
        if (pos >= text.size())
            return npos;
        pos = nextCharacter(text, pos);
    }
    return pos;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// Lower-cases ASCII eight bytes at a time: a byte's top bit, after adding a
// constant, tells whether it lies in 'A'..'Z' (no byte can carry into the next,
// all being below 0x80).
void lowerAscii(std::string_view bytes, char* out) {
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        const std::uint64_t atLeastA = word + (0x80 - 'A') * kOnes;
        const std::uint64_t pastZ = word + (0x7F - 'Z') * kOnes;
        word |= (atLeastA & ~pastZ & (0x80 * kOnes)) >> 2;
        std::memcpy(out + i, &word, 8);
    }
    for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        out[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
}

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::size_t findBytes(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (from > haystack.size())
        return npos;
#if defined(__GLIBC__) || defined(__APPLE__)
    const void* hit = ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return hit ? std::size_t(static_cast<const char*>(hit) - haystack.data()) : npos;
#else
    return haystack.find(needle, from);
#endif
}

struct CharSet {
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    // c is a folded character. A letter belongs to the set when any of its cases
    // does, so "[A-Z]" takes in "e" and "[é]" takes in "É". A single character of
    // the list stands in it folded as well (add), so "[µ]" takes in the "µ" that
    // the text's folding has turned into a Greek mu, and "[ς]" a final sigma.
    void add(char32_t lo, char32_t hi) {
        ranges.emplace_back(std::min(lo, hi), std::max(lo, hi));
        if (lo == hi && fold(lo) != lo)
            ranges.emplace_back(fold(lo), fold(lo));
    }
    // How many characters the set takes in, roughly: a negated one counts as all.
    std::size_t width() const {
        if (negate)
            return SIZE_MAX - 1;
        std::size_t total = 0;
        for (const auto& [lo, hi] : ranges)
            total += std::size_t(hi - lo) + 1;
        return total;
    }
    bool contains(char32_t c) const {
        const char32_t forms[] = {c, QChar::toUpper(c), QChar::toLower(c), QChar::toTitleCase(c)};
        bool in = false;
        for (const auto& [lo, hi] : ranges) {
            for (const char32_t f : forms) {
                if (f >= lo && f <= hi) {
                    in = true;
                    break;
                }
            }
            if (in)
                break;
        }
        return in != negate;
    }
};

struct Item {
    enum class Kind { Literal, AnyRun, Digit, Set };
    Kind kind = Kind::Literal;
    std::string bytes; // a run of literal characters, folded
    int set = -1;
    int characters = 1; // a literal's length; for a run of "?", how many
};

// A run of the pattern between stars. Every match of it spans the same number of
// characters, so it is found through one item (its anchor) and the lengths on
// either side: a run of "?" is only a length, never tried character by character.
struct Segment {
    std::vector<Item> items;
    int characters = 0; // how many characters a match spans
    // The item searched for first: the longest literal run, else the narrowest list
    // or digit; -1 when the segment is one run of "?".
    int anchor = -1;
    int charactersBeforeAnchor = 0;
    int charactersAfterAnchor = 0; // after the anchor's last character
    // Whether a list, digit or literal before (after) the anchor must be tested;
    // where there is none, the lengths alone decide.
    bool checkBefore = false;
    bool checkAfter = false;
};

// Which of the 128 ASCII bytes may stand at one place of a match.
struct ByteSet {
    std::uint64_t bits[2] = {0, 0};
    void add(unsigned char b) { bits[b >> 6] |= std::uint64_t(1) << (b & 63); }
    bool has(unsigned char b) const { return b < 0x80 && (bits[b >> 6] >> (b & 63) & 1) != 0; }
    bool takesAll() const { return bits[0] == ~std::uint64_t(0) && bits[1] == ~std::uint64_t(0); }
    static ByteSet all() {
        ByteSet set;
        set.bits[0] = set.bits[1] = ~std::uint64_t(0);
        return set;
    }
};

// What a plain ASCII text must hold at one place for the pattern to match it: one
// character of a run between stars (the rarest the pattern names) with the places
// of the same run about it. In ASCII a character is a byte, and its folding is
// its lower case, so these tests read the stored bytes as they are.
struct StoredFilter {
    std::size_t minimum = 0; // characters every match spans
    bool anchored = false;   // false: the length alone is tested
    ByteSet anchor;
    char bytes[2] = {0, 0}; // the anchor's bytes when there are at most two, found by memchr
    int byteCount = 0;
    std::size_t before = 0; // places of the anchor's run before it, and after it
    std::size_t after = 0;
    std::vector<std::pair<std::ptrdiff_t, ByteSet>> around; // offsets from the anchor, and their bytes
    // The pattern is one run between two stars, every place of it tested here: a
    // plain ASCII text that passes is matched, with no need to fold it.
    bool decides = false;
};

// The list p[first, end) of a "[...]" (its brackets left out) as the set of
// characters it takes: "!" first negates it, "a-z" is a range.
CharSet listSet(const std::vector<char32_t>& p, std::size_t first, std::size_t end) {
    CharSet set;
    std::size_t j = first;
    if (p[j] == '!') {
        set.negate = true;
        ++j;
    }
    while (j < end) {
        const char32_t lo = p[j];
        // A "-" first or last in the list is itself; between two characters it makes a range.
        if (j + 2 < end && p[j + 1] == '-') {
            set.add(lo, p[j + 2]);
            j += 3;
        } else {
            set.add(lo, lo);
            ++j;
        }
    }
    return set;
}

} // namespace

int proseFrequency(unsigned char b) {
    static constexpr int letters[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2,  8, 40, 24,
                                        67, 75, 19, 1,  60,  63, 91, 28, 10, 24, 2, 20, 1};
    if (b >= 'a' && b <= 'z')
        return letters[b - 'a'];
    if (b >= 'A' && b <= 'Z')
        return letters[b - 'A'] / 8 + 1;
    if (b == ' ')
        return 180;
    return b == ',' || b == '.' ? 10 : 2;
}

struct LikePattern::Compiled {
    std::vector<CharSet> sets;
    std::vector<Segment> segments; // the runs between stars, in order
    bool hasStar = false;
    bool leadingStar = false;
    bool trailingStar = false;
    StoredFilter filter;

    void compile(QStringView pattern);
    void placeAnchor(Segment& seg) const;
    void compileFilter();
    std::vector<ByteSet> placesOf(const Segment& seg) const;
    bool mayMatchAscii(std::string_view text) const;
    std::size_t matchItems(const Segment& seg, std::string_view text, std::size_t pos, std::size_t first,
                           std::size_t last) const;
    std::size_t matchAt(const Segment& seg, std::string_view text, std::size_t pos) const {
        return matchItems(seg, text, pos, 0, seg.items.size());
    }
    std::size_t matchAroundAnchor(const Segment& seg, std::string_view text, std::size_t start, std::size_t hit,
                                  std::size_t tail) const;
    bool search(const Segment& seg, std::string_view text, std::size_t& pos) const;
    std::pair<std::size_t, std::size_t> find(const Segment& seg, std::string_view text, std::size_t from) const;
    bool matchSegmentAtEnd(const Segment& seg, std::string_view text, std::size_t from) const;
    bool matches(std::string_view text) const;
};

void LikePattern::Compiled::compile(QStringView pattern) {
    std::vector<char32_t> p;
    p.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size();)
        p.push_back(decodeUtf16(pattern, i));

    Segment current;
    // Literal characters side by side make one item, and so do question marks.
    auto addLiteral = [&current](char32_t c) {
        if (current.items.empty() || current.items.back().kind != Item::Kind::Literal)
            current.items.push_back(Item{Item::Kind::Literal, {}, -1, 0});
        appendUtf8(fold(c), current.items.back().bytes);
        ++current.items.back().characters;
        ++current.characters;
    };
    auto addAnyOne = [&current] {
        if (current.items.empty() || current.items.back().kind != Item::Kind::AnyRun)
            current.items.push_back(Item{Item::Kind::AnyRun, {}, -1, 0});
        ++current.items.back().characters;
        ++current.characters;
    };
    auto addItem = [&current](Item::Kind kind, int set = -1) {
        current.items.push_back(Item{kind, {}, set});
        ++current.characters;
    };
    auto endSegment = [this, &current] {
        if (!current.items.empty())
            segments.push_back(std::move(current));
        current = Segment{};
    };

    for (std::size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == '*') {
            // "[]" adds nothing, so "[]*a" starts with a star as much as "*a" does.
            if (segments.empty() && current.items.empty())
                leadingStar = true;
            hasStar = true;
            endSegment();
            continue;
        }
        if (c == '?') {
            addAnyOne();
            continue;
        }
        if (c == '#') {
            addItem(Item::Kind::Digit);
            continue;
        }
        if (c != '[') {
            addLiteral(c); // "]" and "!" outside a list stand for themselves
            continue;
        }
        const auto close = std::find(p.begin() + i + 1, p.end(), U']');
        if (close == p.end()) {
            addLiteral(c); // an unclosed "[" stands for itself
            continue;
        }
        const std::size_t first = i + 1;
        const std::size_t end = std::size_t(close - p.begin());
        i = end;
        if (first == end)
            continue; // "[]" matches the empty text: nothing to add
        sets.push_back(listSet(p, first, end));
        addItem(Item::Kind::Set, int(sets.size()) - 1);
    }
    trailingStar = hasStar && current.items.empty();
    endSegment();

    for (Segment& seg : segments)
        placeAnchor(seg);
    compileFilter();
}

// The item of seg that a search looks for first: its longest literal, else the
// item that takes the fewest characters; and what stands before and after it.
void LikePattern::Compiled::placeAnchor(Segment& seg) const {
    const auto& items = seg.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == Item::Kind::Literal &&
            (seg.anchor < 0 || items[i].bytes.size() > items[std::size_t(seg.anchor)].bytes.size()))
            seg.anchor = int(i);
    }
    // Without a literal, the item that takes the fewest characters: a place is
    // tried only where it stands, so "[!#]" repeated before a "#" is found through the "#".
    const bool literalAnchor = seg.anchor >= 0;
    for (std::size_t i = 0, best = SIZE_MAX; !literalAnchor && i < items.size(); ++i) {
        if (items[i].kind == Item::Kind::AnyRun)
            continue;
        const std::size_t width = items[i].kind == Item::Kind::Digit ? 10 : sets[std::size_t(items[i].set)].width();
        if (width < best) {
            best = width;
            seg.anchor = int(i);
        }
    }
    if (seg.anchor < 0)
        return;
    const auto anchor = std::size_t(seg.anchor);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i == anchor)
            continue;
        (i < anchor ? seg.charactersBeforeAnchor : seg.charactersAfterAnchor) += items[i].characters;
        if (items[i].kind != Item::Kind::AnyRun)
            (i < anchor ? seg.checkBefore : seg.checkAfter) = true;
    }
}

// The bytes each place of seg takes in a plain ASCII text.
std::vector<ByteSet> LikePattern::Compiled::placesOf(const Segment& seg) const {
    std::vector<ByteSet> places;
    places.reserve(std::size_t(seg.characters));
    for (const Item& item : seg.items) {
        switch (item.kind) {
        case Item::Kind::Literal:
            for (std::size_t i = 0; i < item.bytes.size();) {
                const char32_t c = decodeUtf8(item.bytes, i);
                ByteSet& place = places.emplace_back(); // a character beyond ASCII: no byte
                if (c < 0x80) {
                    place.add(static_cast<unsigned char>(c));
                    if (c >= 'a' && c <= 'z')
                        place.add(static_cast<unsigned char>(c - ('a' - 'A')));
                }
            }
            break;
        case Item::Kind::AnyRun:
            places.insert(places.end(), std::size_t(item.characters), ByteSet::all());
            break;
        case Item::Kind::Digit: {
            ByteSet& place = places.emplace_back();
            for (unsigned char b = '0'; b <= '9'; ++b)
                place.add(b);
            break;
        }
        case Item::Kind::Set: {
            ByteSet& place = places.emplace_back();
            for (unsigned char b = 0; b < 0x80; ++b) {
                if (sets[std::size_t(item.set)].contains(fold(b)))
                    place.add(b);
            }
            break;
        }
        }
    }
    return places;
}

void LikePattern::Compiled::compileFilter() {
    // The places either side of the anchor that are tested before the text is folded.
    constexpr std::ptrdiff_t kReach = 16;
    long best = -1;
    for (const Segment& seg : segments) {
        filter.minimum += std::size_t(seg.characters);
        const std::vector<ByteSet> places = placesOf(seg);
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (places[i].takesAll())
                continue;
            long weight = 0;
            for (unsigned char b = 0; b < 0x80; ++b)
                weight += places[i].has(b) ? proseFrequency(b) : 0;
            if (best >= 0 && weight >= best)
                continue;
            best = weight;
            filter.anchored = true;
            filter.anchor = places[i];
            filter.before = i;
            filter.after = places.size() - i - 1;
            filter.around.clear();
            const auto at = std::ptrdiff_t(i);
            for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(0, at - kReach);
                 k < std::min(std::ptrdiff_t(places.size()), at + kReach + 1); ++k) {
                if (k != at && !places[std::size_t(k)].takesAll())
                    filter.around.emplace_back(k - at, places[std::size_t(k)]);
            }
            filter.byteCount = 0;
            for (unsigned char b = 0; b < 0x80 && filter.byteCount <= 2; ++b) {
                if (places[i].has(b) && filter.byteCount++ < 2)
                    filter.bytes[filter.byteCount - 1] = char(b);
            }
            if (filter.byteCount > 2)
                filter.byteCount = 0;
            const auto tested = std::size_t(
                std::count_if(places.begin(), places.end(), [](const ByteSet& place) { return !place.takesAll(); }));
            filter.decides = segments.size() == 1 && leadingStar && trailingStar && filter.around.size() + 1 == tested;
        }
    }
}

// False when the pattern cannot match the ASCII text; true when it may.
bool LikePattern::Compiled::mayMatchAscii(std::string_view text) const {
    const std::size_t n = text.size();
    if (n < filter.minimum)
        return false;
    if (!filter.anchored)
        return true;
    const auto fits = [&](std::size_t at) {
        if (at < filter.before || n - at - 1 < filter.after)
            return false;
        for (const auto& [offset, place] : filter.around) {
            if (!place.has(static_cast<unsigned char>(text[std::size_t(std::ptrdiff_t(at) + offset)])))
                return false;
        }
        return true;
    };
    if (filter.byteCount == 0) {
        for (std::size_t at = filter.before; at + filter.after < n; ++at) {
            if (filter.anchor.has(static_cast<unsigned char>(text[at])) && fits(at))
                return true;
        }
        return false;
    }
    for (int k = 0; k < filter.byteCount; ++k) {
        const char* const begin = text.data();
        for (auto* p = static_cast<const char*>(std::memchr(begin, filter.bytes[k], n)); p;
             p = static_cast<const char*>(std::memchr(p + 1, filter.bytes[k], n - std::size_t(p + 1 - begin)))) {
            if (fits(std::size_t(p - begin)))
                return true;
        }
    }
    return false;
}

// Where the items [first, last) of seg, matched from pos, end; npos when they do not match there.
std::size_t LikePattern::Compiled::matchItems(const Segment& seg, std::string_view text, std::size_t pos,
                                              std::size_t first, std::size_t last) const {
    const std::size_t n = text.size();
    for (std::size_t i = first; i < last; ++i) {
        const Item& item = seg.items[i];
        switch (item.kind) {
        case Item::Kind::Literal:
            if (n - pos < item.bytes.size() ||
                std::memcmp(text.data() + pos, item.bytes.data(), item.bytes.size()) != 0)
                return npos;
            pos += item.bytes.size();
            break;
        case Item::Kind::AnyRun:
            pos = skipCharacters(text, pos, item.characters);
            if (pos == npos)
                return npos;
            break;
        case Item::Kind::Digit:
            if (pos >= n || text[pos] < '0' || text[pos] > '9')
                return npos;
            ++pos;
            break;
        case Item::Kind::Set:
            if (pos >= n || !sets[std::size_t(item.set)].contains(decodeUtf8(text, pos)))
                return npos;
            break;
        }
    }
    return pos;
}

// The leftmost match of seg at or after pos; pos is moved past it. Taking the
// leftmost match of each run between stars is always right (a match that starts
// earlier also ends earlier, leaving the most text for the rest), which is why
// no star ever needs to be retried.
bool LikePattern::Compiled::search(const Segment& seg, std::string_view text, std::size_t& pos) const {
    const auto [begin, end] = find(seg, text, pos);
    if (begin == npos)
        return false;
    pos = end;
    return true;
}

// Where the match of seg that has its anchor at hit ends, or npos. start lies
// charactersBeforeAnchor characters before hit, tail the rest of the segment's
// characters after it.
std::size_t LikePattern::Compiled::matchAroundAnchor(const Segment& seg, std::string_view text, std::size_t start,
                                                     std::size_t hit, std::size_t tail) const {
    const auto anchor = std::size_t(seg.anchor);
    const Item& item = seg.items[anchor];
    // A literal anchor is where the search for its bytes found it; a list or digit is tested here.
    const std::size_t afterAnchor =
        item.kind == Item::Kind::Literal ? hit + item.bytes.size() : matchItems(seg, text, hit, anchor, anchor + 1);
    if (afterAnchor == npos)
        return npos;
    if (seg.checkBefore && matchItems(seg, text, start, 0, anchor) != hit)
        return npos;
    return seg.checkAfter ? matchItems(seg, text, afterAnchor, anchor + 1, seg.items.size()) : tail;
}

// The leftmost match of seg at or after from, as [begin, end). Only the places
// where the anchor stands are tried, and a match starts a fixed number of
// characters before its anchor, so the first place that matches is the leftmost
// match. Three positions walk the text once, each only forward: start, the anchor
// (hit) charactersBeforeAnchor characters later, and tail, far enough past the
// anchor for the rest of the segment; where the text ends before tail gets there,
// no later place can fit either.
std::pair<std::size_t, std::size_t> LikePattern::Compiled::find(const Segment& seg, std::string_view text,
                                                                std::size_t from) const {
    const std::pair<std::size_t, std::size_t> none{npos, npos};
    if (seg.anchor < 0) {
        const std::size_t end = skipCharacters(text, from, seg.characters);
        return end == npos ? none : std::pair{from, end};
    }
    const Item& anchor = seg.items[std::size_t(seg.anchor)];
    const int reach = anchor.characters + seg.charactersAfterAnchor;
    std::size_t start = from;
    std::size_t hit = skipCharacters(text, from, seg.charactersBeforeAnchor);
    if (hit == npos)
        return none;
    std::size_t tail = hit;
    int ahead = 0; // characters from hit to tail; below 0 once hit has passed tail
    const auto stepOn = [&] {
        hit = nextCharacter(text, hit);
        start = nextCharacter(text, start);
        --ahead;
    };
    while (true) {
        if (anchor.kind == Item::Kind::Literal) {
            const std::size_t next = findBytes(text, anchor.bytes, hit);
            if (next == npos)
                return none;
            while (hit < next)
                stepOn();
            if (hit != next)
                continue; // the bytes found lie inside a character
        }
        if (ahead < 0) {
            tail = hit;
            ahead = 0;
        }
        for (; ahead < reach; ++ahead) {
            if (tail >= text.size())
                return none;
            tail = nextCharacter(text, tail);
        }
        const std::size_t end = matchAroundAnchor(seg, text, start, hit, tail);
        if (end != npos)
            return {start, end};
        stepOn();
    }
}

// Whether seg matches the last characters of text, starting no earlier than from.
bool LikePattern::Compiled::matchSegmentAtEnd(const Segment& seg, std::string_view text, std::size_t from) const {
    std::size_t at = text.size();
    for (int k = 0; k < seg.characters; ++k) {
        if (at <= from)
            return false;
        --at;
        while (at > from && isContinuation(text[at]))
            --at;
    }
    return matchAt(seg, text, at) == text.size();
}

bool LikePattern::Compiled::matches(std::string_view text) const {
    if (!hasStar) {
        if (segments.empty())
            return text.empty();
        return matchAt(segments[0], text, 0) == text.size();
    }
    std::size_t first = 0;
    std::size_t last = segments.size();
    std::size_t pos = 0;
    if (!leadingStar) {
        pos = matchAt(segments[0], text, 0);
        if (pos == npos)
            return false;
        first = 1;
    }
    if (!trailingStar && last > first)
        --last;
    for (std::size_t i = first; i < last; ++i) {
        if (!search(segments[i], text, pos))
            return false;
    }
    if (!trailingStar && last < segments.size())
        return matchSegmentAtEnd(segments[last], text, pos);
    return true;
}

LikePattern::LikePattern(QStringView pattern) : m_compiled(std::make_unique<Compiled>()) {
    m_compiled->compile(pattern);
}

LikePattern::~LikePattern() = default;
LikePattern::LikePattern(const LikePattern& other) : m_compiled(std::make_unique<Compiled>(*other.m_compiled)) {}
LikePattern& LikePattern::operator=(const LikePattern& other) {
    if (this != &other)
        m_compiled = std::make_unique<Compiled>(*other.m_compiled);
    return *this;
}
LikePattern::LikePattern(LikePattern&&) noexcept = default;
LikePattern& LikePattern::operator=(LikePattern&&) noexcept = default;

bool LikePattern::matches(QStringView text) const {
    return m_compiled->matches(foldedForLike(text));
}
bool LikePattern::matchesFolded(std::string_view folded) const {
    return m_compiled->matches(folded);
}
bool LikePattern::matchesStored(std::string_view utf8, std::string& folded) const {
    folded.clear();
    if (!isAscii(utf8)) {
        foldForLike(utf8, folded);
        return m_compiled->matches(folded);
    }
    if (!m_compiled->mayMatchAscii(utf8))
        return false;
    if (m_compiled->filter.decides)
        return true;
    folded.resize(utf8.size());
    lowerAscii(utf8, folded.data());
    return m_compiled->matches(folded);
}

std::vector<std::pair<qsizetype, qsizetype>> LikePattern::occurrences(QStringView text) const {
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    const auto& segments = m_compiled->segments;
    if (segments.empty())
        return spans;
    const std::string folded = foldedForLike(text);
    // Folding turns each character into one character, so the offsets of the folded
    // text's characters map one to one onto the text's.
    std::vector<qsizetype> textOffset(folded.size() + 1, 0);
    std::size_t at = 0;
    for (qsizetype i = 0; i < text.size();) {
        textOffset[at] = i;
        const char32_t c = fold(decodeUtf16(text, i));
        at += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    textOffset[folded.size()] = text.size();

    std::size_t from = 0;
    while (true) {
        // The leftmost place of the first run starts the leftmost match; each run
        // after it is taken where it first comes, which ends that match soonest.
        const auto [begin, firstEnd] = m_compiled->find(segments[0], folded, from);
        if (begin == npos)
            break;
        std::size_t end = firstEnd;
        for (std::size_t i = 1; i < segments.size(); ++i) {
            if (!m_compiled->search(segments[i], folded, end))
                return spans; // nor after any later start
        }
        spans.emplace_back(textOffset[begin], textOffset[end]);
        from = end;
    }
    return spans;
}

std::vector<std::string_view> LikePattern::literalRuns() const {
    std::vector<std::string_view> runs;
    for (const Segment& seg : m_compiled->segments) {
        for (const Item& item : seg.items) {
            if (item.kind == Item::Kind::Literal)
                runs.emplace_back(item.bytes);
        }
    }
    return runs;
}

bool LikePattern::needsDigit() const {
    for (const Segment& seg : m_compiled->segments) {
        for (const Item& item : seg.items) {
            if (item.kind == Item::Kind::Digit)
                return true;
        }
    }
    return false;
}

QString likeLiteral(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[') {
            out += u'[';
            out += c;
            out += u']';
        } else {
            out += c;
        }
    }
    return out;
}

void foldForLike(QStringView text, std::string& out) {
    // Room for the worst case (four bytes a UTF-16 unit), written through a
    // pointer: this runs over every text of the book when the finds get ready.
    const std::size_t start = out.size();
    out.resize(start + std::size_t(text.size()) * 4);
    char* p = out.data() + start;
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t u = units[i];
        if (u < 0x80) {
            *p++ = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
            ++i;
            continue;
        }
        const char32_t c = fold(decodeUtf16(text, i));
        if (c < 0x80) { // the Kelvin sign folds to "k"
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(std::size_t(p - out.data()));
}

void foldForLike(std::string_view utf8, QStringView text, std::string& out) {
    if (!isAscii(utf8)) {
        foldForLike(text, out);
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + utf8.size());
    lowerAscii(utf8, out.data() + start);
}

void foldForLike(std::string_view utf8, std::string& out) {
    if (!isAscii(utf8)) {
        foldForLike(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), out);
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + utf8.size());
    lowerAscii(utf8, out.data() + start);
}

std::string foldedForLike(QStringView text) {
    std::string out;
    foldForLike(text, out);
    return out;
}

} // namespace velmo::data
