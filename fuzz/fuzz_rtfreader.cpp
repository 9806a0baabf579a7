// Any bytes as a help file: the reader returns, and the document it makes
// holds no control characters and none of QTextDocument's own markers, and
// can be laid out.
#include "RtfReader.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

// Laying text out fills fontconfig's caches, which it keeps to the end on
// purpose; what the reader itself leaks is still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char name[] = "fuzz_rtfreader";
    static char* qtArgv[] = {name, nullptr};
    new QGuiApplication(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTextDocument doc;
    doc.setTextWidth(244); // the Help window's text width
    const RtfReader::Result result =
        RtfReader::read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &doc);
    if (!result.rtf && !result.complete)
        abort();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (const QChar c : b.text()) {
            const char16_t u = c.unicode();
            if ((u < 0x20 && u != '\t') || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC)
                abort();
        }
    }
    (void)doc.size();
    return 0;
}
