#include "sheets/numberformat.h"

#include "formatcode.h"

#include <QDate>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace numberformat {

namespace {

using code::Condition;
using code::Kind;
using code::Section;
using code::Token;

// The tenths, hundredths or thousandths of a second a date section shows (ss.0, ss.000).
int subsecondPlaces(const std::vector<Token>& tokens) {
    for (size_t k = 0; k + 1 < tokens.size(); ++k)
        if (tokens[k].kind == Kind::Point && tokens[k + 1].kind == Kind::Digit) {
            int n = 0;
            while (k + 1 + size_t(n) < tokens.size() &&
                   tokens[k + 1 + size_t(n)].kind == Kind::Digit)
                ++n;
            return std::min(n, 3);
        }
    return 0;
}

bool isTimeToken(const Token& t) {
    return t.kind == Kind::Date || t.kind == Kind::Elapsed || t.kind == Kind::AmPm;
}

// Minutes after an hour or before seconds; a month otherwise.
bool isMinutes(const std::vector<Token>& tokens, size_t i) {
    for (size_t j = i; j-- > 0;)
        if (isTimeToken(tokens[j])) {
            if (tokens[j].text.startsWith(u'h'))
                return true;
            break;
        }
    for (size_t j = i + 1; j < tokens.size(); ++j)
        if (isTimeToken(tokens[j]))
            return tokens[j].text.startsWith(u's');
    return false;
}

QString twoDigits(qint64 n) {
    return QString::number(n).rightJustified(2, u'0');
}

QDate dateOf(qint64 day, bool date1904) {
    // Serial 60 is the 29 February 1900 that never was, kept by the 1900 system.
    if (date1904)
        return QDate(1904, 1, 1).addDays(day);
    if (day == 60)
        return QDate(1900, 2, 28);
    return QDate(1899, 12, day < 60 ? 31 : 30).addDays(day);
}

QString dayOrMonthName(const QString& t, const QDate& date) {
    static const char* const months[] = {"janvier",   "février", "mars",     "avril",
                                         "mai",       "juin",    "juillet",  "août",
                                         "septembre", "octobre", "novembre", "décembre"};
    static const char* const shortMonths[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                              "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    static const char* const days[] = {"lundi",    "mardi",  "mercredi", "jeudi",
                                       "vendredi", "samedi", "dimanche"};
    if (t[0] == u'd')
        return t.size() == 3 ? QString::fromUtf8(days[date.dayOfWeek() - 1]).left(3) + u'.'
                             : QString::fromUtf8(days[date.dayOfWeek() - 1]);
    if (t.size() == 3)
        return QString::fromUtf8(shortMonths[date.month() - 1]);
    return QString::fromUtf8(months[date.month() - 1]).left(t.size() == 5 ? 1 : -1);
}

// A date or time under the tokens of a section, from the serial day number. Kept whole (about
// 65 lines): one branch per kind of token, each a line or two, read best side by side.
QString formatDate(double value, const std::vector<Token>& tokens, bool date1904) {
    const int places = subsecondPlaces(tokens);
    const qint64 perSecond = qint64(std::pow(10, places));
    const qint64 total = std::llround(value * 86400.0 * double(perSecond));
    const qint64 perDay = 86400 * perSecond;
    const QDate date = dateOf(total / perDay, date1904);
    const qint64 seconds = total % perDay / perSecond;
    bool twelve = false;
    for (const Token& t : tokens)
        twelve = twelve || t.kind == Kind::AmPm;
    const qint64 hour = seconds / 3600;
    QString out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& tok = tokens[i];
        const QString& t = tok.text;
        if (tok.kind == Kind::Literal || (tok.kind == Kind::Point && places == 0)) {
            out += t;
        } else if (tok.kind == Kind::Point) {
            out += u',';
            out += QString::number(total % perSecond).rightJustified(places, u'0');
            while (i + 1 < tokens.size() && tokens[i + 1].kind == Kind::Digit)
                ++i;
        } else if (tok.kind == Kind::Elapsed) {
            const qint64 unit = perSecond * (t[0] == u'h' ? 3600 : t[0] == u'm' ? 60 : 1);
            out += QString::number(total / unit).rightJustified(t.size(), u'0');
        } else if (tok.kind == Kind::AmPm) {
            const bool am = hour < 12;
            // AM/PM or A/P, in the case written.
            out += t.size() == 3 ? QString(am ? t[0] : t[2]) : am ? t.left(2) : t.mid(3, 2);
        } else if (tok.kind != Kind::Date) {
            continue; // a digit or a text mark has nothing to show in a date
        } else if (t[0] == u'y') {
            out += t.size() <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
        } else if (t[0] == u'd') {
            out += t.size() > 2    ? dayOrMonthName(t, date)
                   : t.size() == 1 ? QString::number(date.day())
                                   : twoDigits(date.day());
        } else if (t[0] == u'h') {
            const qint64 h = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += t.size() == 1 ? QString::number(h) : twoDigits(h);
        } else if (t[0] == u's') {
            out += t.size() == 1 ? QString::number(seconds % 60) : twoDigits(seconds % 60);
        } else if (isMinutes(tokens, i)) {
            out +=
                t.size() == 1 ? QString::number(seconds / 60 % 60) : twoDigits(seconds / 60 % 60);
        } else {
            out += t.size() > 2    ? dayOrMonthName(t, date)
                   : t.size() == 1 ? QString::number(date.month())
                                   : twoDigits(date.month());
        }
    }
    return out;
}

