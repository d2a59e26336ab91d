// Reading a number format code: sections, conditions and the tokens each section shows.
#include "formatcode.h"

#include <algorithm>

namespace numberformat::code {

namespace {

bool isDateLetter(QChar c) {
    const QChar l = c.toLower();
    return l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's';
}

bool startsWithAt(const QString& code, qsizetype at, QLatin1StringView word) {
    return QStringView(code).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Cuts a code at its semicolons, leaving those in quotes, after a backslash and in brackets.
std::vector<QString> cutSections(const QString& code) {
    std::vector<QString> out;
    QString current;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'\\' && i + 1 < code.size() && !quoted) {
            current += c;
            current += code[++i];
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            ++bracket;
        else if (!quoted && c == u']')
            bracket = std::max(0, bracket - 1);
        if (c == u';' && !quoted && bracket == 0) {
            out.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    out.push_back(current);
    return out;
}

void add(Section& s, Kind kind, const QString& text) {
    if (kind == Kind::Literal && !s.tokens.empty() && s.tokens.back().kind == Kind::Literal)
        s.tokens.back().text += text;
    else
        s.tokens.push_back({kind, text});
}

bool readCondition(Section& s, const QString& inside) {
    static const std::pair<QLatin1StringView, Condition::Op> ops[] = {
        {QLatin1StringView("<="), Condition::LessOrEqual},
        {QLatin1StringView(">="), Condition::GreaterOrEqual},
        {QLatin1StringView("<>"), Condition::NotEqual},
        {QLatin1StringView("<"), Condition::Less},
        {QLatin1StringView(">"), Condition::Greater},
        {QLatin1StringView("="), Condition::Equal}};
    for (const auto& [text, op] : ops) {
        if (!inside.startsWith(text))
            continue;
        bool ok = false;
        const double value = inside.mid(text.size()).trimmed().toDouble(&ok);
        if (ok) {
            s.condition = {op, value};
            s.hasCondition = true;
        }
        return true;
    }
    return false;
}

enum class SystemFormat { None, LongDate, Time };

// A bracket: a currency or its locale ([$€-40C] shows €, [$-40C] nothing; [$-F800] and
// [$-F400] the system's long date and time), a condition, elapsed time ([h], [mm], [ss]);
// colours ([Red], [Rouge], [Color10]) and anything else shown as nothing.
SystemFormat readBracket(Section& s, const QString& inside) {
    if (inside.startsWith(u'$')) {
        const qsizetype dash = inside.indexOf(u'-');
        const QString symbol = inside.mid(1, dash < 0 ? -1 : dash - 1);
        if (!symbol.isEmpty())
            add(s, Kind::Literal, symbol);
        const QString locale = dash < 0 ? QString() : inside.mid(dash + 1).toUpper();
        return locale == QLatin1String("F800")   ? SystemFormat::LongDate
               : locale == QLatin1String("F400") ? SystemFormat::Time
                                                 : SystemFormat::None;
    }
    if (readCondition(s, inside))
        return SystemFormat::None;
    const QString lower = inside.toLower();
    if (!lower.isEmpty() && (lower[0] == u'h' || lower[0] == u'm' || lower[0] == u's') &&
        lower.count(lower[0]) == lower.size())
        add(s, Kind::Elapsed, lower);
    return SystemFormat::None;
}

// One character or word of a section at `i`; returns the index of its last character.
// Kept whole (about 75 lines): one branch per kind of character, each a line or two.
qsizetype readToken(Section& s, const QString& code, qsizetype i, SystemFormat& system) {
    const QChar c = code[i];
    const bool afterDigit = !s.tokens.empty() && s.tokens.back().kind == Kind::Digit;
    if (c == u'"') {
        const qsizetype end = code.indexOf(u'"', i + 1);
        add(s, Kind::Literal, code.mid(i + 1, end < 0 ? -1 : end - i - 1));
        return end < 0 ? code.size() : end;
    }
    if (c == u'\\' && i + 1 < code.size()) {
        add(s, Kind::Literal, code.mid(i + 1, 1));
        return i + 1;
    }
    if (c == u'_') { // the width of the next character: a space in a text
        add(s, Kind::Literal, QStringLiteral(" "));
        return i + 1;
    }
    if (c == u'*') // a fill to the column's width: no width in a text, so nothing
        return i + 1;
    if (c == u'[') {
        const qsizetype end = code.indexOf(u']', i + 1);
        const SystemFormat found = readBracket(s, code.mid(i + 1, end < 0 ? -1 : end - i - 1));
        if (found != SystemFormat::None)
            system = found;
        return end < 0 ? code.size() : end;
    }
    if (startsWithAt(code, i, QLatin1StringView("General")) ||
        startsWithAt(code, i, QLatin1StringView("Standard"))) {
        add(s, Kind::General, {});
        return i + (code[i].toLower() == u'g' ? 6 : 7);
    }
    if (startsWithAt(code, i, QLatin1StringView("AM/PM"))) {
        add(s, Kind::AmPm, code.mid(i, 5));
        return i + 4;
    }
    if (startsWithAt(code, i, QLatin1StringView("A/P"))) {
        add(s, Kind::AmPm, code.mid(i, 3));
        return i + 2;
    }
    if (isDateLetter(c)) {
        qsizetype n = 1;
        while (i + n < code.size() && code[i + n].toLower() == c.toLower())
            ++n;
        add(s, Kind::Date, code.mid(i, n).toLower());
        return i + n - 1;
    }
    if (c == u'0' || c == u'#' || c == u'?') {
        add(s, Kind::Digit, QString(c));
    } else if (c == u'.') {
        add(s, Kind::Point, QStringLiteral("."));
    } else if (c == u',') {
        add(s, Kind::Group, QStringLiteral(","));
    } else if ((c == u'E' || c == u'e') && i + 1 < code.size() &&
               (code[i + 1] == u'+' || code[i + 1] == u'-') && afterDigit) {
        add(s, Kind::Exponent, QStringLiteral("E") + code[i + 1]);
        return i + 1;
    } else if (c == u'/') {
        add(s, Kind::Slash, QStringLiteral("/"));
        // A fixed denominator: the digits written after the bar (?/4, # ?/100).
        qsizetype n = 0;
        while (i + 1 + n < code.size() && code[i + 1 + n].isDigit() &&
               (n > 0 || code[i + 1] != u'0'))
            ++n;
        if (n > 0) {
            add(s, Kind::Denominator, code.mid(i + 1, n));
            return i + n;
        }
    } else if (c == u'%') {
        ++s.percent;
        add(s, Kind::Literal, QStringLiteral("%"));
    } else if (c == u'@') {
        add(s, Kind::Text, {});
    } else {
        add(s, Kind::Literal, QString(c));
    }
    return i;
}

bool isDigit(const Token& t) {
    return t.kind == Kind::Digit;
}

// What the commas, points and bars of a number section are, once the whole section is read.
void settleNumber(Section& s) {
    auto& t = s.tokens;
    bool point = false;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind == Kind::Point) {
            if (point)
                t[k].kind = Kind::Literal;
            point = true;
        } else if (t[k].kind == Kind::Slash) {
            const bool fraction = !s.isFraction && k > 0 && isDigit(t[k - 1]) && k + 1 < t.size() &&
                                  (isDigit(t[k + 1]) || t[k + 1].kind == Kind::Denominator);
            s.isFraction = s.isFraction || fraction;
            if (!fraction)
                t[k].kind = Kind::Literal;
        } else if (t[k].kind == Kind::Denominator && (k == 0 || t[k - 1].kind != Kind::Slash)) {
            t[k].kind = Kind::Literal;
        }
    }
    // A comma between digits of the integer part groups thousands; after the last digit it
    // divides by a thousand; before any digit it is a literal.
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != Kind::Group)
            continue;
        const bool before = std::any_of(t.begin(), t.begin() + qsizetype(k), isDigit);
        bool after = false, inDecimals = false;
        for (size_t j = k + 1; j < t.size() && !after; ++j) {
            if (t[j].kind == Kind::Point || t[j].kind == Kind::Exponent || t[j].kind == Kind::Slash)
                break;
            after = isDigit(t[j]);
        }
        for (size_t j = 0; j < k; ++j)
            inDecimals = inDecimals || t[j].kind == Kind::Point || t[j].kind == Kind::Exponent;
        if (before && !after) {
            ++s.thousandsScale;
            t.erase(t.begin() + qsizetype(k--));
        } else if (!before || inDecimals) {
            t[k].kind = Kind::Literal;
        }
    }
    s.hasDigits = std::any_of(t.begin(), t.end(), isDigit);
}

