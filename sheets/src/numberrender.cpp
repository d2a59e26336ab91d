// A number under the digit placeholders of a section: fixed, scientific or a fraction, with the
// section's literals where the code writes them.
#include "formatcode.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace numberformat::code {

namespace {

const QChar kGroupSeparator(0x00A0); // a French spreadsheet's thousands separator
const QChar kDecimalSeparator(u',');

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

// The digits a number shows: its integer part (empty for 0, which a # does not show) and
// exactly as many decimals as asked.
struct Digits {
    QString integer;
    QString decimals;
};

Digits digitsOf(double value, int decimals) {
    const QString fixed = roundedFixed(value, decimals);
    const qsizetype dot = fixed.indexOf(u'.');
    Digits d{dot < 0 ? fixed : fixed.left(dot), dot < 0 ? QString() : fixed.mid(dot + 1)};
    if (d.integer == QLatin1String("0"))
        d.integer.clear();
    return d;
}

int countDigits(const std::vector<Token>& t, size_t begin, size_t end) {
    return int(std::count_if(t.begin() + qsizetype(begin), t.begin() + qsizetype(end),
                             [](const Token& k) { return k.kind == Kind::Digit; }));
}

size_t find(const std::vector<Token>& t, Kind kind, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k)
        if (t[k].kind == kind)
            return k;
    return end;
}

// Digits right-aligned on the placeholders of t[begin, end) (an integer part or a numerator):
// the leftmost takes the digits left over; a 0 with no digit shows 0, a ? a space, a # nothing.
// Literals between them stay where they are. Appends to `out`.
void fillRight(const QString& digits, const std::vector<Token>& t, size_t begin, size_t end,
               QString& out) {
    const int placeholders = countDigits(t, begin, end);
    const bool group = find(t, Kind::Group, begin, end) != end;
    std::vector<QString> pieces(end - begin);
    qsizetype next = digits.size();
    int seen = 0, emitted = 0;
    auto put = [&](QString& piece, QChar c) {
        if (group && emitted > 0 && emitted % 3 == 0)
            piece.prepend(kGroupSeparator);
        piece.prepend(c);
        ++emitted;
    };
    for (size_t k = end; k-- > begin;) {
        const Token& tok = t[k];
        QString& piece = pieces[k - begin];
        if (tok.kind == Kind::Literal) {
            piece = tok.text;
        } else if (tok.kind == Kind::Digit) {
            ++seen;
            if (next > 0) {
                put(piece, digits[--next]);
                while (seen == placeholders && next > 0)
                    put(piece, digits[--next]);
            } else if (tok.text == u'0') {
                put(piece, u'0');
            } else if (tok.text == u'?') {
                piece = QStringLiteral(" ");
            }
        }
    }
    // No placeholder before the point (.00): the integer digits still show.
    if (placeholders == 0)
        out += digits;
    for (const QString& piece : pieces)
        out += piece;
}

// Decimals left-aligned on the placeholders of t[begin, end): trailing zeros on # and ?
// placeholders are dropped (a ? shows a space instead).
void fillLeft(const QString& digits, const std::vector<Token>& t, size_t begin, size_t end,
              QString& out) {
    // The last placeholder whose digit shows.
    qsizetype last = -1;
    {
        qsizetype i = 0;
        for (size_t k = begin; k < end; ++k) {
            if (t[k].kind != Kind::Digit)
                continue;
            if (t[k].text == u'0' || (i < digits.size() && digits[i] != u'0'))
                last = i;
            ++i;
        }
    }
    qsizetype i = 0;
    for (size_t k = begin; k < end; ++k) {
        const Token& tok = t[k];
        if (tok.kind == Kind::Literal) {
            out += tok.text;
        } else if (tok.kind == Kind::Digit) {
            if (i <= last)
                out += i < digits.size() ? digits[i] : u'0';
            else if (tok.text == u'?')
                out += u' ';
            ++i;
        }
    }
}

