// Times the help file reader: reading alone, and reading plus laying the text
// out at the Help window's width, as the Help window does when it opens.
// Usage: rtfbench FILE RUNS; prints "read_ms layout_ms" per run.
#include "RtfReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray data = file.readAll();
    const int runs = atoi(argv[2]);
    for (int i = 0; i < runs; ++i) {
        QTextDocument doc;
        doc.setTextWidth(244);
        QElapsedTimer t;
        t.start();
        RtfReader::read(data, &doc);
        const qint64 read = t.nsecsElapsed();
        (void)doc.size();
        const qint64 all = t.nsecsElapsed();
        std::printf("%.3f %.3f\n", read / 1e6, all / 1e6);
    }
    return 0;
}
