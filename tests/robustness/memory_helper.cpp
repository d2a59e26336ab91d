// The window in a process of its own, for tests that run it under an address-space limit:
// builds TForm1 on the recording platform in FOLDER (its settings file there, CCAM.TXT and
// GYNECO.TXT as that folder holds them), then with "open" chooses FILE in the nomenclature's
// open command. Prints each box ("error<TAB>text"...), the nomenclature pane's size, and the
// process's peak address space in KiB.
//
// Usage: memory_helper FOLDER start|open [FILE]
#include "Unit1.h"
#include "fakeplatform.h"
#include "system/fileread.h"
#include "testsupport.h"
#include "view/pane.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>

using testsupport::argumentAt;
using testsupport::printLine;

namespace {

QByteArray peakAddressSpace() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "-1";
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0);
    return "-1";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const QString folder = argumentAt(argv, 1);
    const bool open = QByteArray(argv[2]) == "open";
    // As the program's main() does first.
    fileread::prepareAddressSpace();
    QApplication app(argc, argv);
    QDir::setCurrent(folder);
    FakePlatform platform;
    if (open && argc > 3)
        platform.dialogAnswers.push_back(argumentAt(argv, 3));
    TForm1 window(platform, QDir(folder).filePath(QStringLiteral("vantori.ini")));
    if (open)
        window.FileOpen->trigger();
    for (const FakePlatform::Call& call : platform.calls)
        printLine(call.kind + u'\t' + call.text);
    printLine("pane " + QByteArray::number(window.RichEdit1->text().size()));
    printLine("peak " + peakAddressSpace());
    return 0;
}
