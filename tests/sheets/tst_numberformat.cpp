#include "sheets/numberformat.h"

#include <QTest>

// How a French spreadsheet's text export « as displayed » shows a number under its format.
class TestNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void renderings_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        const QString nbsp(QChar(0x00A0));
        QTest::newRow("tariff 0.00") << 12.456 << "0.00"
                                     << "12,46";
        QTest::newRow("tariff 0.00 whole") << 13.0 << "0.00"
                                           << "13,00";
        QTest::newRow("General heading") << 19.03 << "General"
                                         << "19,03";
        QTest::newRow("General binary noise kept") << 0.1 + 0.2 << "General"
                                                   << "0,30000000000000004";
        QTest::newRow("General integer") << 42.0 << "General"
                                         << "42";
        QTest::newRow("General negative") << -7.25 << "General"
                                          << "-7,25";
        QTest::newRow("General zero") << 0.0 << "General"
                                      << "0";
        QTest::newRow("General large") << 1e20 << "General"
                                       << "1E+20";
        QTest::newRow("General tiny") << 1.5e-12 << "General"
                                      << "1,5E-12";
        QTest::newRow("empty code is General") << 2.5 << ""
                                               << "2,5";
        QTest::newRow("grouped") << 1234567.891 << "#,##0.00"
                                 << "1" + nbsp + "234" + nbsp + "567,89";
        QTest::newRow("integer") << 2.5 << "0"
                                 << "3";
        QTest::newRow("one decimal negative") << -5.55 << "0.0"
                                              << "-5,6";
        QTest::newRow("optional decimals") << 3.1 << "0.##"
                                           << "3,1";
        QTest::newRow("leading zeros") << 7.0 << "000"
                                       << "007";
        QTest::newRow("percent") << 0.125 << "0%"
                                 << "13%";
        QTest::newRow("percent decimals") << 0.125 << "0.00%"
                                          << "12,50%";
        QTest::newRow("scientific") << 12345.678 << "0.00E+00"
                                    << "1,23E+04";
        QTest::newRow("negative section") << -3.0 << "0.00;(0.00)"
                                          << "(3,00)";
        QTest::newRow("zero section") << 0.0 << "0.00;-0.00;\"néant\""
                                      << "néant";
        QTest::newRow("quoted literal") << 7.5 << "0.00\" €\""
                                        << "7,50 €";
        QTest::newRow("currency bracket") << 7.5 << "#,##0.00 [$€-40C]"
                                          << "7,50 €";
        QTest::newRow("colour ignored") << -2.0 << "[Red]0.00"
                                        << "-2,00";
        QTest::newRow("rounds to zero unsigned") << -0.001 << "0.00"
                                                 << "0,00";
        QTest::newRow("date") << 45689.0 << "dd/mm/yyyy"
                              << "01/02/2025";
        QTest::newRow("date built-in 14")
            << 45689.0 << numberformat::builtinCode(14) << "01/02/2025";
        QTest::newRow("date and time") << 45689.75 << "dd/mm/yyyy hh:mm"
                                       << "01/02/2025 18:00";
        QTest::newRow("month name") << 45689.0 << "d mmmm yyyy"
                                    << "1 février 2025";
        QTest::newRow("short month") << 45689.0 << "dd-mmm-yy"
                                     << "01-févr.-25";
        QTest::newRow("time minutes not months") << 0.5 + 5.0 / 1440 << "h:mm"
                                                 << "12:05";
        QTest::newRow("elapsed hours") << 1.5 << "[h]:mm:ss"
                                       << "36:00:00";
        QTest::newRow("1900 leap day kept") << 60.0 << "dd/mm/yyyy"
                                            << "28/02/1900";
        QTest::newRow("before the leap day") << 59.0 << "dd/mm/yyyy"
                                             << "28/02/1900";
        QTest::newRow("after the leap day") << 61.0 << "dd/mm/yyyy"
                                            << "01/03/1900";
        QTest::newRow("text format shows General") << 12.5 << "@"
                                                   << "12,5";

        // Sections chosen by conditions; colours, locales, fills dropped; literals in place.
        QTest::newRow("condition met") << 150.0 << "[>100]0.00;[Red]-0.00"
                                       << "150,00";
        QTest::newRow("condition not met: the last section takes the rest")
            << 50.0 << "[>100]0.00;[Red]\"≤ \"0.00"
            << "≤ 50,00";
        QTest::newRow("literals between digits")
            << 5551234.0 << "[<=9999999]###-####;(###) ###-####"
            << "555-1234";
        QTest::newRow("second section as the rest")
            << 5555551234.0 << "[<=9999999]###-####;(###) ###-####"
            << "(555) 555-1234";
        QTest::newRow("section only below zero reach drops the sign") << -5.0 << "[<0]\"moins \"0;0"
                                                                      << "moins 5";
        QTest::newRow("rest reached by positives keeps the sign") << -2.0 << "[>=1]0;0"
                                                                  << "-2";
        QTest::newRow("rest reached by negatives only drops the sign") << -2.0 << "[>=-1]0;0"
                                                                       << "2";
        QTest::newRow("third section the rest of two conditions")
            << 0.5 << "[>=1]0.0;[<=-1]-0.0;\"~0\""
            << "~0";
        QTest::newRow("lone condition not met shows General") << 50.5 << "[>100]0.00"
                                                              << "50,5";
        QTest::newRow("empty zero section") << 0.0 << "0;-0;;@"
                                            << "";
        QTest::newRow("text section left to texts") << -1.5 << "0.0;@"
                                                    << "-1,5";
        QTest::newRow("French and numbered colours") << -2.5 << "[Rouge]0.0;[Color10]\\-0.0"
                                                     << "-2,5";
        QTest::newRow("locale tag alone") << 45689.0 << "[$-40C]dd/mm/yyyy"
                                          << "01/02/2025";
        QTest::newRow("system long date") << 45689.0 << "[$-F800]dddd, mmmm dd, yyyy"
                                          << "samedi 1 février 2025";
        QTest::newRow("sign before the literals") << -1234.5 << "[$€-40C] #,##0.00"
                                                  << "-€ 1" + nbsp + "234,50";
        QTest::newRow("accounting: spaces for _x, no fill")
            << 1234.0 << "_-* #,##0 _€_-;\\-* #,##0 _€_-;_-* \"-\" _€_-;_-@_-"
            << " 1" + nbsp + "234   ";
        QTest::newRow("accounting zero")
            << 0.0 << "_-* #,##0 _€_-;\\-* #,##0 _€_-;_-* \"-\" _€_-;_-@_-"
            << " -   ";
        QTest::newRow("General among literals") << -5.0 << "General\" u\""
                                                << "-5 u";
        QTest::newRow("thousands scaled") << 1234567.0 << "0.0,,\" M\""
                                          << "1,2 M";
        QTest::newRow("optional digit shows a space") << 1.5 << "0.0?"
                                                      << "1,5 ";
        // Fractions: the nearest with at most as many denominator digits, or a fixed one.
        QTest::newRow("fraction") << 0.3333 << "?/?"
                                  << "1/3";
        QTest::newRow("mixed fraction") << 1.25 << "# ?/?"
                                        << "1 1/4";
        QTest::newRow("mixed fraction below one") << 0.3333 << "# ?/?"
                                                  << " 1/3";
        QTest::newRow("whole number: blanks for the fraction") << 5.0 << "# ?/?"
                                                               << "5    ";
        QTest::newRow("zero under a fraction") << 0.0 << "# ?/?"
                                               << "0    ";
        QTest::newRow("rounded up to the next whole") << 0.99 << "# ?/?"
                                                      << "1    ";
        QTest::newRow("two-digit fraction aligned") << 1.5 << "# ?\?/??"
                                                    << "1  1/2 ";
        QTest::newRow("two-digit denominator: convergents only") << 3.14159 << "# ?\?/??"
                                                                 << "3  1/7 ";
        QTest::newRow("continued fraction in floating point") << 0.3 << "# ?/?"
                                                              << " 2/7";
        QTest::newRow("three-digit denominator") << 3.14159 << "# ??\?/???"
                                                 << "3  16/113";
        QTest::newRow("improper fraction") << 1.25 << "?/4"
                                           << "5/4";
        QTest::newRow("fixed denominator not reduced") << 0.25 << "?/100"
                                                       << "25/100";
        QTest::newRow("nine-digit denominator, overflowing numerator")
            << 0.123251512342345 << "# ?\?/?????????"
            << " 480894/3901729  ";
        QTest::newRow("fixed denominator rounding to zero") << 3.1 << "# ?/2"
                                                            << "3    ";
        QTest::newRow("blanks as wide as the code's fraction") << 0.0 << "# ?/10"
                                                               << "0     ";
        QTest::newRow("a fraction keeps the sign of a zero") << -0.01 << "0 ##/##"
                                                             << "-0      ";
        QTest::newRow("negative fraction") << -1.25 << "# ?/?"
                                           << "-1 1/4";
        QTest::newRow("built-in fraction 12") << 1.25 << numberformat::builtinCode(12) << "1 1/4";
        QTest::newRow("built-in accounting 44")
            << 1234.5 << numberformat::builtinCode(44) << " 1" + nbsp + "234,50 € ";
        // Scientific, elapsed time, tenths of seconds, twelve-hour clocks.
        QTest::newRow("scientific negative power") << 0.00012 << "0.00E+00"
                                                   << "1,20E-04";
        QTest::newRow("scientific rounded to the next power") << 99999.0 << "0.00E+00"
                                                              << "1,00E+05";
        QTest::newRow("engineering") << 12345.0 << "##0.0E+0"
                                     << "12,3E+3";
        QTest::newRow("E- shows no plus") << 12345.0 << "0.0E-0"
                                          << "1,2E4";
        QTest::newRow("elapsed minutes") << 1.5 / 24 << "[mm]:ss"
                                         << "90:00";
        QTest::newRow("tenths of seconds") << 65.55 / 86400 << "mm:ss.0"
                                           << "01:05,6";
        QTest::newRow("afternoon") << 0.75 << "h:mm AM/PM"
                                   << "6:00 PM";
        QTest::newRow("midnight") << 0.0 << "h AM/PM"
                                  << "12 AM";
        QTest::newRow("am/pm as written") << 0.75 << "hh:mm am/pm"
                                          << "06:00 pm";
        QTest::newRow("a/p as written") << 0.25 << "h:mm a/p"
                                        << "6:00 a";
        QTest::newRow("dotted date") << 45689.0 << "dd.mm.yyyy"
                                     << "01.02.2025";
    }
    void renderings() {
        QFETCH(double, value);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QCOMPARE(numberformat::format(value, code), shown);
    }

    void dateSystem1904() {
        QCOMPARE(numberformat::format(0.0, QStringLiteral("dd/mm/yyyy"), true),
                 QStringLiteral("01/01/1904"));
    }

    void generalReadsBack() {
        // The shortest form reads back the same number.
        for (double v : {19.03, 19.030000000000001, 1.0 / 3, 123456.789, 1e-5, 2.5e14}) {
            QString shown = numberformat::general(v);
            shown.replace(u',', u'.');
            QCOMPARE(shown.toDouble(), v);
        }
    }
};

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