Section parseSection(const QString& code) {
    Section s;
    SystemFormat system = SystemFormat::None;
    for (qsizetype i = 0; i < code.size(); ++i)
        i = readToken(s, code, i, system);
    if (system != SystemFormat::None) {
        // The system's own long date or time, whatever the code writes after it.
        Section own =
            parseSection(system == SystemFormat::LongDate ? QStringLiteral("dddd d mmmm yyyy")
                                                          : QStringLiteral("hh:mm:ss"));
        own.condition = s.condition;
        own.hasCondition = s.hasCondition;
        return own;
    }
    for (const Token& t : s.tokens) {
        s.isDate =
            s.isDate || t.kind == Kind::Date || t.kind == Kind::Elapsed || t.kind == Kind::AmPm;
        s.hasGeneral = s.hasGeneral || t.kind == Kind::General;
        s.hasText = s.hasText || t.kind == Kind::Text;
    }
    if (s.isDate) {
        // Bars and commas are literals; a point followed by zeros shows tenths of seconds.
        for (Token& t : s.tokens)
            if (t.kind == Kind::Slash || t.kind == Kind::Group || t.kind == Kind::Denominator)
                t.kind = Kind::Literal;
        s.percent = 0;
    } else {
        settleNumber(s);
    }
    return s;
}

} // namespace

bool Condition::matches(double v) const {
    switch (op) {
    case Always:
        return true;
    case Less:
        return v < value;
    case LessOrEqual:
        return v <= value;
    case Greater:
        return v > value;
    case GreaterOrEqual:
        return v >= value;
    case Equal:
        return v == value;
    case NotEqual:
        return v != value;
    }
    return false;
}

bool Condition::onlyNegative() const {
    return (op == Less && value <= 0) || ((op == LessOrEqual || op == Equal) && value < 0);
}

std::vector<Section> parse(const QString& code) {
    std::vector<Section> out;
    for (const QString& part : cutSections(code))
        out.push_back(parseSection(part));
    return out;
}

bool showsZero(const QString& shown) {
    return std::none_of(shown.begin(), shown.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
}

} // namespace numberformat::code
