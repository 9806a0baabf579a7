#include "AppFonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <initializer_list>

namespace AppFonts {
namespace {

const QString kWineFonts = QStringLiteral("/usr/share/wine/fonts/");

// Families the clone files registered, empty when the file was missing.
QString s_tahoma;
QString s_msSansSerif;
QString s_marlett;
bool s_loaded = false;

QString addFont(const QString& fileName)
{
    const int id = QFontDatabase::addApplicationFont(kWineFonts + fileName);
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
}

// The first family of the list the font database knows, else an empty string.
QString firstKnown(std::initializer_list<QString> families)
{
    for (const QString& family : families) {
        if (!family.isEmpty() && QFontDatabase::hasFamily(family))
            return family;
    }
    return QString();
}

QString defaultSans()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont sized(const QString& family, qreal pt)
{
    QFont font(family);
    font.setPointSizeF(pt);
    return font;
}

} // namespace

void loadBundled()
{
    if (s_loaded)
        return;
    s_loaded = true;
    s_tahoma = addFont(QStringLiteral("tahoma.ttf"));
    const QString tahomaBold = addFont(QStringLiteral("tahomabd.ttf"));
    if (s_tahoma.isEmpty())
        s_tahoma = tahomaBold;
    s_msSansSerif = addFont(QStringLiteral("ms_sans_serif.ttf"));
    s_marlett = addFont(QStringLiteral("marlett.ttf"));
}

QFont tahoma(qreal pt, bool bold)
{
    loadBundled();
    const QString family = firstKnown({s_tahoma, QStringLiteral("Tahoma")});
    QFont font = sized(family.isEmpty() ? defaultSans() : family, pt);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    return font;
}

QFont msSansSerif(qreal pt, bool bold, bool underline)
{
    loadBundled();
    const QString family = firstKnown({s_msSansSerif, QStringLiteral("MS Sans Serif")});
    QFont font = sized(family.isEmpty() ? defaultSans() : family, pt);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QFont marlett(qreal pt)
{
    loadBundled();
    return sized(s_marlett.isEmpty() ? QStringLiteral("Marlett") : s_marlett, pt);
}

QFont courierNew(qreal pt)
{
    loadBundled();
    QString family = firstKnown({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    if (family.isEmpty())
        family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont font = sized(family, pt);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

QFont arialNarrow(qreal pt)
{
    loadBundled();
    const QString family = firstKnown({QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow")});
    QFont font = sized(family.isEmpty() ? defaultSans() : family, pt);
    font.setStyleHint(QFont::SansSerif);
    if (family.isEmpty())
        font.setStretch(QFont::Condensed);
    return font;
}

} // namespace AppFonts