// t[begin, end) holding an integer part, maybe a point and decimals.
void fillFixed(const Digits& d, const std::vector<Token>& t, size_t begin, size_t end,
               QString& out) {
    const size_t point = find(t, Kind::Point, begin, end);
    fillRight(d.integer, t, begin, point, out);
    if (point < end) {
        out += kDecimalSeparator;
        fillLeft(d.decimals, t, point + 1, end, out);
    }
}

int floorDiv(int a, int b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// The mantissa and its power of ten: as many integer digits as placeholders, or with a # among
// them (##0.0E+0) a power that is a multiple of their count.
void fillScientific(double value, const std::vector<Token>& t, size_t e, QString& out) {
    const size_t point = find(t, Kind::Point, 0, e);
    const int integerPlaces = countDigits(t, 0, point);
    const int decimals = point < e ? countDigits(t, point + 1, e) : 0;
    bool hash = false;
    for (size_t k = 0; k < point; ++k)
        hash = hash || (t[k].kind == Kind::Digit && t[k].text == u'#');
    const bool engineering = hash && integerPlaces > 1;
    int magnitude = value == 0 ? 0 : int(std::floor(std::log10(value)));
    int power = 0;
    Digits d;
    for (int attempt = 0; attempt < 2; ++attempt) {
        power = value == 0    ? 0
                : engineering ? floorDiv(magnitude, integerPlaces) * integerPlaces
                              : magnitude - integerPlaces + 1;
        // In two steps below 1e-300, whose reciprocal power of ten is beyond a double.
        const double mantissa = power >= 0     ? value / std::pow(10.0, power)
                                : power > -300 ? value * std::pow(10.0, -power)
                                               : value * 1e300 * std::pow(10.0, -power - 300);
        d = digitsOf(mantissa, decimals);
        // 9.999 shown 10,00: one power more.
        if (value == 0 || d.integer.size() <= magnitude - power + 1)
            break;
        ++magnitude;
    }
    fillFixed(d, t, 0, e, out);
    const bool always = t[e].text.endsWith(u'+');
    out += QStringLiteral("E");
    out += power < 0 ? QStringLiteral("-") : always ? QStringLiteral("+") : QString();
    int zeros = 0;
    for (size_t k = e + 1; k < t.size(); ++k)
        zeros += t[k].kind == Kind::Digit && t[k].text == u'0';
    const size_t firstDigit = find(t, Kind::Digit, e + 1, t.size());
    for (size_t k = e + 1; k < firstDigit; ++k)
        if (t[k].kind == Kind::Literal)
            out += t[k].text;
    out += QString::number(std::abs(power)).rightJustified(std::max(zeros, 1), u'0');
    for (size_t k = firstDigit; k < t.size(); ++k)
        if (t[k].kind == Kind::Literal)
            out += t[k].text;
}

// The fraction shown for x (0 ≤ x) with a denominator of at most `most`: the last convergent of
// its continued fraction within the bound, stopping at the first one that holds x to 14
// significant digits. As Excel shows them: no semiconvergent (0.01 under ##/## is 0, not 1/99),
// and a convergent short of the bound when it is that close (480894/3901729 for
// 0.123251512342345 under ?????????). The continued fraction is worked out in floating point,
// with its rounding: 0.3 under ?/? is 2/7.
std::pair<qint64, qint64> nearestFraction(double x, qint64 most) {
    qint64 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double rest = x;
    for (int i = 0; i < 64; ++i) {
        const double a = std::floor(rest);
        if (q1 > 0 && a > double(most - q0) / double(q1))
            break; // the next denominator would pass the bound
        const qint64 p2 = p0 + qint64(a) * p1, q2 = q0 + qint64(a) * q1;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        if (std::abs(x - double(p1) / double(q1)) <= 5e-14 * x)
            break;
        const double fraction = rest - a;
        if (fraction <= 0)
            break;
        rest = 1 / fraction;
    }
    return {p1, q1};
}

// # ?/?, # ??/??, ?/4, # ?/100: the whole part (when the code has one) and the fraction of the
// rest, its numerator right-aligned and its denominator left-aligned on their placeholders. A
// whole number shows its fraction as blanks of the same width (as Excel aligns a column).
void fillFraction(double value, const std::vector<Token>& t, QString& out) {
    const size_t slash = find(t, Kind::Slash, 0, t.size());
    size_t numerator = slash;
    while (numerator > 0 && t[numerator - 1].kind == Kind::Digit)
        --numerator;
    size_t wholeEnd = numerator;
    while (wholeEnd > 0 && t[wholeEnd - 1].kind != Kind::Digit)
        --wholeEnd;
    const bool mixed = wholeEnd > 0;
    const bool fixed = t[slash + 1].kind == Kind::Denominator;
    size_t denominatorEnd = slash + 2;
    while (!fixed && denominatorEnd < t.size() && t[denominatorEnd].kind == Kind::Digit)
        ++denominatorEnd;
    const int places = fixed ? 0 : countDigits(t, slash + 1, denominatorEnd);
    // A fixed denominator as written (up to 18 digits), or the largest with that many digits.
    const qint64 bound = fixed ? std::max<qint64>(1, t[slash + 1].text.toLongLong())
                               : qint64(std::pow(10.0, std::min(places, 9))) - 1;
    double whole = mixed ? std::floor(value) : 0;
    const double rest = value - whole;
    qint64 n = 0, d = 1;
    QString numeratorDigits;
    if (!mixed && value >= 9e18 / double(bound + 1)) {
        // A numerator beyond what an integer holds: worked out in floating point, over 1 or
        // the fixed denominator.
        numeratorDigits = QString::number(fixed ? value * double(bound) : value, 'f', 0);
    } else if (fixed) {
        d = bound;
        n = std::llround(rest * double(d));
    } else {
        std::tie(n, d) = nearestFraction(rest, bound);
    }
    if (mixed && n == d) {
        whole += 1;
        n = 0;
    }
    QString wholeDigits = whole == 0 ? QString() : QString::number(whole, 'f', 0);
    if (mixed && whole == 0 && n == 0)
        wholeDigits = QStringLiteral("0");
    fillRight(mixed ? wholeDigits : QString(), t, 0, wholeEnd, out);
    if (mixed && n == 0) {
        // As wide as the code writes the fraction: a character a placeholder.
        qsizetype width = 0;
        for (size_t k = wholeEnd; k < denominatorEnd; ++k)
            width += t[k].kind == Kind::Digit ? 1 : t[k].text.size();
        out += QString(width, u' ');
    } else {
        fillRight(numeratorDigits.isEmpty() ? QString::number(n) : numeratorDigits, t, wholeEnd,
                  slash, out);
        out += u'/';
        const QString digits = fixed ? t[slash + 1].text : QString::number(d);
        out += digits;
        for (size_t k = slash + 1 + size_t(digits.size()); !fixed && k < denominatorEnd; ++k)
            out += t[k].text == u'#' ? QString() : QStringLiteral(" ");
    }
    for (size_t k = denominatorEnd; k < t.size(); ++k)
        if (t[k].kind == Kind::Literal)
            out += t[k].text;
}

} // namespace

QString renderNumber(double value, const Section& section) {
    const auto& t = section.tokens;
    QString out;
    if (section.isFraction) {
        fillFraction(value, t, out);
        return out;
    }
    const size_t e = find(t, Kind::Exponent, 0, t.size());
    if (e < t.size()) {
        fillScientific(value, t, e, out);
        return out;
    }
    const size_t point = find(t, Kind::Point, 0, t.size());
    fillFixed(digitsOf(value, point < t.size() ? countDigits(t, point + 1, t.size()) : 0), t, 0,
              t.size(), out);
    return out;
}

} // namespace numberformat::code
