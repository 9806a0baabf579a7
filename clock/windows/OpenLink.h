#pragma once

#include <QString>

// Hands an address to the desktop's handler for it: a web page to the browser,
// a "mailto:" link to the mail program. Nothing is reported when the address
// is empty or invalid or no handler takes it: a link that does not open is
// not worth a message.
void OpenLink(const QString& target);
