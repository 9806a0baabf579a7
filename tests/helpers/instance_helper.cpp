// A second process for the single-instance tests.
//   lock PROGRAM      prints "locked", "held" or "unavailable"; when locked,
//                     keeps the lock until standard input closes or it is killed
//   send ID TEXT MS [PROGRAM]  sends TEXT to mailbox ID; exit 0 when acknowledged
//   prev TEXT [PROGRAM]        SendToPrevInstance(TEXT) through the mailbox record
// PROGRAM: the program file whose copy is meant; this helper's own without it.
#include "Mailbox.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("lock")) {
        InstanceLock lock(args[1]);
        switch (lock.tryLock()) {
        case InstanceLock::Result::Acquired:
            std::puts("locked");
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
            return 0;
        case InstanceLock::Result::HeldByAnother:
            std::puts("held");
            return 0;
        case InstanceLock::Result::Unavailable:
            std::puts("unavailable");
            return 0;
        }
    }
    if ((args.size() == 4 || args.size() == 5) && args[0] == QLatin1String("send")) {
        const QString program = args.value(4, SingleInstance::currentProgramFile());
        return SingleInstance::send(args[1].toLongLong(), args[2], args[3].toInt(), program) ? 0 : 1;
    }
    if ((args.size() == 2 || args.size() == 3) && args[0] == QLatin1String("prev")) {
        SendToPrevInstance(args[1], args.value(2, SingleInstance::currentProgramFile()));
        return 0;
    }
    return 2;
}
