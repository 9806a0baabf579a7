// Leaks on purpose. The sanitizer run checks that LeakSanitizer still reports
// it with the run's suppressions in force, so they cannot hide our own leaks.
#include <QString>

namespace {
QString* volatile g_kept = nullptr;
}

int main()
{
    g_kept = new QString(QStringLiteral("never freed"));
    g_kept = nullptr;
    return 0;
}
