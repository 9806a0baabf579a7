// Any argument text for the popup: at most ten arguments, none empty and none
// holding the separator; wrapping only adds line breaks and blanks.
#include "AlarmText.h"
#include "AppFonts.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
// Made once in LLVMFuzzerInitialize, after the QGuiApplication, since font metrics need the
// application to exist.
std::unique_ptr<QFontMetrics> g_metrics;

// Wrapping may only add blanks and line breaks, so once both are removed the message and its
// wrapped form must be equal.
QString withoutBlanksAndBreaks(QString s)
{
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\n'));
    return s;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    // The offscreen platform lets the application start with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, since QGuiApplication keeps referring to argc and argv for as long as it exists.
    static int qtArgc = 1;
    static char name[] = "fuzz_popuptext";
    static char* qtArgv[] = {name, nullptr};
    new QGuiApplication(qtArgc, qtArgv);
    g_metrics = std::make_unique<QFontMetrics>(AppFonts::tahoma(9));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList arguments;
    const int count = AlarmText::ParseCommandLine(text, arguments);
    // Slot 0 stays as an empty placeholder, so a count of n must come with exactly n + 1 entries.
    if (count < 0 || count > AlarmText::MaxArguments || arguments.size() != count + 1)
        abort();
    for (int i = 1; i <= count; ++i)
        if (arguments[i].isEmpty() || arguments[i].contains(AlarmText::Separator))
            abort();
    // With no argument there is no message to wrap.
    if (count == 0)
        return 0;
    const QString message = AlarmText::messageFromArgument(arguments[1]);
    const QString wrapped = AlarmText::wrap(message, *g_metrics, 238);
    if (withoutBlanksAndBreaks(wrapped) != withoutBlanksAndBreaks(message))
        abort();
    return 0;
}
