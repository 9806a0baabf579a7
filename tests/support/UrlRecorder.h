#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// Takes the links the program opens, in place of the desktop's browser and
// mail program.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;

    void install()
    {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "handle");
    }
    void uninstall()
    {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

public Q_SLOTS:
    void handle(const QUrl& url) { urls.append(url); }
};