// A section without digit placeholders: its literals, General where it is written.
QString formatWords(double value, const Section& s) {
    QString out;
    for (const Token& t : s.tokens) {
        if (t.kind == Kind::General)
            out += general(value);
        else if (t.kind == Kind::Literal)
            out += t.text;
    }
    return out;
}

// The section a number is shown by, and whether its sign is dropped. Without conditions:
// one section for all; two: zero and above, below zero; three: above, below, zero. Written
// conditions replace these, the last section taking what no other does (the third of three,
// the second of two). A number shown by a section that only numbers below zero reach is
// shown without its sign: the section writes its own.
struct Choice {
    int index = -1;
    bool dropSign = false;
};

Choice choose(const std::vector<Section>& parsed, int count, double value) {
    std::array<Condition, 3> conditions{};
    std::array<bool, 3> rest{};
    for (int i = 0; i < count; ++i) {
        if (parsed[size_t(i)].hasCondition)
            conditions[size_t(i)] = parsed[size_t(i)].condition;
        else if (i == 0)
            conditions[0] = {count == 1   ? Condition::Always
                             : count == 2 ? Condition::GreaterOrEqual
                                          : Condition::Greater,
                             0};
        else if (i == 1 && count == 3)
            conditions[1] = {Condition::Less, 0};
        else
            rest[size_t(i)] = true;
    }
    for (int i = 0; i < count; ++i)
        if (!rest[size_t(i)] && conditions[size_t(i)].matches(value))
            return {i, conditions[size_t(i)].onlyNegative()};
    for (int i = 0; i < count; ++i) {
        if (!rest[size_t(i)])
            continue;
        // Whether a number ≥ 0 is left to this section: 0, the conditions' bounds and
        // beyond them are the places where one could be.
        std::vector<double> tried{0.0, 1e300};
        for (int j = 0; j < count; ++j)
            if (!rest[size_t(j)])
                for (double v : {conditions[size_t(j)].value,
                                 std::nextafter(conditions[size_t(j)].value, 1e300),
                                 std::nextafter(conditions[size_t(j)].value, -1e300)})
                    if (v >= 0)
                        tried.push_back(v);
        bool reachedByPositive = false;
        for (double v : tried) {
            bool taken = false;
            for (int j = 0; j < count; ++j)
                taken = taken || (!rest[size_t(j)] && conditions[size_t(j)].matches(v));
            reachedByPositive = reachedByPositive || !taken;
        }
        return {i, !reachedByPositive};
    }
    return {};
}

// How many sections show numbers: a last one holding @ is the text's (0.0;@), and a fourth
// always is.
int numberSections(const std::vector<Section>& parsed) {
    int count = int(std::min<size_t>(parsed.size(), 3));
    const Section& last = parsed[size_t(count) - 1];
    if (count > 1 && parsed.size() <= 3 && last.hasText && !last.hasDigits && !last.isDate)
        --count;
    return count;
}

