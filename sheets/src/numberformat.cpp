#include "sheets/numberformat.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace numberformat {

namespace {

const QChar kGroupSeparator(0x00A0); // a French spreadsheet's thousands separator

// One section of a format code cut into what it shows: literal text, and the placeholders of
// a number or of a date.
struct Section {
    QString prefix;      // literals before the first number placeholder
    QString suffix;      // literals after it
    QString pattern;     // the number placeholders: 0 # ? . , E+ E-
    QList<QString> date; // date tokens and literals, in order, when it is a date
    bool isDate = false;
    bool isGeneral = false;
    bool isText = false;
};

bool isDateLetter(QChar c) {
    const QChar l = c.toLower();
    return l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's';
}

// Cuts a code at its semicolons, leaving those in quotes and brackets.
QStringList sections(const QString& code) {
    QStringList out;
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
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

void addLiteral(Section& s, const QString& text) {
    s.date << QStringLiteral("\"") + text;
    if (s.pattern.isEmpty())
        s.prefix += text;
    else
        s.suffix += text;
}

// Reads a bracket: a currency or literal ([$€-40C] shows €), elapsed hours or minutes ([h]),
// colours, conditions and locales shown as nothing.
void readBracket(Section& s, const QString& inside) {
    if (inside.startsWith(u'$')) {
        const qsizetype dash = inside.indexOf(u'-');
        addLiteral(s, inside.mid(1, dash < 0 ? -1 : dash - 1));
        return;
    }
    const QString lower = inside.toLower();
    if (!lower.isEmpty() && (lower[0] == u'h' || lower[0] == u'm' || lower[0] == u's') &&
        lower.count(lower[0]) == lower.size()) {
        s.isDate = true;
        s.date << QStringLiteral("[") + lower;
    }
}

Section parseSection(const QString& code) {
    Section s;
    if (code.trimmed().compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0 ||
        code.trimmed().compare(QStringLiteral("Standard"), Qt::CaseInsensitive) == 0) {
        s.isGeneral = true;
        return s;
    }
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            addLiteral(s, code.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' && i + 1 < code.size()) {
            addLiteral(s, code.mid(++i, 1));
        } else if (c == u'_' && i + 1 < code.size()) {
            addLiteral(s, QStringLiteral(" "));
            ++i;
        } else if (c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            readBracket(s, code.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? code.size() : end;
        } else if (code.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0) {
            s.isDate = true;
            s.date << QStringLiteral("AM/PM");
            i += 4;
        } else if (isDateLetter(c)) {
            s.isDate = true;
            qsizetype n = 1;
            while (i + n < code.size() && code[i + n].toLower() == c.toLower())
                ++n;
            s.date << code.mid(i, n).toLower();
            i += n - 1;
        } else if (c == u'0' || c == u'#' || c == u'?' || c == u'.' ||
                   (c == u',' && !s.pattern.isEmpty())) {
            s.pattern += c;
        } else if ((c == u'E' || c == u'e') && i + 1 < code.size() &&
                   (code[i + 1] == u'+' || code[i + 1] == u'-') && !s.pattern.isEmpty()) {
            s.pattern += QStringLiteral("E");
            s.pattern += code[++i];
        } else if (c == u'@') {
            s.isText = true;
        } else {
            addLiteral(s, QString(c));
        }
    }
    return s;
}

// `value` (not negative) with `decimals` decimals, rounded half up from its shortest decimal
// form, as spreadsheets round what they show (5.55 is 5,6 at one decimal, though the binary
// number is a little below it).
QString roundedFixed(double value, int decimals) {
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    qsizetype dot = text.indexOf(u'.');
    if (dot < 0) {
        text += u'.';
        dot = text.size() - 1;
    }
    const qsizetype have = text.size() - dot - 1;
    if (have <= decimals)
        return (text + QString(decimals - have, u'0'))
            .left(decimals == 0 ? dot : text.size() + decimals - have);
    const bool up = text[dot + 1 + decimals] >= u'5';
    text.truncate(dot + 1 + decimals);
    if (decimals == 0)
        text.chop(1);
    // Carries from the last digit kept, over the point.
    for (qsizetype i = text.size() - 1; up && i >= -1; --i) {
        if (i < 0) {
            text.prepend(u'1');
            break;
        }
        if (text[i] == u'.')
            continue;
        if (text[i] == u'9') {
            text[i] = u'0';
            continue;
        }
        text[i] = QChar(text[i].unicode() + 1);
        break;
    }
    return text;
}

QString groupThousands(const QString& digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += kGroupSeparator;
        out += digits[i];
    }
    return out;
}

// A number under the placeholders of `pattern` (no sign: the caller adds it).
QString formatNumber(double value, QString pattern) {
    // Commas after the last digit placeholder divide by a thousand each.
    while (pattern.endsWith(u',')) {
        value /= 1000;
        pattern.chop(1);
    }
    const qsizetype e = pattern.indexOf(u'E');
    QString exponent;
    if (e >= 0) {
        const int expDigits = int(pattern.size() - e - 2);
        int power = value == 0 ? 0 : int(std::floor(std::log10(value)));
        double mantissa = value / std::pow(10.0, power);
        const QString mantissaPattern = pattern.left(e);
        const qsizetype dot = mantissaPattern.indexOf(u'.');
        const int decimals = dot < 0 ? 0 : int(mantissaPattern.size() - dot - 1);
        if (std::round(mantissa * std::pow(10.0, decimals)) >= 10 * std::pow(10.0, decimals)) {
            mantissa /= 10;
            ++power;
        }
        exponent = QStringLiteral("E") + (power < 0 ? u'-' : u'+') +
                   QString::number(std::abs(power)).rightJustified(std::max(expDigits, 1), u'0');
        pattern = mantissaPattern;
        value = mantissa;
    }
    const qsizetype dot = pattern.indexOf(u'.');
    const QString integerPattern = dot < 0 ? pattern : pattern.left(dot);
    const QString decimalPattern = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int maxDecimals =
        int(decimalPattern.count(u'0') + decimalPattern.count(u'#') + decimalPattern.count(u'?'));
    const int minDecimals = int(decimalPattern.count(u'0'));
    QString fixed = roundedFixed(value, maxDecimals);
    QString integer = fixed.section(u'.', 0, 0);
    QString decimals = fixed.section(u'.', 1);
    while (decimals.size() > minDecimals && decimals.endsWith(u'0'))
        decimals.chop(1);
    const int minInteger = int(integerPattern.count(u'0'));
    if (integer == QStringLiteral("0") && minInteger == 0)
        integer.clear();
    integer = integer.rightJustified(minInteger, u'0');
    if (integerPattern.contains(u','))
        integer = groupThousands(integer);
    QString out = integer;
    if (dot >= 0)
        out += u',' + decimals;
    return out + exponent;
}

QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

// A date under the tokens of a section. Kept whole (about 70 lines): one branch per kind of
// token, each a line or two, read best side by side.
QString formatDate(double value, const QList<QString>& tokens, bool date1904) {
    static const char* const months[] = {"janvier",   "février", "mars",     "avril",
                                         "mai",       "juin",    "juillet",  "août",
                                         "septembre", "octobre", "novembre", "décembre"};
    static const char* const shortMonths[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                              "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    static const char* const days[] = {"lundi",    "mardi",  "mercredi", "jeudi",
                                       "vendredi", "samedi", "dimanche"};
    const double whole = std::floor(value);
    qint64 seconds = qint64(std::llround((value - whole) * 86400.0));
    qint64 day = qint64(whole) + seconds / 86400;
    seconds %= 86400;
    // Serial 60 is the 29 February 1900 that never was, kept by the 1900 system.
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(day);
    else if (day == 60)
        date = QDate(1900, 2, 28);
    else
        date = QDate(1899, 12, day < 60 ? 31 : 30).addDays(day);
    const bool twelve = tokens.contains(QStringLiteral("AM/PM"));
    const int hour = int(seconds / 3600);
    QString out;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        if (t.startsWith(u'"')) {
            out += t.mid(1);
        } else if (t.startsWith(u'[')) {
            const qint64 total = qint64(std::llround(value * 86400.0));
            const qint64 n = t[1] == u'h' ? total / 3600 : t[1] == u'm' ? total / 60 : total;
            out += QString::number(n).rightJustified(t.size() - 1, u'0');
        } else if (t == QStringLiteral("AM/PM")) {
            out += hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        } else if (t[0] == u'y') {
            out += t.size() <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
        } else if (t[0] == u'd') {
            if (t.size() <= 2)
                out += t.size() == 1 ? QString::number(date.day()) : twoDigits(date.day());
            else
                out += QString::fromUtf8(days[date.dayOfWeek() - 1]).left(t.size() == 3 ? 3 : -1) +
                       (t.size() == 3 ? QStringLiteral(".") : QString());
        } else if (t[0] == u'h') {
            const int h = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += t.size() == 1 ? QString::number(h) : twoDigits(h);
        } else if (t[0] == u's') {
            out += t.size() == 1 ? QString::number(seconds % 60) : twoDigits(int(seconds % 60));
        } else if (t[0] == u'm') {
            // Minutes after an hour or before seconds; a month otherwise.
            bool minutes = false;
            for (qsizetype j = i - 1; j >= 0; --j)
                if (!tokens[j].startsWith(u'"')) {
                    minutes = tokens[j][0] == u'h' || tokens[j].startsWith(QStringLiteral("[h"));
                    break;
                }
            for (qsizetype j = i + 1; j < tokens.size() && !minutes; ++j)
                if (!tokens[j].startsWith(u'"')) {
                    minutes = tokens[j][0] == u's';
                    break;
                }
            const int minute = int(seconds / 60 % 60);
            if (minutes)
                out += t.size() == 1 ? QString::number(minute) : twoDigits(minute);
            else if (t.size() <= 2)
                out += t.size() == 1 ? QString::number(date.month()) : twoDigits(date.month());
            else if (t.size() == 3)
                out += QString::fromUtf8(shortMonths[date.month() - 1]);
            else
                out += QString::fromUtf8(months[date.month() - 1]).left(t.size() == 5 ? 1 : -1);
        }
    }
    return out;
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

// The table of built-in format numbers, one line each.
QString builtinCode(int id) {
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 5:
    case 6:
        return QStringLiteral("#,##0\\ \"€\";\\-#,##0\\ \"€\"");
    case 7:
    case 8:
        return QStringLiteral("#,##0.00\\ \"€\";\\-#,##0.00\\ \"€\"");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 14:
        return QStringLiteral("dd/mm/yyyy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("hh:mm");
    case 21:
        return QStringLiteral("hh:mm:ss");
    case 22:
        return QStringLiteral("dd/mm/yyyy hh:mm");
    case 37:
    case 38:
        return QStringLiteral("#,##0 ;-#,##0");
    case 39:
    case 40:
        return QStringLiteral("#,##0.00;-#,##0.00");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return {};
    }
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
    std::vector<Section>& parsed = m_last->parsed;
    if (parsed.empty() || code != m_last->code) {
        parsed.clear();
        for (const QString& part : sections(code))
            parsed.push_back(parseSection(part));
        m_last->code = code;
    }
    // Positive; negative (shown without its sign); zero. One section gives the sign itself.
    size_t index = 0;
    bool signed_ = value < 0;
    if (value < 0 && parsed.size() >= 2) {
        index = 1;
        signed_ = false;
    } else if (value == 0 && parsed.size() >= 3) {
        index = 2;
    }
    const Section& s = parsed[index];
    if (s.isGeneral || (s.pattern.isEmpty() && !s.isDate && s.isText))
        return index == 1 ? general(std::abs(value)) : general(value);
    if (s.isDate) {
        if (value < 0 || value > 2958465.0)
            return general(value);
        return formatDate(value, s.date, date1904);
    }
    if (s.pattern.isEmpty())
        return s.prefix + s.suffix;
    double shown = std::abs(value);
    for (qsizetype n = s.prefix.count(u'%') + s.suffix.count(u'%'); n > 0; --n)
        shown *= 100;
    const QString number = formatNumber(shown, s.pattern);
    // A value that rounds to zero loses its sign.
    const bool zero =
        std::none_of(number.begin(), number.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return (signed_ && !zero ? QStringLiteral("-") : QString()) + s.prefix + number + s.suffix;
}

} // namespace numberformat
