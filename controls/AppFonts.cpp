#include "AppFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QStringList>

#include <cmath>
#include <initializer_list>

namespace AppFonts {
namespace {

const QString kWineFonts = QStringLiteral("/usr/share/wine/fonts/");

// Families the clone files registered, empty when the file was missing.
QString s_tahoma;
QString s_msSansSerif;
QString s_marlett;
bool s_loaded = false;
qreal s_fixedScale = 0;

QString addFont(const QString& fileName)
{
    const int id = QFontDatabase::addApplicationFont(kWineFonts + fileName);
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
}

QString defaultSans()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// A family whose faces are all bitmaps cannot be drawn larger than its strikes.
bool bitmapOnly(const QString& family)
{
    return !QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isBitmapScalable(family);
}

// The face has the weight asked for, rather than Qt thickening a lighter one.
bool hasStyle(const QString& family, bool bold)
{
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& style : styles) {
        if (QFontDatabase::bold(family, style) == bold)
            return true;
    }
    return false;
}

// The first family of the list the font database knows and can draw as
// asked, else an empty string. Each answer is kept: asking the database runs
// fontconfig's substitution rules, and every control of the main window asks
// before its first frame. The fonts do not change while the program runs,
// only the scale may.
QString firstKnown(std::initializer_list<QString> families, bool bold = false)
{
    static QHash<QString, QString> chosen;
    const bool atDesignScale = std::abs(drawingScale() - 1.0) < 0.01;
    QString key = QLatin1String(atDesignScale ? "1" : "0") + QLatin1String(bold ? "b" : "r");
    for (const QString& family : families)
        key += QLatin1Char('\n') + family;
    const auto found = chosen.constFind(key);
    if (found != chosen.constEnd())
        return *found;
    QString result;
    QStringList tried; // a clone's family is often next in the list by name
    for (const QString& family : families) {
        if (family.isEmpty() || tried.contains(family))
            continue;
        tried << family;
        if (!QFontDatabase::hasFamily(family))
            continue;
        if ((atDesignScale && hasStyle(family, bold)) || !bitmapOnly(family)) {
            result = family;
            break;
        }
    }
    chosen.insert(key, result);
    return result;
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
    // The bold Tahoma clone is bold in name only: its strokes are as thin as
    // the regular ones. Without it Qt draws bold by thickening the regular
    // face, which reads as bold; it is only the stand-in when the regular
    // face is missing.
    s_tahoma = addFont(QStringLiteral("tahoma.ttf"));
    if (s_tahoma.isEmpty())
        s_tahoma = addFont(QStringLiteral("tahomabd.ttf"));
    s_msSansSerif = addFont(QStringLiteral("ms_sans_serif.ttf"));
    s_marlett = addFont(QStringLiteral("marlett.ttf"));
}

qreal drawingScale()
{
    if (s_fixedScale > 0)
        return s_fixedScale;
    qreal dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return qGuiApp ? qGuiApp->devicePixelRatio() * dpi / 96.0 : 1.0;
}

void setDrawingScale(qreal scale)
{
    s_fixedScale = scale;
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
    // The clone's strikes are drawn for 96 dpi only, in one weight: at any
    // other scale Qt would spread the small letters apart, and bold would not
    // be bold. Its scalable successor, Tahoma, then takes over the same size.
    const QString family = firstKnown(
        {s_msSansSerif, QStringLiteral("MS Sans Serif"), s_tahoma, QStringLiteral("Tahoma"),
         QStringLiteral("Liberation Sans")},
        bold);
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
