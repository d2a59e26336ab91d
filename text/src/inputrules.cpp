#include "text/inputrules.h"

QString keepFirstLine(const QString& inserted) {
    for (qsizetype i = 0; i < inserted.size(); ++i)
        if (inserted[i] == u'\r' || inserted[i] == u'\n')
            return inserted.left(i);
    return inserted;
}

QString trimControls(const QString& s) {
    // QString::trimmed() would also take the non-breaking space and other Unicode blanks.
    const auto isControl = [](QChar c) { return c.unicode() <= 32; };
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isControl(s[begin]))
        ++begin;
    while (end > begin && isControl(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}