QString formatParsed(double value, const std::vector<Section>& parsed, bool date1904) {
    const Choice choice = choose(parsed, numberSections(parsed), value);
    if (choice.index < 0)
        return general(value);
    const Section& s = parsed[size_t(choice.index)];
    const bool negative = value < 0 && !choice.dropSign;
    if (s.isDate) {
        if (value < 0 || value > 2958465.0)
            return general(value);
        return formatDate(value, s.tokens, date1904);
    }
    double shown = std::abs(value);
    if (!s.hasDigits) {
        if (s.hasText && !s.hasGeneral && s.tokens.size() == 1)
            return negative ? general(value) : general(shown); // @: the number as General
        return (negative ? QStringLiteral("-") : QString()) + formatWords(shown, s);
    }
    for (int n = 0; n < s.percent; ++n)
        shown *= 100;
    for (int n = 0; n < s.thousandsScale; ++n)
        shown /= 1000;
    if (std::isinf(shown))
        return general(value); // a percent beyond what a double holds
    const QString number = code::renderNumber(shown, s);
    // A value that rounds to zero loses its sign, unless a fraction shows it (-0 under 0 ?/?).
    const bool sign = negative && (s.isFraction || !code::showsZero(number));
    return (sign ? QStringLiteral("-") : QString()) + number;
}

} // namespace

QString general(double value) {
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("#NOMBRE!");
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::abs(value);
    QString text = magnitude >= 1e15 || magnitude < 1e-9
                       ? QString::number(value, 'E', QLocale::FloatingPointShortest)
                       : QString::number(value, 'f', QLocale::FloatingPointShortest);
    text.replace(u'.', u',');
    return text;
}

QString builtinCode(int id) {
    // The codes French Excel shows for its built-in numbers (the currency ones in euros).
    static const std::pair<int, const char*> table[] = {
        {0, "General"},
        {1, "0"},
        {2, "0.00"},
        {3, "#,##0"},
        {4, "#,##0.00"},
        {5, "#,##0\\ \"€\";\\-#,##0\\ \"€\""},
        {6, "#,##0\\ \"€\";\\-#,##0\\ \"€\""},
        {7, "#,##0.00\\ \"€\";\\-#,##0.00\\ \"€\""},
        {8, "#,##0.00\\ \"€\";\\-#,##0.00\\ \"€\""},
        {9, "0%"},
        {10, "0.00%"},
        {11, "0.00E+00"},
        {12, "# ?/?"},
        {13, "# ?\?/??"}, // ?\? writes ?? without a trigraph
        {14, "dd/mm/yyyy"},
        {15, "d-mmm-yy"},
        {16, "d-mmm"},
        {17, "mmm-yy"},
        {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"},
        {20, "hh:mm"},
        {21, "hh:mm:ss"},
        {22, "dd/mm/yyyy hh:mm"},
        {37, "#,##0 ;-#,##0"},
        {38, "#,##0 ;-#,##0"},
        {39, "#,##0.00;-#,##0.00"},
        {40, "#,##0.00;-#,##0.00"},
        {41, "_-* #,##0 _€_-;\\-* #,##0 _€_-;_-* \"-\" _€_-;_-@_-"},
        {42, "_-* #,##0 €_-;\\-* #,##0 €_-;_-* \"-\" €_-;_-@_-"},
        {43, "_-* #,##0.00 _€_-;\\-* #,##0.00 _€_-;_-* \"-\"?? _€_-;_-@_-"},
        {44, "_-* #,##0.00 €_-;\\-* #,##0.00 €_-;_-* \"-\"?? €_-;_-@_-"},
        {45, "mm:ss"},
        {46, "[h]:mm:ss"},
        {47, "mm:ss.0"},
        {48, "##0.0E+0"},
        {49, "@"},
    };
    for (const auto& [number, text] : table)
        if (number == id)
            return QString::fromUtf8(text);
    return {};
}

// The sections of the code a formatter read last.
struct Formatter::Sections {
    QString code;
    std::vector<Section> parsed;
};

Formatter::Formatter() : m_last(std::make_unique<Sections>()) {}
Formatter::~Formatter() = default;

QString format(double value, const QString& code, bool date1904) {
    return Formatter().format(value, code, date1904);
}

QString Formatter::format(double value, const QString& code, bool date1904) {
    if (code.isEmpty() || code == QLatin1String("General") || std::isnan(value) ||
        std::isinf(value))
        return general(value);
    if (m_last->parsed.empty() || code != m_last->code) {
        m_last->parsed = code::parse(code);
        m_last->code = code;
    }
    return formatParsed(value, m_last->parsed, date1904);
}

} // namespace numberformat
