#pragma once

// A number format code read into what each of its sections shows: the tokens of a section in
// their order, its condition, and how a number is rendered under it.
#include <QString>

#include <vector>

namespace numberformat::code {

enum class Kind {
    Literal,     // shown as it is
    Digit,       // 0, # or ? (text holds which)
    Point,       // the decimal point (a literal point in a date)
    Group,       // a comma between digit placeholders: thousands grouped
    Exponent,    // E+ or E- (text holds which)
    Slash,       // the fraction bar
    Denominator, // a fixed denominator after the bar (text holds its digits)
    General,     // the General format inside a section
    Text,        // @, the cell's text
    Date,        // d, m, y, h, s runs (lowercase)
    Elapsed,     // [h], [mm], [ss]: a total (lowercase, without brackets)
    AmPm,        // AM/PM or A/P (text as written: its case is shown)
};

struct Token {
    Kind kind;
    QString text;
};

// [<=9999999] and the like; `Always` when a section has none of its own.
struct Condition {
    enum Op { Always, Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual } op = Always;
    double value = 0;
    bool matches(double v) const;
    bool onlyNegative() const; // no number ≥ 0 meets it
};

struct Section {
    std::vector<Token> tokens;
    Condition condition;
    bool hasCondition = false; // written in the code
    bool isDate = false;
    bool isFraction = false;
    bool hasDigits = false;
    bool hasGeneral = false;
    bool hasText = false;
    int percent = 0;        // each % multiplies by 100
    int thousandsScale = 0; // each comma after the last digit divides by 1000
};

/// The sections of `code`, cut at the semicolons outside quotes and brackets, each read.
std::vector<Section> parse(const QString& code);

/// A number (not negative, percent and scale already applied) under a section of digit
/// placeholders: fixed, scientific or a fraction.
QString renderNumber(double value, const Section& section);

/// True when `shown` holds no digit other than 0 (a value rounded to zero loses its sign).
bool showsZero(const QString& shown);

} // namespace numberformat::code
