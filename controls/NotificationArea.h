#pragma once

#include <optional>

// Whether the desktop shows a notification area (a tray) right now. Asked in
// one place, so tests can give either answer on any platform.
namespace NotificationArea {

bool isAvailable();

// Forces the answer; std::nullopt asks the desktop again.
void setAvailableForTesting(std::optional<bool> available);

} // namespace NotificationArea
