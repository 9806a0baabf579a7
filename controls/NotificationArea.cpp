/*
 * Reports whether a tray is shown, from QSystemTrayIcon unless a test has forced an answer, which
 * holds until std::nullopt is set.
 */
#include "NotificationArea.h"

#include <QSystemTrayIcon>

namespace NotificationArea {
namespace {
std::optional<bool> g_forced;
}

bool isAvailable()
{
    return g_forced ? *g_forced : QSystemTrayIcon::isSystemTrayAvailable();
}

void setAvailableForTesting(std::optional<bool> available)
{
    g_forced = available;
}

} // namespace NotificationArea
