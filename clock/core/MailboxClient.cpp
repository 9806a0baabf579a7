/*
 * Creates the mailbox client through a factory looked up in a loadable module.
 */
#include "MailboxClient.h"

#include "Modules.h"

MailboxClient* MailboxClient::open(QObject* parent, const Handlers& handlers)
{
    using Factory = MailboxClient*(QObject*, const Handlers&);
    Factory* make = Modules::resolve<Factory>("tickwell-mailbox", "tkwNewMailboxClient");
    // Returns nullptr when the module or its factory cannot be resolved.
    return make ? make(parent, handlers) : nullptr;
}
