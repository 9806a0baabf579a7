// Saves two different alarm tables in turn, forever, until it is killed.
// Prints "ready" once the first save is on disk.
#include "AlarmFile.h"
#include "CrashTables.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdio>


int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (argc < 2)
        return 2;
    AlarmFile file(QString::fromLocal8Bit(argv[1]));
    for (int n = 0;; ++n) {
        AlarmTable table = crashTestTable(n % 2);
        if (!file.save(table))
            return 1;
        if (n == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
