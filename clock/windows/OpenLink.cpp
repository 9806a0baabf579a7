#include "OpenLink.h"

#include <QDesktopServices>
#include <QUrl>

void OpenLink(const QString& target)
{
    // Tolerant parsing takes the mail link's plain spaces as they are meant.
    const QUrl url(target.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    QDesktopServices::openUrl(url);
}
