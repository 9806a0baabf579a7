#pragma once

#include <QString>
#include <QStringList>

// Every address and promotional text the clock shows or opens, in one place:
// the About window's links and the main window's lower section use them.
// The hosts are under the reserved ".example" domain.
namespace Promotion {

inline const QString MakerName = QStringLiteral("Velmora");
inline const QString MakerAddress = QStringLiteral("www.velmora.example");
inline const QString MakerPage = QStringLiteral("https://www.velmora.example/html/lp/tkw1.htm");

inline const QString KinwardAddress = QStringLiteral("www.kinward.example");
inline const QString KinwardPage = QStringLiteral("https://www.kinward.example/html/lp/tkw1.htm");

// The invitation on both "tell a friend" links.
inline const QString TellAFriendTip = QStringLiteral("Tell a friend about Tickwell and Kinward by e-mail.");

// The mail is written straight into the link: line breaks as "%0D%0A" and
// every other character as it is, so neither text may hold "%", "&", "#",
// "+" or "=", which would change what the link means.
inline const QString TellAFriendSubject = QStringLiteral("Have a look at Kinward");
inline const QString TellAFriendBody = QStringLiteral(
    "%0D%0AHi,%0D%0A%0D%0A"
    "I use Tickwell, a free little desktop clock with alarms, a stopwatch and an egg timer. "
    "Its makers also have Kinward, which keeps busy people on top of the little things, "
    "and I thought of you.%0D%0A%0D%0A"
    "Kinward: www.kinward.example%0D%0A"
    "Tickwell and its makers: www.velmora.example%0D%0A%0D%0A");

// A new message to nobody, with the subject and body filled in.
inline QString tellAFriendMail()
{
    return QStringLiteral("mailto:?subject=") + TellAFriendSubject + QStringLiteral("&body=") + TellAFriendBody;
}

// The sentences of the main window's lower section, chosen by the seconds at start.
inline const QStringList Pitches = {
    QStringLiteral("Know someone who forgets the little things? Tell them about Kinward."),
    QStringLiteral("Friends who juggle too much will thank you for telling them about Kinward."),
    QStringLiteral("Kinward keeps busy people on track. Pass it on to a friend who needs it."),
};

} // namespace Promotion
